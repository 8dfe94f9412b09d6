/*
 * Holds what windows have in common whatever the back end: traits, buffer, frame and the
 * conversion of points. A frame set by the program is stored and passed to the back end, while one
 * changed from outside is stored and reported to the listener. Both ways resize the buffer.
 */
#include <lumavex/platform/window/ServerWindow.h>

#include <lumavex/platform/window/WindowServer.h>

namespace lumavex {

ServerWindow::ServerWindow(
    std::shared_ptr<WindowServer> server, std::uint32_t number, const WindowTraits& traits, std::shared_ptr<Pane> pane)
    : _server(std::move(server))
    , _number(number)
    , _traits(traits)
    , _buffer(_server->makeSurface(std::move(pane)))
{
    _buffer->setOpaque(traits.isOpaque);
}

std::shared_ptr<WindowSurface> ServerWindow::addSurface() { return _server->makeSurface(makeChildPane()); }

void ServerWindow::setFrame(const DWRect& frame)
{
    storeFrame(frame);
    applyFrame();
}

// Global y runs downwards and a location's y upwards from the bottom edge, which is maxY. With a
// frame at (100, 200) of 300 × 400, the global point (150, 550) becomes (50, 600 − 550) = (50,
// 50).
DWPoint ServerWindow::locationOfGlobalPoint(DWPoint point) const
{
    return {point.x - _frame.minX(), _frame.maxY() - point.y};
}

DWPoint ServerWindow::globalPointOfLocation(DWPoint location) const
{
    return {_frame.minX() + location.x, _frame.maxY() - location.y};
}

void ServerWindow::frameDidChange(const DWRect& frame)
{
    // setFrame() stores its frame before applying it, so a back end that reports the same frame
    // back causes no notice to the listener.
    if (frame == _frame)
        return;
    storeFrame(frame);
    if (const auto heard = listener())
        heard->serverDidChangeFrame();
}

void ServerWindow::storeFrame(const DWRect& frame)
{
    _frame = frame;
    _buffer->setBounds({{}, frame.size});
}

} // namespace lumavex

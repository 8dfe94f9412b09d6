/*
 * Ties a window to a layer tree. The root layer's delegate calls back into the content view for
 * layout and drawing, and a context presents the root in the server window's buffer. The root
 * lives as long as this object while contexts come and go, so size changes and invalidation reach
 * it even with no context.
 */
#include <lumavex/platform/ui/WindowDisplay.h>

#include <lumavex/platform/base/ZKException.h>
#include <lumavex/platform/graphics/DWContext.h>
#include <lumavex/platform/ui/ZKWindow.h>
#include <lumavex/platform/window/DWDisplay.h>

namespace lumavex {

WindowDisplay::WindowDisplay(ZKWindow& window)
    : _window(window)
    , _delegate(std::make_shared<RZLayerDelegate>(RZLayerDelegate {
          .drawLayer = [this](RZLayer&, DWContext& context) { draw(context); },
          .layoutSublayersOfLayer =
              [this](RZLayer&) {
                  if (const auto view = _window.contentView())
                      view->viewWillDraw();
              },
          .actionForKey = [](RZLayer&, std::string_view) { return std::nullopt; },
      }))
{
    _root->setDelegate(_delegate);
    _root->setNeedsDisplayOnBoundsChange(true);
}

void WindowDisplay::showIn(const ServerWindow* serverWindow)
{
    // The old context goes before a new one is given the same root layer.
    _context = nullptr;
    if (!serverWindow)
        return;
    _context = std::make_unique<RZContext>(serverWindow->buffer());
    _context->setScale(serverWindow->buffer()->scale());
    // A new context starts hidden, and setVisible does nothing without one, so setVisible(true)
    // has to come after showIn.
    _context->setVisible(false);
    _context->setLayer(_root);
    windowDidChange();
}

void WindowDisplay::setVisible(bool isVisible)
{
    if (_context)
        _context->setVisible(isVisible);
}

void WindowDisplay::windowDidChange()
{
    _root->setFrame({{}, _window.frame().size});
    _root->setBackgroundColor(_window.backgroundColor());
    if (!_context)
        return;
    const DWDirectDisplayID display = _window.screen().displayID;
    _context->setDisplay(display, DWDisplayIDToOpenGLDisplayMask(display));
}

void WindowDisplay::invalidate(const DWRect& rect)
{
    // Layout is what calls viewWillDraw, so it is requested even for an empty rectangle.
    _root->setNeedsLayout();
    _root->setNeedsDisplayInRect(rect);
}

void WindowDisplay::flush()
{
    if (_context)
        _context->flush();
}

void WindowDisplay::draw(DWContext& context)
{
    if (const auto view = _window.contentView())
        runCatching([&] { view->drawInSuperview(context, ZKView::Rendering::SkipsLayers); });
}

} // namespace lumavex

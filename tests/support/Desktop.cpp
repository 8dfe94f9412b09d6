/*
 * Plays a user on windows that live in memory. The gesture methods build events through
 * `makeEvent`, which shares one running clock, queue them on the memory server, and then let
 * `settle` drain the run loop so that the windows handle them. Screenshots and colours are read
 * back from the same in-memory windows.
 */
#include <tests/support/Desktop.h>

#include <tests/support/Wait.h>

namespace lumavex::test {

Desktop::Desktop(double scale)
    : _server(std::make_shared<MemoryWindowServer>(scale))
    , _installation(WindowServer::install(_server))
{
}

// Drops what a test left in the queue, so that it can't reach the windows of the next one. The
// members, and so the installed server, are still there while this runs.
Desktop::~Desktop() { ZKApp().discardEventsMatchingMask(ZKAnyEventMask); }

std::shared_ptr<ZKWindow> Desktop::show(const std::shared_ptr<ZKView>& view, DWPoint origin) const
{
    auto window = std::make_shared<ZKWindow>(DWRect(origin, view->frame().size));
    window->setContentView(view);
    window->makeKeyAndOrderFront();
    return window;
}

DWEvent Desktop::makeEvent(ZKEventType type, const ZKView& view, DWPoint point, std::uint32_t modifiers)
{
    // The view must be in a window. The clock moves before it is read, so the first event is at
    // 0.25 and the second at 0.5.
    return {type, view.window()->windowNumber(), view.convertToView(point, nullptr), modifiers, _time += 0.25};
}

void Desktop::post(ZKEventType type, const ZKView& view, DWPoint point, std::uint32_t modifiers)
{
    _server->sendEvent(makeEvent(type, view, point, modifiers));
}

void Desktop::postKey(const ZKWindow& window, std::string_view characters, std::uint32_t modifiers)
{
    for (ZKEventType type : {ZKEventType::KeyDown, ZKEventType::KeyUp}) {
        DWEvent event = makeEvent(type, *window.contentView(), {}, modifiers);
        event.characters = event.charactersIgnoringModifiers = characters;
        event.keyCode = keyCodeOfCharacters(characters);
        _server->sendEvent(event);
    }
}

void Desktop::drag(const ZKView& view, const std::vector<DWPoint>& path, std::uint32_t modifiers)
{
    // The path needs at least one point. With just one, as from `click`, no dragged event comes
    // between press and release.
    post(ZKEventType::LeftMouseDown, view, path.front(), modifiers);
    for (DWPoint point : std::span(path).subspan(1))
        post(ZKEventType::LeftMouseDragged, view, point, modifiers);
    post(ZKEventType::LeftMouseUp, view, path.back(), modifiers);
    settle();
}

void Desktop::type(const ZKWindow& window, std::string_view characters, std::uint32_t modifiers)
{
    postKey(window, characters, modifiers);
    settle();
}

void Desktop::scroll(const ZKView& view, DWPoint notches, std::uint32_t modifiers)
{
    DWEvent event = makeEvent(ZKEventType::ScrollWheel, view, view.bounds().center(), modifiers);
    event.deltaX = notches.x;
    event.deltaY = notches.y;
    _server->sendEvent(event);
    settle();
}

void Desktop::settle() { drainRunLoop(); }

DWImageRef Desktop::screenshot(ZKWindow& window)
{
    window.displayIfNeeded();
    // Throws `std::bad_cast` for a window that isn't the memory server's.
    return dynamic_cast<const MemoryWindow&>(*window.serverWindow()).screenshot();
}

DWColor Desktop::colorAt(const ZKView& view, DWPoint point)
{
    ZKWindow& window = *view.window();
    const DWPoint base = view.convertToView(point, nullptr);
    const double scale = window.backingScaleFactor();
    // Window points count up from the bottom, image rows down from the top: in a window 96 high at
    // scale 2, y = 10 is row (96 - 10) * 2 = 172.
    return screenshot(window)->colorAt(int(base.x * scale), int((window.frame().height() - base.y) * scale));
}

} // namespace lumavex::test

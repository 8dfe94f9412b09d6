/*
 * Plays a window server whose windows, displays and events come from calls in the process and not
 * from hardware. The windows it makes are remembered weakly, and those in sight are sorted by the
 * number that they got when last ordered front; finding the window at a point walks that list. An
 * event goes to the listener of the window whose number it carries.
 */
#include <lumavex/platform/window/MemoryWindowServer.h>

#include <lumavex/platform/base/ZKNotificationCenter.h>

#include <algorithm>

namespace lumavex {

MemoryWindowServer::MemoryWindowServer(double scale)
    : WindowServer(scale)
    , _displays {{.id = 1, .bounds = {0, 0, 1920, 1200}, .refreshRate = 60}}
{
}

void MemoryWindowServer::setDisplays(std::vector<DWDisplay> displays)
{
    {
        const std::scoped_lock lock(_displaysMutex);
        _displays = std::move(displays);
    }
    // Posted after the lock is released: an observer may well ask for displays(), which takes the
    // same mutex and would deadlock.
    ZKNotificationCenter::defaultCenter().postNotificationName(DWDisplayDidReconfigureNotification, nullptr);
}

std::vector<DWDisplay> MemoryWindowServer::displays() const
{
    const std::scoped_lock lock(_displaysMutex);
    return _displays;
}

void MemoryWindowServer::sendEvent(const DWEvent& event)
{
    const auto window = windowWithNumber(event.windowNumber);
    if (!window)
        return;
    // The pointer moves before the listener hears of the event, so a listener that asks for
    // mouseLocation() gets the new place, in global coordinates.
    if (event.matches(ZKMouseEventMask))
        _mouseLocation = window->globalPointOfLocation(event.locationInWindow);
    if (const auto listener = window->listener())
        listener->serverDidSendEvent(event);
}

std::vector<std::shared_ptr<MemoryWindow>> MemoryWindowServer::visibleWindows() const
{
    std::vector<std::shared_ptr<MemoryWindow>> windows;
    for (const auto& made : _madeWindows) {
        if (auto window = made.lock(); window && window->appearance().stackingOrder)
            windows.push_back(std::move(window));
    }
    // The highest order comes first: windows with orders 5, 0 and 9 give 9, 5, the one with 0
    // being left out above.
    std::ranges::sort(windows, std::greater(), [](const auto& window) { return window->appearance().stackingOrder; });
    return windows;
}

std::shared_ptr<ServerWindow> MemoryWindowServer::windowAtPoint(DWPoint point) const
{
    for (const auto& window : visibleWindows()) {
        // A window that ignores the mouse lets the search go on to the one behind it.
        if (!window->traits().ignoresMouse && window->frame().contains(point))
            return window;
    }
    return nullptr;
}

std::shared_ptr<ServerWindow> MemoryWindowServer::makeWindow(const WindowTraits& traits)
{
    // Shared by all servers of this class, so that a second server doesn't hand out the first
    // one's numbers again.
    static std::uint32_t lastNumber = 0;
    auto window = std::make_shared<MemoryWindow>(shared_from_this(), ++lastNumber, traits);
    std::erase_if(_madeWindows, [](const auto& made) { return made.expired(); });
    _madeWindows.push_back(window);
    return window;
}

} // namespace lumavex

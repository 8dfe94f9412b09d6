/*
 * Finds an event's window by its number at each call, and leaves the location unconverted when
 * there is no such window.
 */
#include <lumavex/platform/ui/ZKEvent.h>

#include <lumavex/platform/ui/ZKApplication.h>
#include <lumavex/platform/ui/ZKWindow.h>

namespace lumavex {

std::shared_ptr<ZKWindow> ZKEvent::window() const { return ZKApp().windowWithWindowNumber(windowNumber); }

DWPoint ZKEvent::locationOnScreen() const
{
    const auto target = window();
    return target ? target->convertBaseToScreen(locationInWindow) : locationInWindow;
}

} // namespace lumavex

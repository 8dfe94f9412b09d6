/*
 * Answers questions about displays from a list fetched anew from the window server for each call,
 * so positions in it hold only within one call.
 */
#include <lumavex/platform/window/DWDisplay.h>

#include <lumavex/platform/graphics/ROXDevice.h>
#include <lumavex/platform/window/WindowServer.h>

#include <algorithm>

namespace lumavex {

std::vector<DWDisplay> DWGetActiveDisplayList() { return WindowServer::shared()->displays(); }

std::uint32_t DWDisplayIDToOpenGLDisplayMask(DWDirectDisplayID display)
{
    constexpr int maskBits = 32;
    const auto displays = DWGetActiveDisplayList();
    const auto found = std::ranges::find(displays, display, &DWDisplay::id);
    // The third display gives 1 << 2, or 4. The remainder keeps the shift below 32, so a 33rd
    // display would share bit 0 with the first.
    return found == displays.end() ? 0 : 1u << (found - displays.begin()) % maskBits;
}

bool DWDisplayUsesOpenGLAcceleration(DWDirectDisplayID display)
{
    return DWDisplayIDToOpenGLDisplayMask(display) && ROXDevice::accelerated();
}

DWDisplay DWDisplayShowingRect(const DWRect& rect)
{
    const auto displays = DWGetActiveDisplayList();
    auto areaShown = [&](const DWDisplay& display) {
        const DWRect part = display.bounds.intersection(rect);
        return part.width() * part.height();
    };
    // Of equal areas the first wins, so a rectangle outside every display gives the main one.
    return displays.empty() ? DWDisplay {} : std::ranges::max(displays, {}, areaShown);
}

} // namespace lumavex

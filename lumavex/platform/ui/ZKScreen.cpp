/*
 * Turns the window server's displays into screens whose y grows upwards, by way of `flipped`, and
 * fits rectangles onto them.
 */
#include <lumavex/platform/ui/ZKScreen.h>

#include <algorithm>

namespace lumavex {

std::vector<ZKScreen> ZKScreen::screens()
{
    std::vector<ZKScreen> screens;
    for (const DWDisplay& display : DWGetActiveDisplayList()) {
        if (!display.mirroredDisplay)
            screens.push_back(ofDisplay(display));
    }
    return screens;
}

ZKScreen ZKScreen::screenShowingRect(const DWRect& rect) { return ofDisplay(DWDisplayShowingRect(flipped(rect))); }

ZKScreen ZKScreen::ofDisplay(const DWDisplay& display)
{
    return {flipped(display.bounds), flipped(display.workArea.value_or(display.bounds)), display.id};
}

DWRect ZKScreen::flipped(const DWRect& rect)
{
    const auto displays = DWGetActiveDisplayList();
    const double height = displays.empty() ? 0 : displays.front().bounds.height();
    // The conversion undoes itself: with a main display 1080 high, a rectangle 50 high at y 100
    // goes to 930, and from there back to 100.
    return {{rect.minX(), height - rect.maxY()}, rect.size};
}

DWRect ZKScreen::constrain(DWRect rect) const
{
    // If the rectangle is too large, its left and top edges are the ones kept on the screen.
    rect.origin.x = std::max(frame.minX(), std::min(rect.minX(), frame.maxX() - rect.width()));
    rect.origin.y = std::min(frame.maxY() - rect.height(), std::max(rect.minY(), frame.minY()));
    return rect;
}

} // namespace lumavex

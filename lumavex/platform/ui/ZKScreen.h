#pragma once

#include <lumavex/platform/base/Geometry.h>
#include <lumavex/platform/window/DWDisplay.h>

#include <cstdint>
#include <vector>

namespace lumavex {

/// A display in screen coordinates: points from the bottom left of the main display, with y growing upwards.
struct ZKScreen {
    DWRect frame;
    /// The part of the frame that is left to windows once the window manager's panels and docks are
    /// counted; the whole frame where there is no window manager.
    DWRect visibleFrame;
    std::uint32_t displayID = 0;

    /// The main screen comes first. Displays that mirror another are left out.
    [[nodiscard]] static std::vector<ZKScreen> screens();
    [[nodiscard]] static ZKScreen mainScreen() { return screenShowingRect({}); }
    /// The one that shows most of the rectangle, or else the main one.
    [[nodiscard]] static ZKScreen screenShowingRect(const DWRect& rect);

    /// From screen coordinates to the window server's global ones, or back.
    [[nodiscard]] static DWRect flipped(const DWRect& rect);
    [[nodiscard]] static DWPoint flipped(DWPoint point) { return flipped(DWRect(point, {})).origin; }
    [[nodiscard]] static ZKScreen ofDisplay(const DWDisplay& display);

    /// The rectangle, moved as little as will bring it onto this screen.
    [[nodiscard]] DWRect constrain(DWRect rect) const;
};

} // namespace lumavex

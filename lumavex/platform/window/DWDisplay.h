#pragma once

#include <lumavex/platform/base/Geometry.h>
#include <lumavex/platform/graphics/DWColorSpace.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace lumavex {

using DWDirectDisplayID = std::uint32_t;

/// A monitor that is switched on.
struct DWDisplay {
    DWDirectDisplayID id = 0;
    /// In global coordinates: points from the top left of the main display, with y growing downwards.
    DWRect bounds;
    /// In hertz; 0 when it isn't known.
    double refreshRate = 0;
    /// The display whose picture this one repeats, or 0.
    DWDirectDisplayID mirroredDisplay = 0;
    DWColorSpaceRef colorSpace = DWColorSpace::displayRGB();
    /// The part of `bounds` that the window manager leaves to windows, below and beside its panels, in
    /// global coordinates; nothing where no window manager says.
    std::optional<DWRect> workArea;
};

// These ask the shared window server. Any thread may call them.

/// The main display comes first.
[[nodiscard]] std::vector<DWDisplay> DWGetActiveDisplayList();
/// Bit n for the n-th display of the list; 0 for one that isn't in it.
[[nodiscard]] std::uint32_t DWDisplayIDToOpenGLDisplayMask(DWDirectDisplayID display);
[[nodiscard]] bool DWDisplayUsesOpenGLAcceleration(DWDirectDisplayID display);
/// The display that shows most of a rectangle in global coordinates, or else the main one.
[[nodiscard]] DWDisplay DWDisplayShowingRect(const DWRect& rect);

} // namespace lumavex

#pragma once

#include <lumavex/platform/window/DWDisplay.h>

namespace lumavex {

// The displays that are switched on and don't mirror another. The list is kept until the displays change.
// Any thread may call these.

/// Posted, with no sender, when that happens.
inline constexpr std::string_view LVDisplayConfigurationChangedNotification
    = "LVDisplayConfigurationChangedNotification";

[[nodiscard]] std::vector<DWDirectDisplayID> LVGetActiveDisplayList(std::size_t maxCount = SIZE_MAX);
/// In global coordinates. For a display that isn't listed these give `DWRectNull`, null and 0.
[[nodiscard]] DWRect LVDisplayBounds(DWDirectDisplayID display);
[[nodiscard]] DWColorSpaceRef LVDisplayCopyColorSpace(DWDirectDisplayID display);
[[nodiscard]] double LVDisplayGetRefreshRate(DWDirectDisplayID display);
/// Changes whenever the list is made anew.
[[nodiscard]] std::int32_t LVGetDisplayConfigurationSeed();

} // namespace lumavex

#pragma once

#include <lumavex/hud/LVTimeFormatter.h>

#include <array>

namespace lumavex {

struct TimeComponent {
    std::string_view name;
    /// Its bit in a mask of components.
    unsigned bit;
    std::int64_t seconds;
};

/// From the largest to the smallest.
inline constexpr std::array<TimeComponent, 4> timeComponents {{
    {kLVTimeFormatterComponentDays, 8, 86400},
    {kLVTimeFormatterComponentHours, 4, 3600},
    {kLVTimeFormatterComponentMinutes, 2, 60},
    {kLVTimeFormatterComponentSeconds, 1, 1},
}};
inline constexpr int allTimeComponents = 15;

/// Ignores what isn't the name of a component.
[[nodiscard]] unsigned MakeComponentMaskFromSet(const Array& names);
[[nodiscard]] Array CreateSetFromComponentMask(unsigned mask);

} // namespace lumavex

/*
 * Defines two records of 16-bit colour components, with and without alpha, and the conversions
 * between them and ZKColor.
 */
#pragma once

#include <lumavex/platform/graphics/ZKColor.h>

#include <cstdint>
#include <optional>

namespace lumavex {

// The legacy engine's colours, in device RGB with components from 0 to 65535.

struct RGBColor {
    static constexpr std::string_view recordName = "RGBColor";
    std::uint16_t red = 0, green = 0, blue = 0;

    bool operator==(const RGBColor&) const = default;
};

struct ARGBColor {
    static constexpr std::string_view recordName = "ARGBColor";
    // Alpha comes first. ARGBColorFromZKColor() fills the record by position, so a change of order
    // here must be made there too.
    std::uint16_t alpha = 0, red = 0, green = 0, blue = 0;

    bool operator==(const ARGBColor&) const = default;
};

/// Components are clamped, and truncated.
[[nodiscard]] RGBColor RGBColorFromZKColor(const ZKColor& color);
[[nodiscard]] ARGBColor ARGBColorFromZKColor(const ZKColor& color);
[[nodiscard]] ZKColor ZKColorFromRGBColor(const RGBColor& color);
[[nodiscard]] ZKColor ZKColorFromARGBColor(const ARGBColor& color);

[[nodiscard]] inline std::optional<DWColor> LVCreateDWColorFromZKColor(const std::optional<ZKColor>& color)
{
    // An empty colour stays empty; any other is converted by the return itself.
    return color;
}

} // namespace lumavex

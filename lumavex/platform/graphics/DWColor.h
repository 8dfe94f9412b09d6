#pragma once

#include <string_view>

namespace lumavex {

/// A colour in device RGB, which is sRGB, with straight alpha. Components run from 0 to 1; others are
/// clamped when the colour is drawn. `DWColorSpace::color` makes one from another space's components.
struct DWColor {
    static constexpr std::string_view recordName = "DWColor";
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    [[nodiscard]] static constexpr DWColor gray(double level, double alpha = 1) { return {level, level, level, alpha}; }
    [[nodiscard]] static constexpr DWColor black() { return gray(0); }
    [[nodiscard]] static constexpr DWColor white() { return gray(1); }
    [[nodiscard]] static constexpr DWColor clear() { return gray(0, 0); }

    [[nodiscard]] constexpr DWColor withAlpha(double newAlpha) const { return {red, green, blue, newAlpha}; }
    [[nodiscard]] constexpr bool isOpaque() const { return alpha >= 1; }

    bool operator==(const DWColor&) const = default;
};

} // namespace lumavex

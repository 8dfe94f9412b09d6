#pragma once

#include <lumavex/platform/base/Geometry.h>

#include <cstdint>

namespace lumavex {

/// How a picture's numbers become colours, in the code points of ISO/IEC 23091-2.
struct ColorDescription {
    static constexpr std::uint16_t identity = 0;
    static constexpr std::uint16_t bt709 = 1;
    static constexpr std::uint16_t unspecified = 2;
    static constexpr std::uint16_t bt601 = 6;

    std::uint16_t primaries = unspecified;
    std::uint16_t transfer = unspecified;
    std::uint16_t matrix = unspecified;
    bool isFullRange = false;

    bool operator==(const ColorDescription&) const = default;
};

/// The matrix that a picture of this size is taken to have when it doesn't say.
[[nodiscard]] constexpr std::uint16_t usualColorMatrix(int width, int height)
{
    return width >= 1280 || height > 576 ? ColorDescription::bt709 : ColorDescription::bt601;
}

struct PixelAspectRatio {
    std::uint32_t horizontalSpacing = 1;
    std::uint32_t verticalSpacing = 1;

    [[nodiscard]] double value() const
    {
        return horizontalSpacing && verticalSpacing ? double(horizontalSpacing) / verticalSpacing : 1;
    }
    /// The size that so many of these pixels have in square ones.
    [[nodiscard]] DWSize squared(DWSize size) const
    {
        return horizontalSpacing && verticalSpacing
            ? DWSize {size.width * horizontalSpacing / verticalSpacing, size.height}
            : size;
    }
    bool operator==(const PixelAspectRatio&) const = default;
};

/// What it takes, beyond its pixels, to show a picture as it was meant.
struct PictureTraits {
    ColorDescription color;
    PixelAspectRatio pixelAspectRatio;
    /// The part that is meant to be seen, in pixels from the top left corner.
    std::optional<DWRect> cleanAperture;
    /// 1 for progressive, 2 for interlaced, 0 when unknown.
    int fieldCount = 0;

    bool operator==(const PictureTraits&) const = default;
};

} // namespace lumavex

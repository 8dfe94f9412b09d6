#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace lumavex {

/// Turns 8-bit 4:2:0 Y'CbCr into opaque BGRA at exactly half its width and height, in one pass over the
/// source. Each pixel is the mean of the 2x2 block of luma that it covers with the one chroma sample
/// that covers the same block, so nothing is interpolated. This is the common case of a 4K movie in a
/// window on a 1080p screen, which a general scaler does several times slower.
struct HalvingConversion {
    /// Fixed point with this many bits of fraction.
    static constexpr int fractionBits = 14;

    /// How a Y'CbCr triple becomes R'G'B' with both sides at full scale: the gain of luma, and
    /// of Cr into red, Cb into green, Cr into green and Cb into blue.
    struct Matrix {
        int luma = 0;
        int lumaOffset = 0;
        int crToRed = 0;
        int cbToGreen = 0;
        int crToGreen = 0;
        int cbToBlue = 0;
        /// The same gains in 16-bit lanes, which hold only gains below 2: blue's is kept less one.
        /// Unset where a gain doesn't fit, and then every pixel goes the 32-bit way.
        bool fitsSixteenBits = false;
        std::int16_t narrowLuma = 0;
        std::int16_t narrowCrToRed = 0;
        std::int16_t narrowCbToGreen = 0;
        std::int16_t narrowCrToGreen = 0;
        std::int16_t narrowCbToBlueLessOne = 0;

        /// From the gains of the chroma differences for a full-scale picture, as real numbers, and
        /// whether the source uses the whole range of codes or the studio range.
        [[nodiscard]] static Matrix of(
            double crToRed, double cbToGreen, double crToGreen, double cbToBlue, bool isFullRange);

        /// An opaque pixel as a word whose lowest byte is blue, from four times its luma and its chroma.
        [[nodiscard]] std::uint32_t pixelOf(int fourLuma, int cb, int cr) const
        {
            const int y = (fourLuma - lumaOffset) * luma + (1 << (fractionBits - 1));
            const int blue = cb - 128, red = cr - 128;
            auto clamped = [](int value) { return std::uint32_t(std::clamp(value >> fractionBits, 0, 255)); };
            return clamped(y + blue * cbToBlue) | clamped(y - blue * cbToGreen - red * crToGreen) << 8
                | clamped(y + red * crToRed) << 16 | 0xff000000u;
        }
    };

    struct Source {
        /// Luma, blue difference, red difference.
        std::array<const std::uint8_t*, 3> planes {};
        std::array<std::ptrdiff_t, 3> bytesPerRow {};
    };

    /// `width` and `height` are those of the destination; the source has twice as many of each.
    static void convert(const Source& source, std::uint8_t* destination, std::ptrdiff_t destinationBytesPerRow,
        int width, int height, const Matrix& matrix);
};

} // namespace lumavex

#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lumavex::test {

// Each frame of a test clip shows, from the top: half its height of bars, which spell the frame's
// number in binary; a quarter of the same bars inverted, as a check; and a quarter of colour patches.

struct Color {
    int red = 0, green = 0, blue = 0;

    [[nodiscard]] int distanceTo(Color other) const;
};

/// The colour at a place, given as fractions of the width and height from the top left.
using Picture = std::function<Color(double x, double y)>;

inline constexpr std::array<Color, 4> patchColors {{{200, 40, 40}, {40, 180, 60}, {40, 60, 200}, {220, 200, 50}}};

[[nodiscard]] Picture barCodePicture(int number);
/// -1 unless the picture is an upright frame of a test clip.
[[nodiscard]] int readBarCode(const Picture& picture);
/// The largest difference of any component of any patch from its true colour.
[[nodiscard]] int colorError(const Picture& picture);

/// Fills rows of red, green and blue bytes.
void paintRGB(const Picture& picture, void* pixels, int width, int height, std::size_t bytesPerRow);
/// Over rows of 3 or 4 bytes a pixel, which must outlive it. `order` is such as "RGB" or "BGRA".
[[nodiscard]] Picture pictureOfPixels(
    const void* pixels, int width, int height, std::size_t bytesPerRow, const std::string& order);

} // namespace lumavex::test

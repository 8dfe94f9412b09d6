/*
 * Paints numbered test pictures and reads them back. A Picture is a function of fractions, so
 * painting, scaling and reading need not agree on a pixel size: paintRGB() turns one into bytes
 * and pictureOfPixels() turns bytes into one.
 */
#include <tests/support/BarCode.h>

#include <algorithm>
#include <cstdlib>

namespace lumavex::test {
namespace {

// Numbers from 0 to 65535 fit; higher bits are lost.
constexpr int barCount = 16;

} // namespace

int Color::distanceTo(Color other) const
{
    return std::max({std::abs(red - other.red), std::abs(green - other.green), std::abs(blue - other.blue)});
}

Picture barCodePicture(int number)
{
    return [number](double x, double y) {
        if (y >= 0.75)
            return patchColors[std::size_t(x * patchColors.size())];
        // The leftmost bar is the highest bit: 5 sets bars 13 and 15, counted from 0. `x` must
        // stay below 1.
        bool isSet = number >> (barCount - 1 - int(x * barCount)) & 1;
        return isSet == (y < 0.5) ? Color {255, 255, 255} : Color {};
    };
}

int readBarCode(const Picture& picture)
{
    int number = 0;
    for (int bar = 0; bar < barCount; ++bar) {
        double x = (bar + 0.5) / barCount;
        int contrast = picture(x, 0.12).green - picture(x, 0.625).green;
        // The two samples of the upper half must agree, which tells bars from patches when the
        // picture is upside down.
        if (std::abs(contrast) < 128 || std::abs(picture(x, 0.12).green - picture(x, 0.38).green) > 100)
            return -1;
        number = number << 1 | (contrast > 0);
    }
    return number;
}

int colorError(const Picture& picture)
{
    int error = 0;
    for (std::size_t patch = 0; patch < patchColors.size(); ++patch)
        error = std::max(
            error, picture((double(patch) + 0.5) / patchColors.size(), 0.875).distanceTo(patchColors[patch]));
    return error;
}

void paintRGB(const Picture& picture, void* pixels, int width, int height, std::size_t bytesPerRow)
{
    for (int y = 0; y < height; ++y) {
        auto* byte = static_cast<std::uint8_t*>(pixels) + y * bytesPerRow;
        for (int x = 0; x < width; ++x) {
            Color color = picture((x + 0.5) / width, (y + 0.5) / height);
            for (int component : {color.red, color.green, color.blue})
                *byte++ = std::uint8_t(component);
        }
    }
}

Picture pictureOfPixels(const void* pixels, int width, int height, std::size_t bytesPerRow, const std::string& order)
{
    return [=](double x, double y) {
        // The length of `order` is also the number of bytes in a pixel.
        const auto* pixel
            = static_cast<const std::uint8_t*>(pixels) + int(y * height) * bytesPerRow + int(x * width) * order.size();
        return Color {pixel[order.find('R')], pixel[order.find('G')], pixel[order.find('B')]};
    };
}

} // namespace lumavex::test

/*
 * Paints one pixel over another and compares the result with a value worked out by hand. Each case
 * turns its two colors into one-pixel BGRA buffers, lets paint lay the first over the second, and
 * reads the second back, since paint writes its result into the canvas.
 */
#include <lumavex/platform/playback/Painting.h>

#include <gtest/gtest.h>

namespace lumavex::test {
namespace {

/// Red, green, blue, alpha.
using Color = std::array<int, 4>;

PXPixelBufferRef pixelOf(Color color)
{
    auto pixel = PXPixelBuffer::create(1, 1, kPXPixelFormatType_32BGRA);
    const auto [red, green, blue, alpha] = color;
    std::uint8_t* bytes = pixel->baseAddress();
    bytes[0] = std::uint8_t(blue), bytes[1] = std::uint8_t(green), bytes[2] = std::uint8_t(red);
    bytes[3] = std::uint8_t(alpha);
    return pixel;
}

Color colorOf(const PXPixelBuffer& pixel)
{
    const std::uint8_t* bytes = pixel.baseAddress();
    return {bytes[2], bytes[1], bytes[0], bytes[3]};
}

TEST(Painting, LaysAPixelOverTheCanvasInEachGraphicsMode)
{
    constexpr Color under {0, 200, 0, 255};
    constexpr std::array<std::uint16_t, 3> half {0x8000, 0x8000, 0x8000};
    struct Case {
        GraphicsMode mode;
        Color over;
        Color wanted;
    };
    // The canvas holds green 200, from which the wanted values follow: red 200 at alpha 128 gives
    // 200 * 128 / 255 = 100 and leaves 200 * 127 / 255 = 100 of the green. A key color has 16 bits
    // a component, so 200 * 257 stands for 200; a key of 201 still counts as a match, one of 190
    // doesn't. Premultiplied over white, 227 is 100 + 127.
    const Case cases[] {
        {{}, {200, 0, 0, 255}, {200, 0, 0, 255}},
        {{}, {200, 0, 0, 128}, {100, 100, 0, 255}},
        {{GraphicsMode::Copy}, {200, 0, 0, 128}, {100, 100, 0, 255}},
        {{GraphicsMode::Blend, half}, {200, 0, 0, 255}, {100, 100, 0, 255}},
        {{GraphicsMode::Blend, {0xFFFF, 0, 0}}, {200, 0, 0, 255}, {200, 200, 0, 255}},
        {{GraphicsMode::Transparent, {200 * 257, 0, 0}}, {200, 0, 0, 255}, under},
        {{GraphicsMode::Transparent, {201 * 257, 1, 0}}, {200, 0, 0, 255}, under},
        {{GraphicsMode::Transparent, {190 * 257, 0, 0}}, {200, 0, 0, 255}, {200, 0, 0, 255}},
        {{GraphicsMode::PremulBlackAlpha}, {100, 0, 0, 128}, {100, 100, 0, 255}},
        {{GraphicsMode::PremulWhiteAlpha}, {227, 127, 127, 128}, {100, 100, 0, 255}},
        {{GraphicsMode::StraightAlphaBlend, half}, {200, 0, 0, 255}, {100, 100, 0, 255}},
        {{GraphicsMode::StraightAlphaBlend, half}, {200, 0, 0, 0}, under},
    };
    for (const auto& [mode, over, wanted] : cases) {
        auto canvas = pixelOf(under);
        paint(*pixelOf(over), {}, *canvas, mode);
        const Color seen = colorOf(*canvas);
        for (std::size_t part = 0; part < seen.size(); ++part)
            EXPECT_NEAR(seen[part], wanted[part], 1) << "mode " << mode.mode << ", component " << part;
    }
}

} // namespace
} // namespace lumavex::test

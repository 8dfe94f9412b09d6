/*
 * Builds a video description's colour table from the colours stored in it, from computed greys or
 * from standard colours. The helpers give colours without alpha, in index order, and `readPalette`
 * brings whichever table it chose to 256 opaque entries.
 */
#include <lumavex/platform/container/Palette.h>

namespace lumavex {
namespace {

using Colors = std::vector<std::uint32_t>;

constexpr std::uint32_t opaque = 0xFF000000;
// A level from 0 to 255 times one of these lands in its own channel, with no carry into the next.
constexpr std::uint32_t red = 0x010000, green = 0x000100, blue = 0x000001, grey = red + green + blue;

Colors greys(std::uint32_t count)
{
    Colors colors;
    // Runs from white to black, so a count of 4 gives 255, 170, 85 and 0. The count must be at
    // least 2, or this divides by zero.
    for (std::uint32_t i = 0; i < count; ++i)
        colors.push_back((255 - i * 255 / (count - 1)) * grey);
    return colors;
}

/// A cube of six levels, then the levels between those for each primary and for grey, then black.
Colors standard256()
{
    constexpr std::uint32_t cubeStep = 0x33, rampStep = 0x11;
    Colors colors;
    // Starts at 215, which is 5, 5, 5 in base six and so white, and leaves out 0, as black must
    // come last.
    for (std::uint32_t i = 6 * 6 * 6 - 1; i > 0; --i)
        colors.push_back((i / 36 * red + i / 6 % 6 * green + i % 6 * blue) * cubeStep);
    for (std::uint32_t hue : {red, green, blue, grey}) {
        for (std::uint32_t level = 14; level > 0; --level) {
            // Multiples of three are levels of the cube already. The other 10 levels for 4 hues
            // make 40 entries, and 215 + 40 + 1 is 256.
            if (level % 3 != 0)
                colors.push_back(level * rampStep * hue);
        }
    }
    colors.push_back(0);
    return colors;
}

Colors standardColors(int bits)
{
    if (bits == 4) {
        return {0xFFFFFF, 0xFCF305, 0xFF6402, 0xDD0806, 0xF20884, 0x4600A5, 0x0000D4, 0x02ABEA, 0x1FB714, 0x006411,
            0x562C05, 0x90713A, 0xC0C0C0, 0x808080, 0x404040, 0x000000};
    }
    return bits == 8 ? standard256() : greys(1 << bits);
}

Colors storedColors(ByteReader& fields)
{
    fields.skip(6);
    // The field holds the last index, so 255 means 256 colours.
    Colors colors(std::min(fields.u16() + 1, 256));
    for (std::uint32_t& color : colors) {
        fields.skip(2);
        for (int component = 0; component < 3; ++component)
            color = color << 8 | fields.u16() >> 8;
    }
    return colors;
}

} // namespace

std::vector<std::uint32_t> readPalette(int depth, ByteReader& fields)
{
    constexpr int greyFlag = 32;
    bool hasOwnTable = fields.u16() == 0;
    int bits = depth & ~greyFlag;
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8)
        return {};
    Colors colors = hasOwnTable ? storedColors(fields) : depth & greyFlag ? greys(1 << bits) : standardColors(bits);
    // Entries added to a shorter table are 0 and become opaque black below.
    colors.resize(256);
    for (std::uint32_t& color : colors)
        color |= opaque;
    return colors;
}

} // namespace lumavex

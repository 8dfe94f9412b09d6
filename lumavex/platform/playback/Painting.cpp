/*
 * Works directly on the memory of pictures with four bytes a pixel: fills a canvas, lays a picture
 * over it, changes its colours, or joins its fields. `paint` goes through the canvas's pixels and
 * takes each back into the picture by the inverse of the placement, so a turned or enlarged
 * picture leaves no holes. `paintInMode` chooses the rule for laying one pixel over another once
 * for the whole picture, and `paintWith` runs the loop with it. The format of the buffers isn't
 * checked here.
 */
#include <lumavex/platform/playback/Painting.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>
#include <vector>

namespace lumavex {
namespace {

/// Blue, green, red, alpha.
using Pixel = std::array<std::uint8_t, 4>;
// Also the number of colour components, so loops that stop before it leave the alpha as it is.
constexpr std::size_t alpha = 3;
constexpr std::uint8_t opaque = 255;

// Steps by the buffer's own row length, which may be more than the pixels take.
Pixel* rowOf(const PXPixelBuffer& buffer, int y)
{
    return reinterpret_cast<Pixel*>(buffer.baseAddress() + std::size_t(y) * buffer.bytesPerRow());
}

/// `weight` is the share of `to`, out of 255.
Pixel blended(Pixel from, Pixel to, int weight)
{
    // Adding half of the divisor rounds to the nearest, and weights of 0 and 255 give `from` and
    // `to` exactly. Going from 100 to 200 with weight 128 gives 38427 / 255, which is 150.
    for (std::size_t part = 0; part < from.size(); ++part)
        from[part] = std::uint8_t((from[part] * (opaque - weight) + to[part] * weight + opaque / 2) / opaque);
    return from;
}

/// `picture` laid over `below`, which may be partly transparent; the colours are not premultiplied.
Pixel over(Pixel below, Pixel picture)
{
    int shown = picture[alpha];
    // What is below shows through in the part that the picture leaves open. With both alphas at
    // 128, `through` is 63 and `covered` 191; dividing the colours by `covered` keeps them from
    // being premultiplied.
    int through = below[alpha] * (opaque - shown) / opaque;
    int covered = shown + through;
    if (covered == 0)
        return {};
    Pixel made;
    for (std::size_t part = 0; part < alpha; ++part)
        made[part] = std::uint8_t((picture[part] * shown + below[part] * through + covered / 2) / covered);
    made[alpha] = std::uint8_t(covered);
    return made;
}

Pixel interpolated(const PXPixelBuffer& picture, double x, double y)
{
    // Pixel centres lie at halves, so 2.25 becomes 1.75: pixel 1 blended with pixel 2 at weight
    // 191. Within half a pixel of an edge, the edge pixel is repeated.
    x = std::max(x - 0.5, 0.0);
    y = std::max(y - 0.5, 0.0);
    int left = int(x);
    int top = int(y);
    auto across = [&](int row) {
        const Pixel* pixels = rowOf(picture, std::min(row, picture.height() - 1));
        return blended(pixels[left], pixels[std::min(left + 1, picture.width() - 1)], int((x - left) * opaque));
    };
    return blended(across(top), across(top + 1), int((y - top) * opaque));
}

/// Goes in strips, so that the rows of a picture that is turned on its side stay in the cache. `lay` makes
/// a canvas pixel of the pixel under it and the picture's pixel.
void paintWith(
    auto pixelAt, DWSize size, DWAffineTransform inverse, const DWRect& area, PXPixelBuffer& canvas, auto lay)
{
    constexpr int stripWidth = 64;
    for (int left = int(area.minX()); left < area.maxX(); left += stripWidth) {
        int right = std::min(left + stripWidth, int(area.maxX()));
        for (int y = int(area.minY()); y < area.maxY(); ++y) {
            Pixel* row = rowOf(canvas, y);
            // Worked out anew for each row of a strip, so that the rounding errors of the steps
            // add up over 64 pixels at most.
            DWPoint from = inverse.apply(DWPoint {left + 0.5, y + 0.5});
            for (int x = left; x < right; ++x, from = from + DWPoint {inverse.a, inverse.b}) {
                // The area is the box around the placed picture, so a turned one doesn't fill its
                // corners. The test is also what keeps `pixelAt` within the picture, and in this
                // negated form it skips coordinates that aren't numbers.
                if (!(from.x >= 0 && from.y >= 0 && from.x < size.width && from.y < size.height))
                    continue;
                row[x] = lay(row[x], pixelAt(from.x, from.y));
            }
        }
    }
}

Pixel byAlpha(Pixel under, Pixel picture)
{
    if (picture[alpha] == opaque)
        return picture;
    if (under[alpha] != opaque)
        return over(under, picture);
    // The picture's alpha is replaced by full opacity so that an opaque canvas stays opaque.
    return blended(under, {picture[0], picture[1], picture[2], opaque}, picture[alpha]);
}

/// The mode's colour in the order of a pixel's components, from 0 to 256.
std::array<int, 3> sharesOf(const GraphicsMode& mode)
{
    // Runs to 256 and not 255 so that a full share, shifted by 8 bits, gives the picture's
    // component unchanged: 0xFFFF becomes 256 and 0x8000 becomes 128.
    auto share = [](std::uint16_t component) { return (component * 256 + 0x8000) / 0xFFFF; };
    const auto [red, green, blue] = mode.operationColor;
    return {share(blue), share(green), share(red)};
}

std::uint8_t clampedComponent(int value) { return std::uint8_t(std::clamp(value, 0, int(opaque))); }

/// Calls `paintWithLay` with the rule by which the mode lays a picture's pixel over the canvas's.
void paintInMode(const GraphicsMode& mode, auto paintWithLay)
{
    switch (mode.mode) {
    case GraphicsMode::Blend:
        return paintWithLay([shares = sharesOf(mode)](Pixel under, Pixel over) {
            for (std::size_t part = 0; part < alpha; ++part)
                under[part] = std::uint8_t((under[part] * (256 - shares[part]) + over[part] * shares[part] + 128) >> 8);
            return under;
        });
    case GraphicsMode::Transparent: {
        // Decoding leaves a colour a step or two from where it was, so near is near enough.
        constexpr int closeness = 2;
        const auto [red, green, blue] = mode.operationColor;
        const std::array<int, 3> key {blue >> 8, green >> 8, red >> 8};
        return paintWithLay([key](Pixel under, Pixel over) {
            for (std::size_t part = 0; part < alpha; ++part) {
                // One component that is off is enough to paint the pixel: with a black key, 2, 1,
                // 0 is left out, but 3, 0, 0 is laid by its alpha.
                if (std::abs(over[part] - key[part]) > closeness)
                    return byAlpha(under, over);
            }
            return under;
        });
    }
    case GraphicsMode::PremulWhiteAlpha:
    case GraphicsMode::PremulBlackAlpha:
        return paintWithLay([overWhite = mode.mode == GraphicsMode::PremulWhiteAlpha](Pixel under, Pixel over) {
            const int uncovered = opaque - over[alpha];
            for (std::size_t part = 0; part < alpha; ++part) {
                // Over white, the component already holds white's share of the uncovered part,
                // which has to come off first. With alpha 128 and component 191, `own` is 64; over
                // a canvas value of 100 that makes 64 + 50 = 114. Components that don't fit their
                // alpha can leave the range, hence the clamp.
                const int own = overWhite ? over[part] - uncovered : over[part];
                under[part] = clampedComponent(own + (under[part] * uncovered + opaque / 2) / opaque);
            }
            return under;
        });
    case GraphicsMode::StraightAlphaBlend:
        return paintWithLay([shares = sharesOf(mode)](Pixel under, Pixel over) {
            for (std::size_t part = 0; part < alpha; ++part) {
                // Alpha and the mode's colour both weaken the picture: alpha 128 with a share of
                // 128 gives weight 64, while 255 with a full share stays 255.
                const int weight = (over[alpha] * shares[part]) >> 8;
                under[part]
                    = std::uint8_t((under[part] * (opaque - weight) + over[part] * weight + opaque / 2) / opaque);
            }
            return under;
        });
    default:
        return paintWithLay(byAlpha);
    }
}

using Color = std::array<double, 3>;

/// Hue and saturation turn and stretch the colour differences; contrast spreads all from the middle grey.
Color adjusted(Color color, const ColorAdjustments& adjustments)
{
    constexpr Color lumaShares {0.0722, 0.7152, 0.2126};
    // Dividing by the spans brings both colour differences to between -0.5 and 0.5, so that the
    // hue can turn them as a plain rotation.
    constexpr double blueSpan = 2 * (1 - lumaShares[0]);
    constexpr double redSpan = 2 * (1 - lumaShares[2]);
    double luma = lumaShares[0] * color[0] + lumaShares[1] * color[1] + lumaShares[2] * color[2];
    auto turn = DWAffineTransform::rotation(adjustments.hue * std::numbers::pi);
    DWPoint chroma = turn.apply(DWPoint {(color[0] - luma) / blueSpan, (color[2] - luma) / redSpan});

    double strength = adjustments.saturation * adjustments.contrast;
    luma = (luma - 0.5) * adjustments.contrast + 0.5 + adjustments.brightness;
    double blue = luma + chroma.x * strength * blueSpan;
    double red = luma + chroma.y * strength * redSpan;
    // Green is solved from the luma, so the three together still have the luma worked out above.
    return {blue, (luma - lumaShares[0] * blue - lumaShares[2] * red) / lumaShares[1], red};
}

} // namespace

void fill(PXPixelBuffer& canvas, std::array<std::uint8_t, 3> redGreenBlue, bool isTransparent)
{
    auto [red, green, blue] = redGreenBlue;
    Pixel pixel = isTransparent ? Pixel {} : Pixel {blue, green, red, opaque};
    // The first row is filled and then copied to the others, so the canvas must have at least one.
    std::fill_n(rowOf(canvas, 0), canvas.width(), pixel);
    for (int y = 1; y < canvas.height(); ++y)
        std::copy_n(rowOf(canvas, 0), canvas.width(), rowOf(canvas, y));
}

void paint(
    const PXPixelBuffer& picture, const DWAffineTransform& placement, PXPixelBuffer& canvas, const GraphicsMode& mode)
{
    // A placement without an inverse flattens the picture to a line or a point, which covers
    // nothing.
    auto inverse = placement.inverted();
    if (!inverse)
        return;
    DWSize size = picture.encodedSize();
    // Cutting the area to the canvas is what lets `paintWith` write without checking its bounds.
    DWRect area = placement.apply(DWRect({}, size)).integral().intersection({{}, canvas.encodedSize()});
    auto nearest = [bytes = picture.baseAddress(), stride = picture.bytesPerRow()](
                       double x, double y) { return reinterpret_cast<const Pixel*>(bytes + int(y) * stride)[int(x)]; };
    // Shifts, flips, quarter turns and plain scaling keep rows and columns straight and take the
    // nearest pixel; other placements blend the four around the point.
    bool keepsGrid = (placement.b == 0 && placement.c == 0) || (placement.a == 0 && placement.d == 0);
    auto between = [&](double x, double y) { return interpolated(picture, x, y); };
    paintInMode(mode, [&](auto lay) {
        if (keepsGrid)
            paintWith(nearest, size, *inverse, area, canvas, lay);
        else
            paintWith(between, size, *inverse, area, canvas, lay);
    });
}

void adjustColors(PXPixelBuffer& canvas, const ColorAdjustments& adjustments)
{
    // The change is affine, so what it does to black and to the three primaries says all.
    constexpr int fractionBits = 12;
    // The limit of 256 keeps the sums below within 32 bits: four terms of at most 2^20 * 255 come
    // to about 1.07e9.
    auto fixed
        = [](double value) { return saturatingCast<int>(std::clamp(value, -256.0, 256.0) * (1 << fractionBits)); };
    Color black = adjusted({}, adjustments);
    std::array<Color, 3> primaries {
        adjusted({1, 0, 0}, adjustments), adjusted({0, 1, 0}, adjustments), adjusted({0, 0, 1}, adjustments)};
    std::array<std::array<int, 4>, 3> matrix {};
    for (std::size_t to = 0; to < 3; ++to) {
        for (std::size_t from = 0; from < 3; ++from)
            matrix[to][from] = fixed(primaries[from][to] - black[to]);
        // Black is scaled by 255 because `adjusted` counts from 0 to 1 and pixels to 255; the half
        // makes the shift round. Black moved to 0.25 gives 1024 * 255 + 2048, which shifts down to
        // 64.
        matrix[to][3] = fixed(black[to]) * opaque + fixed(0.5);
    }

    for (int y = 0; y < canvas.height(); ++y) {
        for (Pixel& pixel : std::span(rowOf(canvas, y), canvas.width())) {
            auto part = [pixel](const std::array<int, 4>& row) {
                int sum = row[0] * pixel[0] + row[1] * pixel[1] + row[2] * pixel[2] + row[3];
                return std::uint8_t(std::clamp<int>(sum >> fractionBits, 0, opaque));
            };
            // The alpha isn't kept: the whole canvas comes out opaque.
            pixel = {part(matrix[0]), part(matrix[1]), part(matrix[2]), opaque};
        }
    }
}

void joinFields(PXPixelBuffer& picture, const PictureHints& hints)
{
    const int height = picture.height();
    const auto width = std::size_t(picture.width());
    if (!hints.changesFields() || height < 2)
        return;
    auto average = [](std::span<const Pixel> first, std::span<const Pixel> second, std::span<Pixel> into) {
        for (std::size_t x = 0; x < into.size(); ++x) {
            for (std::size_t part = 0; part < into[x].size(); ++part)
                into[x][part] = std::uint8_t((first[x][part] + second[x][part] + 1) / 2);
        }
    };
    // Lines beyond the top or bottom are read as the edge line.
    auto row = [&](int y) { return std::span(rowOf(picture, std::clamp(y, 0, height - 1)), width); };
    if (hints.showsOneField) {
        // The second field's lines lie between the first's: each takes the mean of the two around it.
        for (int y = 1; y < height; y += 2)
            average(row(y - 1), row(y + 1), row(y));
        return;
    }
    // Each line with a quarter of each neighbour: half of its own field and half of the other.
    std::vector<Pixel> above(row(0).begin(), row(0).end());
    std::vector<Pixel> own(width);
    std::vector<Pixel> sides(width);
    for (int y = 0; y < height; ++y) {
        // The line is copied before it is overwritten, because the next one needs it as it was.
        // Lines of 0, 100 and 0 become 25, 50 and 25; using the changed 50 as the third line's
        // neighbour would make that darker.
        std::ranges::copy(row(y), own.begin());
        average(above, row(y + 1), sides);
        average(own, sides, row(y));
        above = own;
    }
}

} // namespace lumavex

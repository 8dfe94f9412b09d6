/*
 * Paints a shape into an 8-bit alpha surface and blurs it or turns it into a ring in place. Cairo
 * draws in the constructor; blur() and replaceWithRing() then work on the raw bytes, and pattern()
 * hands the result back to Cairo.
 */
#include <lumavex/platform/graphics/AlphaMask.h>

#include <algorithm>
#include <cmath>

namespace lumavex {
namespace {

// Repeated box filters approach a Gaussian, and their variances add up, so each pass gets a third
// of the total.
constexpr int boxPassCount = 3;

/// A box filter whose two outermost taps have a fractional weight, so that it can have any variance.
struct Box {
    int radius;
    float edgeWeight;

    // Takes the widest whole box whose variance, r(r + 1) / 3, doesn't exceed the one wanted, then
    // solves for the outer weight that supplies the rest. Variance 3 gives radius 2 and weight 15
    // / 36, about 0.417. `radius` must be declared first, as the weight uses it.
    explicit Box(double variance)
        : radius(int(std::sqrt(12 * variance + 1) / 2 - 0.5))
        , edgeWeight(float(
              (2 * radius + 1) * (radius * (radius + 1.0) - 3 * variance) / (6 * (variance - std::pow(radius + 1, 2)))))
    {
    }

    // A running sum makes the cost independent of the radius. `out` must be another vector, since
    // samples already passed are read again.
    void apply(const std::vector<float>& in, std::vector<float>& out) const
    {
        const int count = int(in.size());
        auto at = [&](int index) { return index >= 0 && index < count ? in[index] : 0.0f; };
        const float scale = 1 / (float(2 * radius + 1) + 2 * edgeWeight);
        float sum = 0;
        for (int i = 0; i < radius; ++i)
            sum += at(i);
        for (int i = 0; i < count; ++i) {
            const float left = at(i - radius - 1);
            sum += at(i + radius) - left;
            out[i] = (sum + edgeWeight * (left + at(i + radius + 1))) * scale;
        }
    }
};

// Rows and columns differ only in the two steps. Values stay floats through all passes and are
// rounded once.
void blurLines(std::uint8_t* bytes, int lineCount, std::size_t lineStep, int length, std::size_t step, const Box& box)
{
    std::vector<float> values(length), scratch(length);
    for (; lineCount > 0; --lineCount, bytes += lineStep) {
        for (int i = 0; i < length; ++i)
            values[i] = bytes[i * step];
        for (int pass = 0; pass < boxPassCount; ++pass) {
            box.apply(values, scratch);
            values.swap(scratch);
        }
        for (int i = 0; i < length; ++i)
            bytes[i * step] = std::uint8_t(std::clamp(values[i] + 0.5f, 0.0f, 255.0f));
    }
}

} // namespace

AlphaMask::AlphaMask(const DWRect& area, const std::function<void(cairo_t*)>& paint)
    : _surface(adopt(cairo_image_surface_create(CAIRO_FORMAT_A8, int(area.width()), int(area.height()))))
{
    // Canvas x = 45 falls on pixel 5 when the area begins at 40.
    cairo_surface_set_device_offset(_surface.get(), -area.minX(), -area.minY());
    paint(CairoHandle(cairo_create(_surface.get())).get());
    cairo_surface_flush(_surface.get());
}

double AlphaMask::reachOfBlur(double deviation) { return deviation > 0 ? std::ceil(3 * deviation) + 1 : 0; }

std::span<std::uint8_t> AlphaMask::bytes() const
{
    cairo_surface_t* surface = _surface.get();
    return {cairo_image_surface_get_data(surface),
        std::size_t(cairo_image_surface_get_stride(surface)) * cairo_image_surface_get_height(surface)};
}

void AlphaMask::blur(double deviation)
{
    // The negation also turns NaN away.
    if (!(deviation > 0) || bytes().empty())
        return;
    const Box box(deviation * deviation / boxPassCount);
    const int width = cairo_image_surface_get_width(_surface.get());
    const int height = cairo_image_surface_get_height(_surface.get());
    const std::size_t stride = cairo_image_surface_get_stride(_surface.get());
    blurLines(bytes().data(), height, stride, width, 1, box);
    blurLines(bytes().data(), width, 1, height, stride, box);
}

void AlphaMask::replaceWithRing(double width)
{
    // Amplifying a blur moves its edge outwards, and keeps corners round.
    constexpr int gain = 7;
    const std::span<std::uint8_t> ring = bytes();
    // Copied before blur() overwrites the bytes that `ring` views.
    const std::vector<std::uint8_t> shape(ring.begin(), ring.end());
    blur(width * 0.65);
    // Outside the shape, a blurred 20 becomes 140 and 50 is capped at 255; where the shape is
    // full, the result is 0.
    for (std::size_t i = 0; i < shape.size(); ++i)
        ring[i] = std::uint8_t(std::min(255, ring[i] * gain) * (255 - shape[i]) / 255);
}

CairoPattern AlphaMask::pattern() const
{
    // Cairo must be told that the bytes were changed behind its back.
    cairo_surface_mark_dirty(_surface.get());
    return adopt(cairo_pattern_create_for_surface(_surface.get()));
}

} // namespace lumavex

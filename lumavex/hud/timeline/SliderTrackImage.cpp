#include <lumavex/hud/timeline/SliderTrackImage.h>

#include <lumavex/platform/graphics/DWContext.h>

#include <cmath>

namespace lumavex {

DWImageRef sliderTrackImage(double scale)
{
    constexpr double size = 12;
    auto context = DWContext::createBitmap(int(std::ceil(size * scale)), int(std::ceil(size * scale)), scale);
    context->setFillColor(DWColor::black().withAlpha(0.55));
    context->fill(DWPath::withRoundedRect({0, 0, size, size}, 5));
    // A faint rim, so that the dimmed part still reads as a track over a dark picture.
    context->setStrokeColor(DWColor::white().withAlpha(0.18));
    context->setLineWidth(1);
    context->stroke(DWPath::withRoundedRect({0.5, 0.5, size - 1, size - 1}, 4.5));
    return DWContext::imageOf(std::move(context));
}

} // namespace lumavex

/*
 * Draws a small diamond of fixed size around the centre of the bounds, whose own size has no
 * effect. measure, hitTest and render share that centre and the radius. Hits are judged by
 * distance from the centre, not by the diamond's outline.
 */
#include <lumavex/hud/widgets/LVUITimelineSliderThumb.h>

#include <lumavex/hud/widgets/LVUIDrawing.h>
#include <lumavex/hud/widgets/LVUIGeometry.h>
#include <lumavex/hud/widgets/Picture.h>
#include <lumavex/hud/widgets/SliderParts.h>

namespace lumavex {
namespace {

// Equal to the slider's thumbRadius, so the diamond exactly fills the thumbBounds that the slider
// reports.
constexpr double radius = 4;

} // namespace

LVUITimelineSliderThumb::LVUITimelineSliderThumb(const Dictionary& options)
    : _state(options)
{
}

LVUIMeasurements LVUITimelineSliderThumb::measure(const DWRect& bounds) const { return measureThumb(bounds, radius); }

LVUIPart LVUITimelineSliderThumb::hitTest(DWPoint point, const DWRect& bounds) const
{
    return hitTestThumb(point, bounds, radius);
}

void LVUITimelineSliderThumb::render(DWContext& context, const DWRect& bounds) const
{
    const DWRect rect = squareAround(bounds.center(), radius);
    const DWPath diamond = DWPath::withPolygon({{rect.maxX(), rect.midY()}, {rect.midX(), rect.minY()},
        {rect.minX(), rect.midY()}, {rect.midX(), rect.maxY()}});
    const Picture thumb = Picture::byDrawing(context, rect, [&](DWContext& layer) {
        layer.setShouldAntialias(false);
        fillWithRisingGradient(layer, diamond, rect, thumbGradient(_state));
    }).withInnerShadows(context, {{{0, -1}, 0, DWColor::gray(1, 0.35)}});
    {
        // The shadow stays inside the groove.
        const DWContext::SavedState saved(context);
        // The clip is widened sideways to leave room for the blur but not in height, so the part
        // of the shadow that falls below the diamond is cut off.
        context.clipToRect(rect.insetBy(-radius, 0));
        thumb.drawShadow(context, thumbShadow);
    }
    // Drawn after the clip is undone, so that it does not cut the focus ring.
    thumb.draw(context, _state.isFocused);
}

} // namespace lumavex

/*
 * Draws a round knob around the centre of the bounds. Its radius comes from knobRadius, as does
 * that of the thumbBounds in LVUIVolumeSlider, so the two match when they are given the same
 * orientation.
 */
#include <lumavex/hud/widgets/LVUIVolumeSliderThumb.h>

#include <lumavex/hud/widgets/LVUIGeometry.h>
#include <lumavex/hud/widgets/Picture.h>
#include <lumavex/hud/widgets/SliderParts.h>

namespace lumavex {

LVUIVolumeSliderThumb::LVUIVolumeSliderThumb(const Dictionary& options)
    : _state(options)
    , _radius(knobRadius(isVertical(options)))
{
}

LVUIMeasurements LVUIVolumeSliderThumb::measure(const DWRect& bounds) const { return measureThumb(bounds, _radius); }

LVUIPart LVUIVolumeSliderThumb::hitTest(DWPoint point, const DWRect& bounds) const
{
    return hitTestThumb(point, bounds, _radius);
}

void LVUIVolumeSliderThumb::render(DWContext& context, const DWRect& bounds) const
{
    const DWRect rect = squareAround(bounds.center(), _radius);
    // The first inner shadow leaves a light rim along the top edge and the second a dark one along
    // the bottom, which makes the knob look raised.
    const Picture knob
        = Picture::ofShape(context, rect, DWPath::withEllipseInRect(rect), thumbGradient(_state))
              .withInnerShadows(context, {{{0, -1}, 1, DWColor::gray(1, 0.5)}, {{0, 1}, 1, DWColor::gray(0, 0.14)}});
    knob.drawShadow(context, thumbShadow);
    knob.draw(context, _state.isFocused);
}

} // namespace lumavex

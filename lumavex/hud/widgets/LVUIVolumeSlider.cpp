/*
 * Lays out, hit-tests and draws a volume slider's groove in either orientation. grooveIn is the
 * common base: measure derives the track and the knob's place from it, and render fills the same
 * rectangle. The knob is measured but not drawn here. The y axis points up, so a standing slider's
 * value grows upwards.
 */
#include <lumavex/hud/widgets/LVUIVolumeSlider.h>

#include <lumavex/hud/widgets/LVUIDrawing.h>
#include <lumavex/hud/widgets/LVUIGeometry.h>
#include <lumavex/hud/widgets/Picture.h>
#include <lumavex/hud/widgets/SliderParts.h>

#include <cmath>

namespace lumavex {
namespace {

constexpr double lyingThickness = 6, standingThickness = 10;
/// Under a lying groove, for the knob and its shadow.
constexpr double clearance = 4;

// The thickness is fixed and the length follows the bounds, though it is never less than the
// thickness. Lying in bounds 100 wide at the origin, the groove spans 0 to 100 across and 4 to 10
// in height.
DWRect grooveIn(const DWRect& bounds, bool isVertical)
{
    if (isVertical)
        return {bounds.origin, {standingThickness, std::fmax(standingThickness, bounds.height())}};
    return {bounds.minX(), bounds.minY() + clearance, std::fmax(lyingThickness, bounds.width()), lyingThickness};
}

void drawStandingGroove(DWContext& context, const DWRect& rect)
{
    constexpr double radius = standingThickness / 2;
    constexpr DWColor side = DWColor::gray(0.06, 0.85), middle = DWColor::gray(0.09, 0.85);
    const Picture groove = Picture::byDrawing(context, rect, [&](DWContext& layer) {
        {
            // The clip has to end before the outline is stroked, or it would cut off whatever part
            // of the stroke lies outside the shape.
            const DWContext::SavedState saved(layer);
            layer.clip(DWPath::withRoundedRect(rect, radius));
            layer.drawLinearGradient(DWGradient({side, middle, side}), rect.origin, {rect.maxX(), rect.minY()});
        }
        strokeOutline(layer, rect, radius, DWColor::gray(0, 0.875));
    });
    // The light shadow goes under the groove and shows as a thin edge one unit below it.
    groove.drawShadow(context, {{0, -1}, 0, DWColor::gray(1, 0.25)});
    groove.draw(context);
}

} // namespace

LVUIVolumeSlider::LVUIVolumeSlider(const Dictionary& options)
    : _value(options[LVUIValueKey].as<double>().value_or(NAN))
    , _isVertical(isVertical(options))
{
}

LVUIMeasurements LVUIVolumeSlider::measure(const DWRect& bounds) const
{
    const DWRect groove = grooveIn(bounds, _isVertical);
    const double radius = knobRadius(_isVertical);
    // Insetting by the knob's radius keeps the knob within the groove's ends. A standing groove
    // 100 high from y 0 gives a track from 4 to 96, and a value of 0.25 centres the knob at 4 +
    // 0.25 * 92 = 27.
    const DWRect track = _isVertical ? groove.insetBy(0, radius) : groove.insetBy(radius, 0);
    const DWPoint knob = _isVertical ? DWPoint {track.midX(), track.minY() + _value * track.height()}
                                     : DWPoint {track.minX() + _value * track.width(), track.midY()};
    LVUIMeasurements measurements = measureFixedSize(groove);
    // Only the bounds take in the clearance. The extent stays that of the groove, and
    // hitTestSlider rejects points outside it.
    if (!_isVertical)
        measurements.bounds = DWRect(bounds.origin, {groove.width(), groove.height() + clearance});
    measurements.trackBounds = track;
    // With no value the knob's point is NaN along the track, and must not be reported.
    if (!std::isnan(_value))
        measurements.thumbBounds = squareAround(knob, radius);
    return measurements;
}

LVUIPart LVUIVolumeSlider::hitTest(DWPoint point, const DWRect& bounds) const
{
    return hitTestSlider(point, measure(bounds), _isVertical ? &DWPoint::y : &DWPoint::x);
}

void LVUIVolumeSlider::render(DWContext& context, const DWRect& bounds) const
{
    const DWRect rect = grooveIn(bounds, _isVertical);
    if (_isVertical)
        return drawStandingGroove(context, rect);
    drawGroove(context, rect, DWPath::withRoundedRect(rect, lyingThickness / 2),
        DWGradient({grayLevel(16, 0.3), DWColor::gray(0.0332549, 0.629)}));
}

} // namespace lumavex

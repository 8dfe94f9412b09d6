/*
 * Builds a slider out of two other widgets, a track and a thumb. The constructor translates the
 * options into one set for each, and the operations pass these on by class name; the track alone
 * answers for measurements and hits.
 */
#include <lumavex/hud/widgets/LVUISlider.h>

#include <lumavex/hud/widgets/LVUITimelineSlider.h>
#include <lumavex/hud/widgets/LVUIVolumeSlider.h>
#include <lumavex/hud/widgets/SliderParts.h>

#include <algorithm>
#include <cmath>

namespace lumavex {

LVUISlider::LVUISlider(const Dictionary& options)
    : _drawsTrack(!isTrue(options[LVUIWidgetSliderIndicatorOnlyKey]))
    , _drawsThumb(!isTrue(options[LVUIWidgetSliderNoIndicatorKey]))
{
    const Value& highlighted = options[LVUIWidgetSliderHighlightedRangesKey];
    // Highlighted ranges win over available ones. If either is given the track is a timeline
    // slider, otherwise a volume slider.
    const Value& ranges = highlighted.isNil() ? options[LVUIWidgetSliderAvailableRangesKey] : highlighted;
    const Value& orientation = options[LVUIWidgetSliderOrientationKey];
    // Only these four options reach the track, with the value held between 0 and 1.
    _track = {{LVUIWidgetKey, ranges.isNil() ? LVUIWidgetVolumeSlider : LVUIWidgetTimelineSlider},
        {LVUIWidgetTimelineSliderHighlightedRangesKey, ranges},
        {LVUIValueKey, std::clamp(options[LVUIValueKey].as<double>().value_or(NAN), 0.0, 1.0)},
        {LVUIWidgetSliderOrientationKey, orientation}};
    _thumb = thumbOptions(options, !ranges.isNil());
    _thumb.set(LVUIWidgetSliderOrientationKey, orientation);
}

LVUIMeasurements LVUISlider::measure(const DWRect& bounds) const
{
    return measureWidget(_track, bounds).value_or(LVUIMeasurements());
}

LVUIPart LVUISlider::hitTest(DWPoint point, const DWRect& bounds) const { return LVUIHitTest(_track, point, bounds); }

void LVUISlider::render(DWContext& context, const DWRect& bounds) const
{
    if (_drawsTrack)
        LVUIDraw(context, _track, bounds);
    // The track says where the thumb goes, even when it isn't drawn itself. Without thumb bounds
    // there is no thumb.
    if (const auto thumbBounds = _drawsThumb ? measure(bounds).thumbBounds : std::nullopt)
        LVUIDraw(context, _thumb, *thumbBounds);
}

} // namespace lumavex

/*
 * Holds the measuring, hit testing and drawing that the slider widgets share. The tracks pass
 * their own measurements to hitTestSlider, while the thumbs go by a centre and a radius. Grooves
 * and thumbs are painted through Picture, so that their shadows follow their shapes.
 */
#include <lumavex/hud/widgets/SliderParts.h>

#include <lumavex/hud/widgets/LVUIDrawing.h>
#include <lumavex/hud/widgets/LVUIGeometry.h>
#include <lumavex/hud/widgets/LVUITimelineSliderThumb.h>
#include <lumavex/hud/widgets/LVUIVolumeSliderThumb.h>
#include <lumavex/hud/widgets/Picture.h>

namespace lumavex {

bool isVertical(const Dictionary& options)
{
    return options[LVUIWidgetSliderOrientationKey].stringValue() == LVUIWidgetSliderOrientationVertical;
}

// The orientation is not carried over, so a volume slider's thumb made from the result has the
// lying radius.
Dictionary thumbOptions(const Dictionary& options, bool isTimeline)
{
    return {{LVUIWidgetKey, isTimeline ? LVUIWidgetTimelineSliderThumb : LVUIWidgetVolumeSliderThumb},
        {LVUIStateKey, options[LVUIStateKey]}, {LVUIIsFocusedKey, options[LVUIIsFocusedKey]}};
}

LVUIMeasurements measureFixedSize(const DWRect& rect)
{
    return {
        .bounds = rect, .extent = rect, .naturalSize = rect.size, .minimumSize = rect.size, .maximumSize = rect.size};
}

LVUIMeasurements measureThumb(const DWRect& bounds, double radius)
{
    const DWRect rect = squareAround(bounds.center(), radius);
    LVUIMeasurements measurements = measureFixedSize(rect);
    measurements.extent = rect.offsetBy(0, 1).insetBy(-1, -1);
    return measurements;
}

LVUIPart hitTestThumb(DWPoint point, const DWRect& bounds, double radius)
{
    // Only the centre of the bounds counts, so a point inside the bounds can still miss.
    return LVUIDWPointWithinDistanceOfPoint(point, bounds.center(), radius) ? LVUIPartBody : LVUIPartNone;
}

LVUIPart hitTestSlider(DWPoint point, const LVUIMeasurements& slider, double DWPoint::* axis)
{
    // The caller must have set the extent, as measureFixedSize does.
    if (!slider.extent->contains(point))
        return LVUIPartNone;
    if (!slider.thumbBounds)
        return LVUIPartBody;
    const DWPoint thumb = slider.thumbBounds->center();
    // The thumb is tried before the track, as it lies over it. With a thumb of radius 4 centred at
    // (50, 7) on a timeline, (48, 7) hits the thumb, (30, 7) the track before it and (70, 7) the
    // track after it. (50, 1) is level with the centre but outside the thumb, and counts as the
    // body.
    if (LVUIDWPointWithinDistanceOfPoint(point, thumb, slider.thumbBounds->width() / 2))
        return LVUIPartThumb;
    if (point.*axis < thumb.*axis)
        return LVUIPartTrackBeforeThumb;
    return point.*axis > thumb.*axis ? LVUIPartTrackAfterThumb : LVUIPartBody;
}

DWGradient thumbGradient(LVUIState state) { return state.isPressed ? grayGradient(160, 221) : grayGradient(99, 144); }

void drawGroove(DWContext& context, const DWRect& rect, const DWPath& shape, const DWGradient& gradient)
{
    const Picture groove = Picture::ofShape(context, rect, shape, gradient)
                               .withInnerShadows(context, {{{0, -1}, 0, DWColor::gray(0, 0.68)}});
    // The light shadow sticks out one unit below the groove and, with the dark inner shadow along
    // the top, makes it look sunk.
    groove.drawShadow(context, {{0, -1}, 0, DWColor::gray(1, 0.08)});
    groove.draw(context);
}

} // namespace lumavex

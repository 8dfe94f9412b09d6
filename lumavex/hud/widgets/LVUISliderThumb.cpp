/*
 * Builds the options of one concrete thumb widget at construction, for a timeline if the
 * highlighted-ranges key is present and for a volume slider if not, and hands measuring, hit
 * testing and drawing to the generic widget functions.
 */
#include <lumavex/hud/widgets/LVUISliderThumb.h>

#include <lumavex/hud/widgets/SliderParts.h>

namespace lumavex {

LVUISliderThumb::LVUISliderThumb(const Dictionary& options)
    : _thumb(thumbOptions(options, options.contains(LVUIWidgetSliderHighlightedRangesKey)))
{
}

LVUIMeasurements LVUISliderThumb::measure(const DWRect& bounds) const
{
    return measureWidget(_thumb, bounds).value_or(LVUIMeasurements());
}

LVUIPart LVUISliderThumb::hitTest(DWPoint point, const DWRect& bounds) const
{
    return LVUIHitTest(_thumb, point, bounds);
}

void LVUISliderThumb::render(DWContext& context, const DWRect& bounds) const { LVUIDraw(context, _thumb, bounds); }

} // namespace lumavex

/*
 * Keeps a number within a range, draws it as a knob on a track and changes it by dragging or by
 * steps. `setObjectValue` applies the limits, and the range setters set the value again so that it
 * fits the new range. While the mouse is tracked, `_trackedFrame` and `_grip` link the press to
 * the drags after it. `knobRectInFrame` and `continueTracking` are inverses and must change
 * together.
 */
#include <lumavex/platform/ui/ZKSliderCell.h>

#include <lumavex/platform/graphics/DWContext.h>

#include <cmath>

namespace lumavex {
namespace {

constexpr double knobSize = 16;
constexpr double trackHeight = 4;

} // namespace

ZKSliderCell::ZKSliderCell()
{
    ZKCell::setObjectValue(0.0);
    ZKSliderCell::setContinuous(true);
}

void ZKSliderCell::copyStateFrom(const ZKCell& other)
{
    ZKCell::copyStateFrom(other);
    _minValue = static_cast<const ZKSliderCell&>(other)._minValue;
    _maxValue = static_cast<const ZKSliderCell&>(other)._maxValue;
}

void ZKSliderCell::setMinValue(double value)
{
    change(_minValue, value);
    // With a value of 3, raising the minimum to 5 makes the value 5.
    setDoubleValue(doubleValue());
}

void ZKSliderCell::setMaxValue(double value)
{
    change(_maxValue, value);
    setDoubleValue(doubleValue());
}

void ZKSliderCell::setObjectValue(const Value& value)
{
    // In a range from 0 to 10, 12 becomes 10. NaN also becomes 10, because `fmin` then returns its
    // other argument. If the limits are reversed, the minimum wins.
    ZKCell::setObjectValue(std::fmax(_minValue, std::fmin(value.doubleValue(), _maxValue)));
}

void ZKSliderCell::stepBy(double fraction)
{
    setDoubleValue(doubleValue() + fraction * (_maxValue - _minValue));
    sendAction();
}

void ZKSliderCell::setContinuous(bool isContinuous)
{
    setSendsActionOn(eventMask(ZKEventType::LeftMouseDown, ZKEventType::LeftMouseDragged), isContinuous);
}

DWSize ZKSliderCell::cellSizeForBounds(const DWRect& bounds) const { return {bounds.width(), knobSize}; }

DWRect ZKSliderCell::knobRectInFrame(const DWRect& frame) const
{
    // An empty or reversed range puts the knob at the left and avoids a division by zero. In a
    // frame 116 wide, 5 out of 0 to 10 puts the knob's left edge at 0.5 × 100 = 50 and its middle
    // at 58.
    const double fraction = _minValue < _maxValue ? (doubleValue() - _minValue) / (_maxValue - _minValue) : 0;
    return {frame.minX() + fraction * (frame.width() - knobSize), frame.midY() - knobSize / 2, knobSize, knobSize};
}

void ZKSliderCell::drawInteriorWithFrame(const DWRect& frame, ZKView*)
{
    DWContext& port = currentGraphicsPort();
    const DWRect knob = knobRectInFrame(frame);
    const DWRect track = frame.insetBy(1, (frame.height() - trackHeight) / 2);
    port.setFillColor(ControlStyle::pressedFill);
    port.fill(DWPath::withRoundedRect(track, trackHeight));
    port.setFillColor(isEnabled() ? ControlStyle::accent : ControlStyle::outline);
    // The filled part ends under the middle of the knob, which is drawn later and covers that end.
    port.fill(DWPath::withRoundedRect({track.origin, {knob.midX() - track.minX(), trackHeight}}, trackHeight));
    drawPlate(knob, knobSize / 2, isHighlighted() ? ControlStyle::pressedFill : ControlStyle::fill);
    if (showsFocusRing())
        drawFocusRing(knob, knobSize / 2);
}

bool ZKSliderCell::trackMouse(const ZKEvent& event, const DWRect& frame, ZKView& view, bool untilMouseUp)
{
    // Must be set before tracking starts, since the tracking methods get points but no frame.
    _trackedFrame = frame;
    return ZKCell::trackMouse(event, frame, view, untilMouseUp);
}

bool ZKSliderCell::startTrackingAt(DWPoint point, ZKView& view)
{
    const DWRect knob = knobRectInFrame(_trackedFrame);
    // Remembers how far from its middle the knob was caught, so that it doesn't jump on the press.
    // Elsewhere on the track the grip is 0, and the middle of the knob goes to the pointer.
    _grip = knob.contains(point) ? point.x - knob.midX() : 0;
    return continueTracking(point, point, view);
}

bool ZKSliderCell::continueTracking(DWPoint, DWPoint point, ZKView&)
{
    const DWRect travel = _trackedFrame.insetBy(knobSize / 2, 0);
    // The knob's middle travels from 8 to 108 in a frame 116 wide, so a pointer at 58 with no grip
    // gives 0.5. Past the ends `lerp` goes beyond the range, and the setter limits the result.
    setDoubleValue(std::lerp(_minValue, _maxValue, (point.x - _grip - travel.minX()) / travel.width()));
    return true;
}

std::vector<std::string_view> ZKSliderCell::accessibilityAttributeNames() const
{
    auto names = ZKCell::accessibilityAttributeNames();
    names.insert(names.end(),
        {ZKAccessibilityValueAttribute, ZKAccessibilityMinValueAttribute, ZKAccessibilityMaxValueAttribute});
    return names;
}

Value ZKSliderCell::accessibilityAttributeValue(std::string_view attribute) const
{
    const Dictionary own {{ZKAccessibilityRoleAttribute, ZKAccessibilitySliderRole},
        {ZKAccessibilityValueAttribute, objectValue()}, {ZKAccessibilityMinValueAttribute, _minValue},
        {ZKAccessibilityMaxValueAttribute, _maxValue}};
    return own.contains(attribute) ? own[attribute] : ZKCell::accessibilityAttributeValue(attribute);
}

void ZKSliderCell::encodeWithCoder(ZKCoder& coder) const
{
    ZKCell::encodeWithCoder(coder);
    coder.encode(_minValue, "minValue");
    coder.encode(_maxValue, "maxValue");
}

bool ZKSliderCell::decodeWithCoder(ZKDecoder& coder)
{
    if (!ZKCell::decodeWithCoder(coder))
        return false;
    decodeField(coder, _minValue, "minValue");
    // The setter, unlike the plain field above, also fits the value to the range, which has to
    // wait until both limits are known.
    setMaxValue(coder.decode("maxValue").doubleValue());
    return true;
}

} // namespace lumavex

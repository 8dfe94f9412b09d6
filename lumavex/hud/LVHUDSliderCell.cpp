/*
 * Keeps a value between two limits, and draws, measures and tracks a horizontal slider for it.
 * widgetOptions describes the slider for drawing and measuring alike, so the knob is hit where it
 * is drawn. During a drag trackMouse remembers the frame, startTrackingAt notes where the knob was
 * grabbed, and continueTracking and stopTracking move it through moveKnobTo. Keyboard moves go
 * through moveTo, which also sends the action.
 */
#include <lumavex/hud/LVHUDSliderCell.h>

#include <lumavex/hud/CellSupport.h>
#include <lumavex/hud/LVUI.h>
#include <lumavex/platform/base/KeyTable.h>

#include <cmath>

namespace lumavex {
namespace {

constexpr double keyStepsInRange = 11;
/// How far the knob and its focus ring may reach beyond the frame.
constexpr double knobOverhang = 8;

// These strings are written into archives, so changing one would leave its value in existing
// archives unfound.
constexpr std::string_view archivedMinimumKey = "LVHUDSliderCellMinValueKey";
constexpr std::string_view archivedMaximumKey = "LVHUDSliderCellMaxValueKey";
constexpr std::string_view archivedValueKey = "LVHUDSliderCellCurrentValueKey";

} // namespace

const KeyTable& LVHUDSliderCell::keyTable() const
{
    static const KeyTable table(&ZKCell::keyTable(),
        {key(ZKMinValueBinding, &LVHUDSliderCell::minValue, &LVHUDSliderCell::setMinValue),
            key(ZKMaxValueBinding, &LVHUDSliderCell::maxValue, &LVHUDSliderCell::setMaxValue)});
    return table;
}

std::vector<std::string> LVHUDSliderCell::exposedBindings() const
{
    return withLimitBindings(ZKCell::exposedBindings());
}

void LVHUDSliderCell::store(double value, double minimum, double maximum)
{
    // Taken before the members change, so that it tells where the knob was drawn.
    const double oldFraction = fractionOf(_value);
    _minValue = minimum;
    _maxValue = maximum;
    // A value of 12 between 0 and 10 becomes 10. fmin passes over a NaN, so that becomes the
    // maximum. The minimum is applied last and wins if the limits are crossed.
    _value = std::fmax(minimum, std::fmin(value, maximum));
    auto* control = dynamic_cast<ZKControl*>(controlView());
    // A redraw is needed only if the knob moves: going from 5 in 0 to 10 to 10 in 0 to 20 leaves
    // it halfway.
    if (control && fractionOf(_value) != oldFraction)
        LVHUD_setNeedsDisplayInRect(*control, control->frameForCell(*this).insetBy(-knobOverhang, -knobOverhang));
}

void LVHUDSliderCell::setContinuous(bool isContinuous)
{
    // A continuous slider sends its action on the press and each drag, any other on the release;
    // each call clears what the other mode had set.
    setSendsActionOn(eventMask(ZKEventType::LeftMouseDown, ZKEventType::LeftMouseDragged), isContinuous);
    setSendsActionOn(eventMask(ZKEventType::LeftMouseUp), !isContinuous);
}

// A range of 0 to 110 gives steps of 10. The step stays positive if the limits are crossed.
double LVHUDSliderCell::keyStep() const { return std::abs(_maxValue - _minValue) / keyStepsInRange; }

void LVHUDSliderCell::moveTo(double value)
{
    if (!isEnabled())
        return;
    // Keeps the cell alive until the end, since the action may drop its last other owner.
    const auto self = shared(this);
    // Stored before the action is sent, so that whoever receives it reads the new value.
    setDoubleValue(validateUserValue(value));
    sendAction();
}

Dictionary LVHUDSliderCell::widgetOptions(double value, const ZKView* view) const
{
    // Being disabled takes precedence over being pressed. The value is a parameter so that
    // knobRectAtValue can measure the knob at values other than the current one.
    const std::string_view enabledState = isTrackingMouse() ? LVUIStatePressed : LVUIStateActive;
    return {{LVUIWidgetKey, LVUIWidgetSlider}, {LVUISizeKey, LVUISizeOf(*this)},
        {LVUIStateKey, isEnabled() ? enabledState : LVUIStateDisabled}, {LVUIValueKey, fractionOf(value)},
        {LVUIIsFlippedKey, view && view->isFlipped()}, {LVUIWidgetSliderDrawOutlineKey, isBordered()},
        {LVUIWidgetSliderHighlightedRangesKey, highlightedRanges()}, {LVUIIsFocusedKey, showsFocusRing()}};
}

DWRect LVHUDSliderCell::mouseTrackingRectWithFrame(const DWRect& frame, const ZKView* view) const
{
    return GetLVUIMeasurement(widgetOptions(_value, view), LVUIMeasurementTrackBoundsKey, frame);
}

DWRect LVHUDSliderCell::knobRectAtValue(double value, const DWRect& frame, const ZKView* view) const
{
    return GetLVUIMeasurement(widgetOptions(value, view), LVUIMeasurementThumbBoundsKey, frame);
}

double LVHUDSliderCell::valueAtPoint(DWPoint point, const DWRect& frame, const ZKView* view) const
{
    const DWRect track = mouseTrackingRectWithFrame(frame, view);
    // With a track from 10 that is 200 wide and limits of 0 and 100, x 60 gives 25. The result
    // isn't held to the range: x 0 gives -5.
    return _minValue + (_maxValue - _minValue) * ((point.x - track.minX()) / track.width());
}

DWPoint LVHUDSliderCell::pointAtValue(double value, const DWRect& frame, const ZKView* view) const
{
    const DWRect track = mouseTrackingRectWithFrame(frame, view);
    // The inverse of valueAtPoint: in the same example 25 goes back to x 60.
    return {track.minX() + fractionOf(value) * track.width(), track.midY()};
}

DWSize LVHUDSliderCell::cellSizeForBounds(const DWRect& bounds) const
{
    return GetLVUIMeasurement(widgetOptions(_value, nullptr), LVUIMeasurementBoundsKey, bounds).size;
}

void LVHUDSliderCell::drawInteriorWithFrame(const DWRect& frame, ZKView* view)
{
    LVUIDraw(currentGraphicsPort(), widgetOptions(_value, view), frame);
}

bool LVHUDSliderCell::trackMouse(const ZKEvent& event, const DWRect& frame, ZKView& view, bool untilMouseUp)
{
    _trackingFrame = frame;
    // Clears the frame when tracking ends, so that later calls fall back to the view's bounds.
    const Subscription tracking([this] { _trackingFrame.reset(); });
    return ZKCell::trackMouse(event, frame, view, untilMouseUp);
}

void LVHUDSliderCell::moveKnobTo(DWPoint point, const ZKView& view)
{
    const DWRect frame = _trackingFrame.value_or(view.bounds());
    setDoubleValue(validateUserValue(valueAtPoint(point - _grabOffset, frame, &view)));
}

bool LVHUDSliderCell::startTrackingAt(DWPoint point, ZKView& view)
{
    const DWRect frame = _trackingFrame.value_or(view.bounds());
    const bool isOnKnob = ZKMouseInRect(point, knobRectAtValue(_value, frame, &view), view.isFlipped());
    // A knob centred at 60 and grabbed at 63 gives 3, so a drag to 83 centres it at 80 instead of
    // making it jump. Off the knob the offset is zeroed, or that of an earlier drag would still
    // apply.
    _grabOffset = isOnKnob ? point - pointAtValue(_value, frame, &view) : DWPoint();
    // A press beside the knob brings it to the pointer at once if the slider is continuous.
    // Tracking starts in either case.
    return isOnKnob || continueTracking(point, point, view);
}

bool LVHUDSliderCell::continueTracking(DWPoint, DWPoint point, ZKView& view)
{
    if (isContinuous())
        moveKnobTo(point, view);
    return true;
}

// Unlike continueTracking, this moves the knob in both modes; without continuous sending it is
// what makes a drag take effect.
void LVHUDSliderCell::stopTracking(DWPoint, DWPoint point, ZKView& view, bool) { moveKnobTo(point, view); }

Dictionary LVHUDSliderCell::accessibilityValues() const
{
    return {{ZKAccessibilityValueAttribute, _value}, {ZKAccessibilityMinValueAttribute, _minValue},
        {ZKAccessibilityMaxValueAttribute, _maxValue}, {ZKAccessibilityRoleAttribute, ZKAccessibilitySliderRole},
        {ZKAccessibilityOrientationAttribute, ZKAccessibilityHorizontalOrientationValue}};
}

std::vector<std::string_view> LVHUDSliderCell::accessibilityAttributeNames() const
{
    auto names = ZKCell::accessibilityAttributeNames();
    names.insert(names.end(),
        {ZKAccessibilityOrientationAttribute, ZKAccessibilityValueAttribute, ZKAccessibilityMinValueAttribute,
            ZKAccessibilityMaxValueAttribute});
    return names;
}

Value LVHUDSliderCell::accessibilityAttributeValue(std::string_view attribute) const
{
    const Value own = accessibilityValues()[attribute];
    // Attributes that the slider has no value for are left to the base.
    return own.isNil() ? ZKCell::accessibilityAttributeValue(attribute) : own;
}

bool LVHUDSliderCell::accessibilityIsAttributeSettable(std::string_view attribute) const
{
    return attribute == ZKAccessibilityValueAttribute && isEnabled();
}

void LVHUDSliderCell::accessibilitySetValue(const Value& value, std::string_view attribute)
{
    if (attribute == ZKAccessibilityValueAttribute)
        setObjectValue(value);
}

std::vector<std::string_view> LVHUDSliderCell::accessibilityActionNames() const
{
    return {ZKAccessibilityIncrementAction, ZKAccessibilityDecrementAction};
}

void LVHUDSliderCell::accessibilityPerformAction(std::string_view action)
{
    // The same moves as the keyboard's up and down actions.
    if (action == ZKAccessibilityIncrementAction)
        moveUp();
    else if (action == ZKAccessibilityDecrementAction)
        moveDown();
}

void LVHUDSliderCell::copyStateFrom(const ZKCell& other)
{
    ZKCell::copyStateFrom(other);
    // The cast is unchecked, so the other cell must be an LVHUDSliderCell.
    const auto& original = static_cast<const LVHUDSliderCell&>(other);
    // Stores all three together, so the value is clamped to the copied limits and not to the old
    // ones.
    store(original._value, original._minValue, original._maxValue);
}

void LVHUDSliderCell::encodeWithCoder(ZKCoder& coder) const
{
    ZKCell::encodeWithCoder(coder);
    coder.setVersionForClassName("LVHUDSliderCell", 1);
    coder.encode(_minValue, archivedMinimumKey);
    coder.encode(_maxValue, archivedMaximumKey);
    coder.encode(_value, archivedValueKey);
}

bool LVHUDSliderCell::decodeWithCoder(ZKDecoder& coder)
{
    if (!ZKCell::decodeWithCoder(coder))
        return false;
    // The limits come before the value, which is clamped to them: with the maximum still at its
    // initial 0, a stored 40 would end up as 0.
    setMinValue(coder.decode(archivedMinimumKey).doubleValue());
    setMaxValue(coder.decode(archivedMaximumKey).doubleValue());
    setDoubleValue(coder.decode(archivedValueKey).doubleValue());
    return true;
}

std::shared_ptr<ZKCell> LVHUDSliderCell::copy() const { return copyAs<LVHUDSliderCell>(); }

std::shared_ptr<LVHUDSliderCell> LVHUDSliderCell::initWithCoder(ZKDecoder& coder)
{
    return decodeNew<LVHUDSliderCell>(coder);
}

} // namespace lumavex

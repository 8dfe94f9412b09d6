/*
 * Adapts a numeric slider cell to movie times: times and ranges are turned into seconds on the way
 * in, held in the inherited value and limits, and turned back on the way out. The time range has
 * no storage of its own, so a change to the limits changes it too. A time that the user proposes
 * goes through validateUserValue, where a delegate, or else an object bound to the value, may
 * replace it. Highlighted ranges stay boxed as they were given and become fractions of the track
 * when they are asked for.
 */
#include <lumavex/hud/LVHUDTimelineCell.h>

#include <lumavex/hud/CellSupport.h>
#include <lumavex/platform/base/KeyTable.h>

#include <cmath>

namespace lumavex {
namespace {

constexpr std::string_view archivedRangesKey = "LVHUDTimelineCellHighlightedTimeRangesKey";
constexpr std::string_view archivedDelegateKey = "LVHUDTimelineCellDelegateKey";

/// The start and the duration of a boxed range; NaNs for anything else.
std::pair<double, double> secondsOfRange(const Value& value)
{
    if (const auto range = value.as<TLTimeRange>())
        return {range->start.seconds(), range->duration.seconds()};
    const auto range = value.to<LVTimeRange>();
    return {secondsOfLVTime(range.time), secondsOfLVTime(range.duration)};
}

// A null bindable gives null, so validator() can pass the control view without testing it first.
std::shared_ptr<ZKObject> objectBoundToValueOf(const ZKBindable* bindable)
{
    return bindable ? bindable->infoForBinding(ZKValueBinding)[ZKObservedObjectKey].objectValue() : nullptr;
}

} // namespace

const KeyTable& LVHUDTimelineCell::keyTable() const
{
    using Cell = LVHUDTimelineCell;
    static const KeyTable table(&LVHUDSliderCell::keyTable(),
        {key(LVHUDTimeRangeBinding, &Cell::timeRange, &Cell::setTimeRange),
            key(LVHUDHighlightedTimeRangesBinding, &Cell::highlightedTimeRanges, &Cell::setHighlightedTimeRanges)});
    return table;
}

std::vector<std::string> LVHUDTimelineCell::withTimelineBindings(
    std::vector<std::string> bindings, const ZKBindable& bindable)
{
    auto isBound = [&](std::string_view binding) { return !bindable.infoForBinding(binding).empty(); };
    bindings.emplace_back(LVHUDHighlightedTimeRangesBinding);
    // The time range is tested first, so it wins if a limit is bound as well. With a limit alone
    // bound, the function returns before it adds the time range. With none of them bound, all
    // three are offered.
    if (isBound(LVHUDTimeRangeBinding))
        std::erase_if(
            bindings, [](const auto& name) { return name == ZKMinValueBinding || name == ZKMaxValueBinding; });
    else if (isBound(ZKMinValueBinding) || isBound(ZKMaxValueBinding))
        return bindings;
    bindings.emplace_back(LVHUDTimeRangeBinding);
    return bindings;
}

std::vector<std::string> LVHUDTimelineCell::exposedBindings() const
{
    return withTimelineBindings(LVHUDSliderCell::exposedBindings(), *this);
}

Value LVHUDTimelineCell::defaultPlaceholderForMarker(const Value&, std::string_view binding) const
{
    // The slider isn't asked for the other bindings; they get an empty value.
    return binding == LVHUDTimeRangeBinding ? Value(LVTimeRange {LVIndefiniteTime, LVIndefiniteTime}) : Value();
}

LVTimeRange LVHUDTimelineCell::timeRange() const
{
    // Limits of 10 and 25 give a range that starts at 10 and lasts 15 seconds.
    return LVMakeTimeRange(LVMakeTimeWithTimeInterval(minValue()), LVMakeTimeWithTimeInterval(maxValue() - minValue()));
}

void LVHUDTimelineCell::setTimeRange(LVTimeRange range)
{
    // The range is boxed here so that secondsOfRange can serve this method too. A start of 10 and
    // a duration of 15 set the limits to 10 and 25.
    const auto [start, duration] = secondsOfRange(range);
    setMinValue(start);
    setMaxValue(start + duration);
    // The highlighted ranges move even when the knob doesn't.
    updateInControl();
}

void LVHUDTimelineCell::setObjectValue(const Value& value)
{
    // Nil takes the path of an LVTime, so the slider receives the seconds of a converted time and
    // not nil itself. Other values, such as plain seconds, are passed on unchanged.
    if (const auto time = value.as<TLTime>())
        LVHUDSliderCell::setObjectValue(time->seconds());
    else if (value.isNil() || value.as<LVTime>())
        LVHUDSliderCell::setObjectValue(secondsOfLVTime(value.to<LVTime>()));
    else
        LVHUDSliderCell::setObjectValue(value);
}

LVTime LVHUDTimelineCell::timeAtPoint(DWPoint point, const DWRect& frame, const ZKView* view) const
{
    return LVMakeTimeWithTimeInterval(valueAtPoint(point, frame, view));
}

DWPoint LVHUDTimelineCell::pointAtTime(LVTime time, const DWRect& frame, const ZKView* view) const
{
    return pointAtValue(secondsOfLVTime(time), frame, view);
}

std::shared_ptr<LVHUDTimelineCellDelegate> LVHUDTimelineCell::validator() const
{
    // A delegate that has expired or is of another class counts as none here, and the search goes
    // on to the bound objects.
    if (auto own = std::dynamic_pointer_cast<LVHUDTimelineCellDelegate>(delegate()))
        return own;
    const auto bound = objectBoundToValueOf(this);
    // The control's binding is looked up only if the cell's own has no object. An object that is
    // bound to the cell but isn't a delegate ends the search with null.
    return std::dynamic_pointer_cast<LVHUDTimelineCellDelegate>(bound ? bound : objectBoundToValueOf(controlView()));
}

LVTime LVHUDTimelineCell::validatedTime(LVTime time)
{
    const auto judge = validator();
    return judge ? judge->timelineCell(*this, time) : time;
}

double LVHUDTimelineCell::validateUserValue(double seconds)
{
    // With nobody to judge them, the seconds are returned as they came, without a trip through
    // LVTime and back.
    return validator() ? secondsOfLVTime(validatedTime(LVMakeTimeWithTimeInterval(seconds))) : seconds;
}

Value LVHUDTimelineCell::highlightedRanges() const
{
    // The result is a flat list of pairs, a start and a length, each as a fraction of the track; 0
    // and 1 cover all of it. An array that is set but empty gives no pairs at all, unlike one that
    // isn't set.
    if (!_highlightedTimeRanges)
        return Array {0, 1};
    Array fractions;
    for (const Value& range : *_highlightedTimeRanges) {
        // A range of 20 seconds between limits of 10 and 110 gets the length 0.2. An element whose
        // start or duration isn't finite is skipped whole, so that starts and lengths stay paired.
        if (const auto [start, duration] = secondsOfRange(range); std::isfinite(start) && std::isfinite(duration))
            fractions.insert(fractions.end(), {fractionOf(start), duration / (maxValue() - minValue())});
    }
    return fractions;
}

void LVHUDTimelineCell::copyStateFrom(const ZKCell& other)
{
    LVHUDSliderCell::copyStateFrom(other);
    // The cast is unchecked, so `other` has to be a timeline cell.
    const auto& original = static_cast<const LVHUDTimelineCell&>(other);
    _highlightedTimeRanges = original._highlightedTimeRanges;
    _delegate = original._delegate;
}

void LVHUDTimelineCell::encodeWithCoder(ZKCoder& coder) const
{
    LVHUDSliderCell::encodeWithCoder(coder);
    coder.setVersionForClassName("LVHUDTimelineCell", 1);
    coder.encode(_highlightedTimeRanges, archivedRangesKey);
    coder.encodeConditionalObject(delegate(), archivedDelegateKey);
}

bool LVHUDTimelineCell::decodeWithCoder(ZKDecoder& coder)
{
    if (!LVHUDSliderCell::decodeWithCoder(coder))
        return false;
    decodeField(coder, _highlightedTimeRanges, archivedRangesKey);
    // Anything else could be an object that owns this cell.
    if (_highlightedTimeRanges)
        std::erase_if(*_highlightedTimeRanges, [](const Value& range) { return range.kind() != Value::Kind::Record; });
    // Only a weak reference is stored, so the decoded delegate lasts no longer than its other
    // owners keep it.
    setDelegate(coder.decode(archivedDelegateKey).objectValue());
    return true;
}

std::shared_ptr<ZKCell> LVHUDTimelineCell::copy() const { return copyAs<LVHUDTimelineCell>(); }

std::shared_ptr<LVHUDTimelineCell> LVHUDTimelineCell::initWithCoder(ZKDecoder& coder)
{
    return decodeNew<LVHUDTimelineCell>(coder);
}

} // namespace lumavex

/*
 * Builds, combines, prints and archives spans of time held as a start and a duration. Work that
 * needs the end derives it with LVTimeRangeEnd, and union and intersection turn a start and an end
 * back into a span through `between`. Both of these, and the containment test, deal with
 * indefinite ranges before they compare bounds. Ranges read from text go through LVMakeTimeRange
 * and its choice of a common scale, while decoded ones are put together from their two stored
 * times directly.
 */
#include <lumavex/core/LVTimeRange.h>

#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/base/ZKCoder.h>

#include <algorithm>
#include <numeric>
#include <ostream>

namespace lumavex {
namespace {

bool isBefore(LVTime a, LVTime b) { return LVTimeCompare(a, b) < 0; }
/// An indefinite start makes the end indefinite too.
bool isIndefinite(LVTimeRange range) { return LVTimeIsIndefinite(LVTimeRangeEnd(range)); }
LVTimeRange between(LVTime start, LVTime end) { return LVMakeTimeRange(start, LVTimeDecrement(end, start)); }

std::int64_t commonScale(std::int64_t a, std::int64_t b)
{
    constexpr std::int64_t microseconds = 1'000'000;
    auto isUsable = [](std::int64_t scale) { return scale >= 0 && scale <= INT32_MAX; };
    // The range checks on `a` and `b` come first, so std::lcm works on values below 2^31 and its
    // result can't overflow 64 bits. Scales 24 and 30 give 120; 1,000,000,000 and 44,100 would
    // need 441,000,000,000, so they fall back to microseconds.
    return isUsable(a) && isUsable(b) && isUsable(std::lcm(a, b)) ? std::lcm(a, b) : microseconds;
}

} // namespace

LVTimeRange LVMakeTimeRange(LVTime time, LVTime duration)
{
    if (LVTimeIsIndefinite(time) || LVTimeIsIndefinite(duration) || time.timeScale == duration.timeScale)
        return {time, duration};
    // A time of all zeros stands for zero, which every scale holds.
    std::int64_t scale = commonScale(time.timeScale ? time.timeScale : 1, duration.timeScale ? duration.timeScale : 1);
    return {LVMakeTimeScaled(time, scale), LVMakeTimeScaled(duration, scale)};
}

LVTime LVTimeRangeEnd(LVTimeRange range) { return LVTimeIncrement(range.time, range.duration); }
bool LVTimeRangeIs32Bit(LVTimeRange range) { return LVTimeIs32Bit(LVTimeRangeEnd(range)); }

bool LVTimeInTimeRange(LVTime time, LVTimeRange range)
{
    // A range with no duration contains nothing, not even its own start, because the end it is
    // tested against equals that start.
    return !isIndefinite(range) && !isBefore(time, range.time) && isBefore(time, LVTimeRangeEnd(range));
}

bool LVEqualTimeRanges(LVTimeRange a, LVTimeRange b)
{
    return LVTimeCompare(a.time, b.time) == 0 && LVTimeCompare(a.duration, b.duration) == 0;
}

LVTimeRange LVUnionTimeRange(LVTimeRange a, LVTimeRange b)
{
    if (isIndefinite(a) || isIndefinite(b))
        return LVIndefiniteTimeRange;
    return between(std::min(a.time, b.time, isBefore), std::max(LVTimeRangeEnd(a), LVTimeRangeEnd(b), isBefore));
}

LVTimeRange LVIntersectionTimeRange(LVTimeRange a, LVTimeRange b)
{
    if (isIndefinite(a) || isIndefinite(b))
        return LVIndefiniteTimeRange;
    LVTime start = std::max(a.time, b.time, isBefore);
    LVTime end = std::min(LVTimeRangeEnd(a), LVTimeRangeEnd(b), isBefore);
    // Ranges that merely touch aren't apart: 0 to 2 s and 2 to 5 s give a start of 2 s and a zero
    // duration, by way of `between`.
    return isBefore(end, start) ? LVTimeRange {LVIndefiniteTime, LVZeroTime} : between(start, end);
}

std::string LVStringFromTimeRange(LVTimeRange range)
{
    return formatString("%@~%@", LVStringFromTime(range.time), LVStringFromTime(range.duration));
}

LVTimeRange LVTimeRangeFromString(std::string_view text)
{
    // With nothing but separators left, the search returns npos, and std::min turns that into the
    // whole length, so the text becomes empty.
    auto skipSeparators = [&text] { text.remove_prefix(std::min(text.find_first_not_of('~'), text.size())); };
    skipSeparators();
    auto start = text.substr(0, text.find('~'));
    text.remove_prefix(start.size());
    skipSeparators();
    // The duration is all that remains, later separators included: "1~~2" splits into "1" and "2",
    // but "1~2~3" into "1" and "2~3".
    return LVMakeTimeRange(LVTimeFromString(start), LVTimeFromString(text));
}

LVTimeRange LVTimeRangeValue(const Value& value)
{
    return value.isNil() ? LVTimeRange {} : value.as<LVTimeRange>().value_or(LVIndefiniteTimeRange);
}

void encodeLVTimeRange(ZKCoder& coder, LVTimeRange range, std::string_view key)
{
    encodeLVTime(coder, range.time, std::string(key) + ".time");
    encodeLVTime(coder, range.duration, std::string(key) + ".duration");
    coder.encode(true, key);
}

LVTimeRange decodeLVTimeRangeForKey(ZKDecoder& coder, std::string_view key)
{
    // Braces evaluate their items from left to right, so the start is read before the duration, in
    // the order in which encodeLVTimeRange wrote them.
    LVTimeRange range {decodeLVTimeForKey(coder, std::string(key) + ".time"),
        decodeLVTimeForKey(coder, std::string(key) + ".duration")};
    std::ignore = coder.decode(key); // Keeps a sequential archive in step.
    return range;
}

std::ostream& operator<<(std::ostream& stream, const LVTimeRange& range)
{
    return stream << range.time << " for " << range.duration;
}

} // namespace lumavex

/*
 * Converts times between value-and-scale form and seconds, engine records, text, TLTime, boxed
 * values and archives. Comparing, adding, subtracting and rescaling are left to TLTime: the
 * operands go out through LVTimeToOxilTime, and results that are times come back through
 * LVTimeFromOxilTime, which makes anything not plainly numeric indefinite. Failure shows in the
 * result, as false, nothing, NaN, or a zero or indefinite time, so callers have to look at it.
 */
#include <lumavex/core/LVTime.h>

#include <lumavex/core/TimeOfDay.h>
#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/base/ZKCoder.h>
#include <lumavex/platform/base/ZKObject.h>

#include <array>
#include <cmath>
#include <ostream>

namespace lumavex {
namespace {

constexpr std::int32_t microseconds = 1'000'000;

// Encoding and decoding both walk this table. Changing a suffix would lose the field in stored
// archives, and changing the order would put sequential ones out of step.
constexpr std::pair<std::string_view, std::int64_t LVTime::*> archivedFields[]
    = {{".timeValue", &LVTime::timeValue}, {".timeScale", &LVTime::timeScale}, {".flags", &LVTime::flags}};

/// The six numbers of a time's text; nothing when it has fewer.
std::optional<std::array<double, 6>> scanFields(std::string_view text)
{
    constexpr std::string_view terminators[] = {":", ":", ":", ".", "/", ""};
    std::array<double, 6> fields {};
    for (std::size_t index = 0; index < fields.size(); ++index) {
        text.remove_prefix(std::min(text.find_first_not_of(":./"), text.size()));
        // Each field runs up to its own terminator; the last has none and takes the rest.
        // "0:00:00:01.05/600" gives 0, 0, 0, 1, 5 and 600. Without the ".", the seconds would
        // swallow "01/600", and the next field would be empty and end the scan.
        auto field = text.substr(0, text.find_first_of(terminators[index]));
        if (field.empty())
            return std::nullopt;
        fields[index] = Value(field).intValue();
        text.remove_prefix(field.size());
    }
    return fields;
}

} // namespace

LVTime LVMakeTimeWithTimeInterval(double seconds)
{
    constexpr std::pair<double, std::int32_t> scalesByLimit[]
        = {{0x1p44, microseconds}, {0x1p47, 90000}, {0x1p54, 600}, {0x1p63, 1}};
    for (auto [limit, scale] : scalesByLimit) {
        if (std::abs(seconds) < limit)
            return LVTimeFromOxilTime(TLTimeMakeWithSeconds(seconds, scale));
    }
    // NaN and the infinities end here, since they compare as less than none of the limits.
    return LVIndefiniteTime;
}

LVTime LVMakeTimeWithTimeRecord(TimeRecord record)
{
    if (record.value != 0 && record.scale == 0)
        return LVIndefiniteTime;
    // Value and scale are kept and only the flag is added, so such a time isn't equal to
    // LVIndefiniteTime by ==; ask LVTimeIsIndefinite instead.
    bool isForever = record.value == INT32_MAX || record.value == INT64_MAX;
    return {record.value, record.scale != 0 ? record.scale : microseconds, isForever ? kLVTimeIsIndefinite : 0};
}

LVTime LVMakeTimeScaled(LVTime time, std::int64_t scale)
{
    return LVTimeFromOxilTime(
        TLTimeConvertScale(LVTimeToOxilTime(time), std::int32_t(scale), TLTimeRounding::Reversible));
}

// Only the value is tested, not the scale.
bool LVTimeIs32Bit(LVTime time) { return !LVTimeIsIndefinite(time) && std::in_range<std::int32_t>(time.timeValue); }

bool LVGetTimeInterval(double* seconds, LVTime time)
{
    if (!seconds || time.timeScale == 0)
        return false;
    *seconds = double(time.timeValue) / double(time.timeScale);
    // The seconds have been written even when this is false: LVIndefiniteTime stores 0. The result
    // must be checked before the number is used.
    return !LVTimeIsIndefinite(time);
}

bool LVGetTimeRecord(TimeRecord* record, LVTime time)
{
    // A scale of 0 is accepted for a value of 0 alone, which becomes 0/1000000.
    if (!record || (time.timeScale == 0 && time.timeValue != 0))
        return false;
    *record = {time.timeValue, time.timeScale != 0 ? std::int32_t(time.timeScale) : microseconds};
    return !LVTimeIsIndefinite(time);
}

long LVTimeCompare(LVTime a, LVTime b)
{
    auto order = LVTimeToOxilTime(a) <=> LVTimeToOxilTime(b);
    return (order > 0) - (order < 0);
}

LVTime LVTimeIncrement(LVTime time, LVTime increment)
{
    return LVTimeFromOxilTime(LVTimeToOxilTime(time) + LVTimeToOxilTime(increment));
}

LVTime LVTimeDecrement(LVTime time, LVTime decrement)
{
    return LVTimeFromOxilTime(LVTimeToOxilTime(time) - LVTimeToOxilTime(decrement));
}

std::optional<std::string> LVStringFromTime(LVTime time)
{
    if (LVTimeIsIndefinite(time) || time.timeScale == 0)
        return std::nullopt;
    TimeOfDay parts(time);
    return formatString("%@%lld:%02lld:%02lld:%02lld.%02lld/%ld", time.timeValue < 0 ? "-" : "", parts.days,
        parts.hours, parts.minutes, parts.seconds, parts.ticks, time.timeScale);
}

LVTime LVTimeFromString(std::string_view text)
{
    auto fields = scanFields(text);
    if (!fields)
        return LVZeroTime;
    auto [days, hours, minutes, seconds, ticks, scale] = *fields;
    double magnitude = (std::abs(days) * 86400 + hours * 3600 + minutes * 60 + seconds) * scale + ticks;
    // A double of 2^63 or more doesn't fit the integer it is cast to below.
    if (std::abs(magnitude) >= 0x1p63)
        return LVZeroTime;
    // The sign is read from the text, because "-0" days scans as plain 0. "-0:00:00:01.05/600" has
    // the magnitude 1 * 600 + 5 = 605 and gives -605/600.
    bool isNegated = text.starts_with('-') && magnitude > 0;
    return LVMakeTime(std::int64_t(isNegated ? -magnitude : magnitude), std::int64_t(scale));
}

TLTime LVTimeToOxilTime(LVTime time)
{
    if (LVTimeIsIndefinite(time))
        return kTLTimeInvalid;
    // A default-constructed LVTime has a scale of 0 and counts as zero here.
    if (time.timeValue == 0 && time.timeScale == 0)
        return kTLTimeZero;
    return TLTimeMake(time.timeValue, std::int32_t(time.timeScale));
}

LVTime LVTimeFromOxilTime(TLTime time)
{
    constexpr std::uint32_t kindFlags
        = kTLTimeFlags_Valid | kTLTimeFlags_PositiveInfinity | kTLTimeFlags_NegativeInfinity | kTLTimeFlags_Indefinite;
    // The valid flag must be set and the infinite and indefinite ones clear. Flags outside the
    // mask don't matter.
    return (time.flags & kindFlags) == kTLTimeFlags_Valid ? LVMakeTime(time.value, time.timescale) : LVIndefiniteTime;
}

LVTime LVTimeValue(const Value& value)
{
    if (value.isNil())
        return {};
    if (value.isNumber())
        return LVMakeTimeWithTimeInterval(value.doubleValue());
    // A value that holds no object, or one of another kind, gives null here and goes on to the
    // unboxing below.
    if (const auto* holder = dynamic_cast<const LVTimeHolder*>(value.objectValue().get()))
        return holder->heldTime();
    return value.as<LVTime>().value_or(LVIndefiniteTime);
}

Value numberWithLVTime(LVTime time)
{
    double seconds = 0;
    return LVGetTimeInterval(&seconds, time) ? seconds : std::nan("");
}

void encodeLVTime(ZKCoder& coder, LVTime time, std::string_view key)
{
    for (auto [suffix, field] : archivedFields)
        coder.encode(time.*field, std::string(key).append(suffix));
    // Written last under the bare key, where decodeLVTimeForKey reads it back after the three
    // fields.
    coder.encode(true, key);
}

LVTime decodeLVTimeForKey(ZKDecoder& coder, std::string_view key)
{
    LVTime time;
    for (auto [suffix, field] : archivedFields)
        time.*field = coder.decode(std::string(key).append(suffix)).integerValue();
    std::ignore = coder.decode(key); // Keeps a sequential archive in step.
    return time;
}

std::ostream& operator<<(std::ostream& stream, const LVTime& time)
{
    return stream << time.timeValue << '/' << time.timeScale << (LVTimeIsIndefinite(time) ? " (indefinite)" : "");
}

} // namespace lumavex

#pragma once

#include <lumavex/core/LVTime.h>

namespace lumavex {

/// A span of a movie. Its start belongs to it and its end doesn't. A Value boxes it as it is.
struct LVTimeRange {
    static constexpr std::string_view recordName = "LVTimeRange";
    LVTime time;
    LVTime duration;

    /// Field by field. `LVEqualTimeRanges` compares the spans.
    bool operator==(const LVTimeRange&) const = default;
};

inline constexpr LVTimeRange LVIndefiniteTimeRange {LVIndefiniteTime, LVIndefiniteTime};

/// Two definite times are brought to their least common scale, or to microseconds if that is too fine.
[[nodiscard]] LVTimeRange LVMakeTimeRange(LVTime time, LVTime duration);
[[nodiscard]] LVTime LVTimeRangeEnd(LVTimeRange range);
/// Whether its end fits 32 bits.
[[nodiscard]] bool LVTimeRangeIs32Bit(LVTimeRange range);

/// False when anything is indefinite.
[[nodiscard]] bool LVTimeInTimeRange(LVTime time, LVTimeRange range);
[[nodiscard]] bool LVEqualTimeRanges(LVTimeRange a, LVTimeRange b);
/// Includes the gap between the two. Indefinite when either is.
[[nodiscard]] LVTimeRange LVUnionTimeRange(LVTimeRange a, LVTimeRange b);
/// Indefinite when either is. Ranges that lie apart give an indefinite start and no duration.
[[nodiscard]] LVTimeRange LVIntersectionTimeRange(LVTimeRange a, LVTimeRange b);

/// "start~duration", each as `LVStringFromTime` writes it.
[[nodiscard]] std::string LVStringFromTimeRange(LVTimeRange range);
[[nodiscard]] LVTimeRange LVTimeRangeFromString(std::string_view text);

/// A boxed range; anything else is indefinite. Nil gives a range of all zeros.
[[nodiscard]] LVTimeRange LVTimeRangeValue(const Value& value);

void encodeLVTimeRange(ZKCoder& coder, LVTimeRange range, std::string_view key);
[[nodiscard]] LVTimeRange decodeLVTimeRangeForKey(ZKDecoder& coder, std::string_view key);

std::ostream& operator<<(std::ostream& stream, const LVTimeRange& range);

} // namespace lumavex

#pragma once

#include <compare>
#include <cstdint>
#include <iosfwd>
#include <string_view>
#include <vector>

namespace lumavex {

enum TLTimeFlags : std::uint32_t {
    kTLTimeFlags_Valid = 1,
    kTLTimeFlags_HasBeenRounded = 2,
    kTLTimeFlags_PositiveInfinity = 4,
    kTLTimeFlags_NegativeInfinity = 8,
    kTLTimeFlags_Indefinite = 16,
};

enum class TLTimeRounding {
    HalfAwayFromZero = 1,
    TowardZero = 2,
    AwayFromZero = 3,
    /// Toward zero into a coarser scale and away from it into a finer one, so that a time survives
    /// the trip to a finer scale and back. A negative time never becomes zero.
    Reversible = 4,
    Up = 5,
    Down = 6,
};

/// A rational time: `value / timescale` seconds. The default is invalid.
///
/// Comparison is exact, and orders −∞ < numbers < indefinite < +∞ < invalid. Sums are exact in the
/// least common scale; when that needs more than 31 bits they are rounded to nanoseconds and marked
/// so, and what no scale can hold becomes infinite.
struct TLTime {
    static constexpr std::string_view recordName = "TLTime";
    std::int64_t value = 0;
    std::int32_t timescale = 0;
    std::uint32_t flags = 0;
    std::int64_t epoch = 0;

    [[nodiscard]] constexpr bool isValid() const { return flags & kTLTimeFlags_Valid; }
    /// Valid, finite and definite.
    [[nodiscard]] constexpr bool isNumeric() const
    {
        return (flags & ~kTLTimeFlags_HasBeenRounded) == kTLTimeFlags_Valid && timescale > 0;
    }
    [[nodiscard]] constexpr bool isIndefinite() const { return isValid() && (flags & kTLTimeFlags_Indefinite); }
    [[nodiscard]] constexpr bool isPositiveInfinity() const
    {
        return isValid() && (flags & kTLTimeFlags_PositiveInfinity);
    }
    [[nodiscard]] constexpr bool isNegativeInfinity() const
    {
        return isValid() && (flags & kTLTimeFlags_NegativeInfinity);
    }

    /// NaN for an invalid or indefinite time.
    [[nodiscard]] double seconds() const;
    /// The time as a count of `1 / scale` seconds. Infinities and overflow saturate; other times
    /// that aren't numeric give 0.
    [[nodiscard]] std::int64_t ticks(
        std::int32_t scale, TLTimeRounding rounding = TLTimeRounding::HalfAwayFromZero) const;

    std::weak_ordering operator<=>(const TLTime& other) const;
    bool operator==(const TLTime& other) const { return (*this <=> other) == 0; }
    TLTime operator-() const;
    TLTime operator+(const TLTime& other) const;
    TLTime operator-(const TLTime& other) const { return *this + -other; }
    TLTime& operator+=(const TLTime& other) { return *this = *this + other; }
    TLTime& operator-=(const TLTime& other) { return *this = *this - other; }
};

inline constexpr TLTime kTLTimeInvalid {};
inline constexpr TLTime kTLTimeZero {0, 1, kTLTimeFlags_Valid};
inline constexpr TLTime kTLTimeIndefinite {0, 0, kTLTimeFlags_Valid | kTLTimeFlags_Indefinite};
inline constexpr TLTime kTLTimePositiveInfinity {0, 0, kTLTimeFlags_Valid | kTLTimeFlags_PositiveInfinity};
inline constexpr TLTime kTLTimeNegativeInfinity {0, 0, kTLTimeFlags_Valid | kTLTimeFlags_NegativeInfinity};

/// Invalid unless the scale is positive.
[[nodiscard]] constexpr TLTime TLTimeMake(std::int64_t value, std::int32_t timescale)
{
    return timescale > 0 ? TLTime {value, timescale, kTLTimeFlags_Valid} : kTLTimeInvalid;
}
/// Rounds to the nearest tick, in a coarser scale if the value wouldn't fit. NaN is invalid.
[[nodiscard]] TLTime TLTimeMakeWithSeconds(double seconds, std::int32_t preferredTimescale);
[[nodiscard]] TLTime TLTimeConvertScale(
    TLTime time, std::int32_t timescale, TLTimeRounding rounding = TLTimeRounding::HalfAwayFromZero);
/// `time × multiplier ÷ divisor`: exact whenever some scale can hold the result.
[[nodiscard]] TLTime TLTimeMultiplyByRatio(TLTime time, std::int64_t multiplier, std::int64_t divisor = 1);
/// `time × to ÷ from`, likewise: where `time` falls when a span of length `from` is stretched to `to`.
[[nodiscard]] TLTime TLTimeRescale(TLTime time, TLTime from, TLTime to);
/// Rounded to nanoseconds, or to the time's own scale if that is finer.
[[nodiscard]] TLTime TLTimeMultiplyByFloat(TLTime time, double multiplier);

/// The half-open span from `start`.
struct TLTimeRange {
    static constexpr std::string_view recordName = "TLTimeRange";
    TLTime start;
    TLTime duration;

    [[nodiscard]] static TLTimeRange between(TLTime start, TLTime end) { return {start, end - start}; }

    [[nodiscard]] TLTime end() const { return start + duration; }
    [[nodiscard]] bool isValid() const { return start.isValid() && duration.isValid() && duration >= kTLTimeZero; }
    [[nodiscard]] bool isEmpty() const { return !isValid() || duration == kTLTimeZero; }
    [[nodiscard]] bool contains(TLTime time) const { return isValid() && start <= time && time < end(); }
    /// Empty, at the later start, when the two don't overlap.
    [[nodiscard]] TLTimeRange intersection(const TLTimeRange& other) const;

    bool operator==(const TLTimeRange&) const = default;
};

/// What `ranges` leave of the time from zero up to `end`, in order; empty ranges cover nothing.
[[nodiscard]] std::vector<TLTimeRange> uncoveredSpans(std::vector<TLTimeRange> ranges, TLTime end);

std::ostream& operator<<(std::ostream& stream, const TLTime& time);
std::ostream& operator<<(std::ostream& stream, const TLTimeRange& range);

} // namespace lumavex

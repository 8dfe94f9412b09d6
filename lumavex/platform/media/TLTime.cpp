/*
 * Does rational time arithmetic in 128-bit integers, so that a 64-bit value times a 31-bit scale
 * stays exact until a result has to be stored. Integer ratios, and sums that outgrow their common
 * scale, go through fromFraction, which looks for a scale that holds the result and falls back on
 * approximately, the floating-point route. Conversions to a given scale go through rescaled and
 * divide instead, where the rounding mode applies. Times that aren't numeric leave these paths
 * early, and rank gives them their order.
 */
#include <lumavex/platform/media/TLTime.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <ostream>
#include <utility>

namespace lumavex {
namespace {

// A value takes 64 bits and a scale 31, so their product needs at most 95, and the sum of two such
// products still fits easily.
__extension__ using Wide = __int128;

constexpr std::int32_t nanoseconds = 1'000'000'000;

Wide magnitude(Wide number) { return number < 0 ? -number : number; }
bool fits64(Wide number) { return number >= INT64_MIN && number <= INT64_MAX; }
TLTime infinity(bool isNegative) { return isNegative ? kTLTimeNegativeInfinity : kTLTimePositiveInfinity; }

// Remainders take the sign of the dividend, so the sign is dropped only at the end. The result is
// zero if both arguments are, and callers divide by it, so one of them must not be zero.
Wide greatestCommonDivisor(Wide a, Wide b)
{
    while (b != 0)
        a = std::exchange(b, a % b);
    return magnitude(a);
}

// Only adds the flag: passing false leaves an earlier mark in place, and infinities and other
// special times stay as they are.
TLTime marked(TLTime time, bool isRounded)
{
    if (isRounded && time.isNumeric())
        time.flags |= kTLTimeFlags_HasBeenRounded;
    return time;
}

bool isRounded(const TLTime& time) { return time.flags & kTLTimeFlags_HasBeenRounded; }

/// The denominator is positive.
Wide divide(Wide numerator, Wide denominator, TLTimeRounding rounding)
{
    // Division truncates toward zero and the remainder takes the numerator's sign, so only the
    // step away from zero is left to decide. For -7/2 the quotient is -3 and the remainder -1: Up
    // keeps -3, while Down and HalfAwayFromZero give -4.
    Wide quotient = numerator / denominator;
    Wide remainder = numerator % denominator;
    bool goesAwayFromZero = rounding == TLTimeRounding::AwayFromZero
        || (rounding == TLTimeRounding::HalfAwayFromZero && magnitude(remainder) >= denominator - magnitude(remainder))
        || (rounding == TLTimeRounding::Up && remainder > 0) || (rounding == TLTimeRounding::Down && remainder < 0);
    if (remainder == 0 || !goesAwayFromZero)
        return quotient;
    return remainder > 0 ? quotient + 1 : quotient - 1;
}

Wide rescaled(const TLTime& time, std::int32_t scale, TLTimeRounding rounding)
{
    if (rounding != TLTimeRounding::Reversible)
        return divide(Wide(time.value) * scale, time.timescale, rounding);
    // In scale 10, 1/3 becomes 4/10, as 3.33 goes away from zero; back in scale 3, 1.2 is cut to 1
    // and gives 1/3 again.
    Wide value
        = rescaled(time, scale, scale < time.timescale ? TLTimeRounding::TowardZero : TLTimeRounding::AwayFromZero);
    return value == 0 && time.value < 0 ? -1 : value;
}

/// Rounded to `scale`, which is halved until the value fits.
TLTime approximately(long double seconds, std::int32_t scale)
{
    if (std::isnan(seconds) || scale <= 0)
        return kTLTimeInvalid;
    for (; scale > 0; scale /= 2) {
        long double value = std::round(seconds * scale);
        // The comparison is made in doubles, so noise below their precision doesn't count as
        // rounding. At scale 10, 0.1 seconds gives an unmarked 1/10, while 0.25 rounds 2.5 to 3
        // and gives a marked 3/10.
        if (std::abs(value) < 0x1p63L)
            return marked(TLTimeMake(std::int64_t(value), scale), double(value / scale) != double(seconds));
    }
    // Reached when even a scale of one second can't hold the value, infinite input included.
    return infinity(seconds < 0);
}

/// Exact if any scale can hold it, and in `preferredScale` if that can.
TLTime fromFraction(Wide numerator, Wide denominator, Wide preferredScale)
{
    // The divisor takes the denominator's sign, so that the reduced denominator is positive: 6/-4
    // becomes -3/2. The denominator must not be zero.
    Wide divisor = greatestCommonDivisor(numerator, denominator) * (denominator < 0 ? -1 : 1);
    numerator /= divisor;
    denominator /= divisor;
    if (denominator > INT32_MAX || !fits64(numerator))
        return marked(approximately(static_cast<long double>(numerator) / denominator, nanoseconds), true);
    // 3/2 with a preferred scale of 600 becomes 900/600; with one of 25 it stays 3/2, as 25 isn't
    // a multiple of 2.
    if (preferredScale <= INT32_MAX && preferredScale % denominator == 0
        && fits64(numerator * (preferredScale / denominator)))
        return TLTimeMake(std::int64_t(numerator * (preferredScale / denominator)), std::int32_t(preferredScale));
    return TLTimeMake(std::int64_t(numerator), std::int32_t(denominator));
}

TLTime multiplied(const TLTime& time, Wide multiplier, Wide divisor)
{
    if (divisor == 0)
        return kTLTimeInvalid;
    if (!time.isNumeric())
        return (multiplier < 0) != (divisor < 0) ? -time : time;
    // Once the reduced factors fit 64 bits, their products with the value and the timescale can't
    // overflow 128.
    Wide common = greatestCommonDivisor(multiplier, divisor);
    multiplier /= common;
    divisor /= common;
    if (fits64(multiplier) && fits64(divisor))
        return marked(fromFraction(time.value * multiplier, time.timescale * divisor, time.timescale), isRounded(time));
    return marked(
        approximately(static_cast<long double>(time.value) * multiplier / divisor / time.timescale, nanoseconds), true);
}

// Besides ordering times, the rank plus one is the index into the names that operator<< prints, so
// the two have to change together.
int rank(const TLTime& time)
{
    if (time.isNumeric())
        return 0;
    return time.isNegativeInfinity() ? -1 : time.isIndefinite() ? 1 : time.isPositiveInfinity() ? 2 : 3;
}

} // namespace

double TLTime::seconds() const
{
    if (isNumeric())
        return double(value) / timescale;
    constexpr double infinite = std::numeric_limits<double>::infinity();
    return isPositiveInfinity() ? infinite : isNegativeInfinity() ? -infinite : std::nan("");
}

std::int64_t TLTime::ticks(std::int32_t scale, TLTimeRounding rounding) const
{
    if (!isNumeric())
        return isPositiveInfinity() ? INT64_MAX : isNegativeInfinity() ? INT64_MIN : 0;
    if (scale == timescale)
        return value;
    return std::int64_t(std::clamp<Wide>(rescaled(*this, scale, rounding), INT64_MIN, INT64_MAX));
}

std::weak_ordering TLTime::operator<=>(const TLTime& other) const
{
    if (!isNumeric() || !other.isNumeric())
        return rank(*this) <=> rank(other);
    if (epoch != other.epoch)
        return epoch <=> other.epoch;
    // Cross-multiplying compares without rounding. 1/2 and 300/600 are equivalent although their
    // fields differ, hence the weak ordering.
    return Wide(value) * other.timescale <=> Wide(other.value) * timescale;
}

TLTime TLTime::operator-() const
{
    if (isPositiveInfinity() || isNegativeInfinity())
        return infinity(isPositiveInfinity());
    // This is the one value whose negation overflows 64 bits. At scale 600 fromFraction reduces by
    // 8 and still returns it exactly, as 2^60/75.
    if (value == INT64_MIN && isNumeric())
        return fromFraction(-Wide(value), timescale, timescale);
    return isNumeric() ? TLTime {-value, timescale, flags, epoch} : *this;
}

TLTime TLTime::operator+(const TLTime& other) const
{
    if (isNumeric() && other.isNumeric()) {
        std::int64_t scale
            = timescale == other.timescale ? timescale : std::lcm<std::int64_t>(timescale, other.timescale);
        Wide sum = Wide(value) * (scale / timescale) + Wide(other.value) * (scale / other.timescale);
        // 1/2 + 1/3 has the common scale 6 and gives 5/6. A sum that fits isn't reduced, so times
        // in one scale stay in it.
        TLTime result = scale <= INT32_MAX && fits64(sum) ? TLTimeMake(std::int64_t(sum), std::int32_t(scale))
                                                          : fromFraction(sum, scale, scale);
        return marked(result, isRounded(*this) || isRounded(other));
    }
    int invalid = rank(kTLTimeInvalid);
    if (rank(*this) == invalid || rank(other) == invalid)
        return kTLTimeInvalid;
    bool rises = isPositiveInfinity() || other.isPositiveInfinity();
    bool falls = isNegativeInfinity() || other.isNegativeInfinity();
    // Both are set for opposite infinities, which have no sum. Neither is set when the only
    // special time involved is indefinite.
    if (rises == falls)
        return rises ? kTLTimeInvalid : kTLTimeIndefinite;
    return infinity(falls);
}

TLTime TLTimeMakeWithSeconds(double seconds, std::int32_t preferredTimescale)
{
    return approximately(seconds, preferredTimescale);
}

TLTime TLTimeConvertScale(TLTime time, std::int32_t timescale, TLTimeRounding rounding)
{
    if (timescale <= 0)
        return kTLTimeInvalid;
    if (!time.isNumeric() || time.timescale == timescale)
        return time;
    Wide value = rescaled(time, timescale, rounding);
    if (!fits64(value))
        return infinity(value < 0);
    TLTime converted {std::int64_t(value), timescale, time.flags, time.epoch};
    // The comparison is exact, so 1/2 turned into 300/600 isn't marked, while 1/3 in nanoseconds
    // is.
    return marked(converted, converted != time);
}

TLTime TLTimeMultiplyByRatio(TLTime time, std::int64_t multiplier, std::int64_t divisor)
{
    return multiplied(time, multiplier, divisor);
}

TLTime TLTimeRescale(TLTime time, TLTime from, TLTime to)
{
    if (!from.isNumeric() || !to.isNumeric())
        return kTLTimeInvalid;
    // A `from` of zero length makes the divisor zero, for which multiplied returns an invalid
    // time.
    return multiplied(time, Wide(to.value) * from.timescale, Wide(from.value) * to.timescale);
}

TLTime TLTimeMultiplyByFloat(TLTime time, double multiplier)
{
    if (!time.isNumeric())
        return multiplier < 0 ? -time : time;
    long double seconds = static_cast<long double>(time.value) * multiplier / time.timescale;
    return approximately(seconds, std::max(time.timescale, nanoseconds));
}

TLTimeRange TLTimeRange::intersection(const TLTimeRange& other) const
{
    if (!isValid() || !other.isValid())
        return {};
    TLTime from = std::max(start, other.start);
    TLTime to = std::min(end(), other.end());
    return to > from ? between(from, to) : TLTimeRange {from, kTLTimeZero};
}

std::vector<TLTimeRange> uncoveredSpans(std::vector<TLTimeRange> ranges, TLTime end)
{
    // This has to come before the closing range is added, since that one is empty too.
    std::erase_if(ranges, [](const TLTimeRange& range) { return range.isEmpty(); });
    std::ranges::sort(ranges, {}, &TLTimeRange::start);
    // A range of nothing at the end closes the last span.
    ranges.push_back({end, kTLTimeZero});
    std::vector<TLTimeRange> spans;
    TLTime reached = kTLTimeZero;
    for (const TLTimeRange& range : ranges) {
        if (range.start > reached)
            spans.push_back(TLTimeRange::between(reached, range.start));
        // The maximum matters when a range lies inside an earlier one. With 1 for 3, 2 for 1 and
        // an end of 6, reached stays at 4 after the second, and the spans are 0 for 1 and 4 for 2.
        reached = std::max(reached, range.end());
    }
    return spans;
}

std::ostream& operator<<(std::ostream& stream, const TLTime& time)
{
    if (time.isNumeric())
        return stream << time.value << '/' << time.timescale;
    constexpr const char* namesByRank[] = {"-infinity", "", "indefinite", "infinity", "invalid"};
    return stream << namesByRank[rank(time) + 1];
}

std::ostream& operator<<(std::ostream& stream, const TLTimeRange& range)
{
    return stream << range.start << " for " << range.duration;
}

} // namespace lumavex

/*
 * Computes an animation's value at a given moment by easing the elapsed time and then mixing the
 * two ends, double by double, for the types it knows.
 */
#include <lumavex/platform/compositor/RZBasicAnimation.h>

#include <lumavex/platform/base/Geometry.h>
#include <lumavex/platform/graphics/DWColor.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

namespace lumavex {
namespace {

/// For records that consist of doubles.
template <class T>
bool interpolate(const Value& from, const Value& to, double progress, Value& result)
{
    // The animated structures are made of doubles.
    using Terms = std::array<double, sizeof(T) / sizeof(double)>; // NOLINT(bugprone-sizeof-expression)
    const auto start = from.as<T>(), end = to.as<T>();
    if (!start || !end)
        return false;
    Terms terms;
    std::ranges::transform(std::bit_cast<Terms>(*start), std::bit_cast<Terms>(*end), terms.begin(),
        [progress](double a, double b) { return std::lerp(a, b, progress); });
    result = std::bit_cast<T>(terms);
    return true;
}

template <class... Types>
Value between(const Value& from, const Value& to, double progress)
{
    // The fold stops at the first type that both ends convert to. If there is none, the result
    // stays at the end value.
    Value result = to;
    (void)(interpolate<Types>(from, to, progress, result) || ...);
    return result;
}

} // namespace

Value RZBasicAnimation::valueAfter(double seconds) const
{
    // Also takes care of a duration of 0, so the division below can't be by zero.
    if (!(seconds < duration))
        return toValue;
    const double t = seconds > 0 ? seconds / duration : 0;
    // The curve starts and ends with a slope of 0: a quarter of the time gives 0.0625 * 2.5 =
    // 0.15625 of the way, and half gives 0.5.
    const double progress = timing == Timing::Linear ? t : t * t * (3 - 2 * t);
    return between<double, DWPoint, DWSize, DWRect, DWAffineTransform, DWColor>(fromValue, toValue, progress);
}

} // namespace lumavex

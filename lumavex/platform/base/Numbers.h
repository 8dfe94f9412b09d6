#pragma once

#include <concepts>
#include <limits>
#include <utility>

namespace lumavex {

/// The nearest value that a T can hold, toward zero. NaN gives 0.
template <std::integral T, class Number>
[[nodiscard]] constexpr T saturatingCast(Number number)
{
    constexpr T lowest = std::numeric_limits<T>::min();
    constexpr T highest = std::numeric_limits<T>::max();
    if constexpr (std::floating_point<Number>) {
        // What std::isnan calls, without all of <cmath> in every file that includes a value.
        if (__builtin_isnan(number))
            return 0;
        return number <= Number(lowest) ? lowest : number >= Number(highest) ? highest : T(number);
    } else {
        return std::cmp_less(+number, +lowest) ? lowest : std::cmp_greater(+number, +highest) ? highest : T(number);
    }
}

} // namespace lumavex

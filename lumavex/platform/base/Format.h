#pragma once

#include <lumavex/platform/base/Value.h>

namespace lumavex {

/// Fills a printf-style format, in which `%@` is any value's description and `%2$@` picks an
/// argument. Formats come from string tables, so none is trusted: each argument is converted to what
/// its directive asks for, a missing one is nil, and text that is no directive stays as it is.
[[nodiscard]] std::string formatValues(std::string_view format, const Array& arguments);

template <class... Arguments>
[[nodiscard]] std::string formatString(std::string_view format, const Arguments&... arguments)
{
    auto boxed = []<class T>(const T& argument) {
        if constexpr (std::is_pointer_v<T> && !std::convertible_to<T, const char*>)
            return Value(reinterpret_cast<std::uintptr_t>(argument));
        else
            return Value(argument);
    };
    return formatValues(format, Array {boxed(arguments)...});
}

} // namespace lumavex

#pragma once

#include <cstdint>

namespace lumavex {

/// A status code: 0 for success, negative for a failure. A function that answers one means it to be
/// read, so dropping it is a compile error: act on it, or discard it with `std::ignore =` and a
/// comment that says why that is right.
class [[nodiscard]] Errstat {
public:
    constexpr Errstat(std::int32_t code = 0)
        : _code(code)
    {
    }
    constexpr operator std::int32_t() const { return _code; }

private:
    std::int32_t _code;
};

} // namespace lumavex

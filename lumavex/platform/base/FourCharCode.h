#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lumavex {

/// Four characters in one number, the first most significant.
using Tetrakind = std::uint32_t;

[[nodiscard]] constexpr Tetrakind fourCC(std::string_view characters)
{
    Tetrakind code = 0;
    for (char character : characters.substr(0, 4))
        code = code << 8 | std::uint8_t(character);
    return code;
}

/// The four characters as UTF-8, for messages; a code with a control character among them shows as
/// its number in hexadecimal, such as "0x01027A7A".
[[nodiscard]] std::string printableFourCC(Tetrakind code);

} // namespace lumavex

#include <lumavex/platform/base/FourCharCode.h>

#include <lumavex/platform/base/Text.h>

#include <fmt/format.h>

namespace lumavex {

std::string printableFourCC(Tetrakind code)
{
    std::string bytes;
    for (int shift = 24; shift >= 0; shift -= 8) {
        auto byte = std::uint8_t(code >> shift);
        // A code that doesn't spell anything shows what it is.
        if (byte < ' ' || byte == 0x7F)
            return fmt::format("0x{:08X}", code);
        bytes += char(byte);
    }
    return textFromRoman(bytes);
}

} // namespace lumavex

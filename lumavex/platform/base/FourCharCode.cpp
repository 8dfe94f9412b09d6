#include <lumavex/platform/base/FourCharCode.h>

#include <lumavex/platform/base/Text.h>

namespace lumavex {

std::string printableFourCC(Tetrakind code)
{
    std::string bytes;
    for (int shift = 24; shift >= 0; shift -= 8) {
        auto byte = std::uint8_t(code >> shift);
        bytes += byte < ' ' || byte == 0x7F ? '?' : char(byte);
    }
    return textFromRoman(bytes);
}

} // namespace lumavex

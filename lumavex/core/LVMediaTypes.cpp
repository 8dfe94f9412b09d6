#include <lumavex/core/LVMediaTypes.h>

#include <lumavex/platform/base/Text.h>

#include <algorithm>

namespace lumavex {

std::string LVStringForTetrakind(Tetrakind code)
{
    std::string bytes;
    for (Tetrakind rest = code; rest != 0; rest >>= 8)
        bytes.insert(bytes.begin(), char(rest));
    bytes = bytes.substr(0, bytes.find('\0'));
    // A code with a control character among its bytes is shown as every message shows it, by its number.
    if (std::ranges::any_of(bytes, [](char byte) { return std::uint8_t(byte) < ' ' || byte == 0x7F; }))
        return printableFourCC(code);
    return textFromRoman(bytes);
}

Tetrakind LVTetrakindForString(std::string_view text)
{
    // The hexadecimal form that a code with unprintable bytes is given, read back.
    if (text.size() == 10 && text.starts_with("0x")
        && text.find_first_not_of("0123456789ABCDEFabcdef", 2) == std::string_view::npos)
        return Tetrakind(std::stoul(std::string(text.substr(2)), nullptr, 16));
    std::string bytes = romanFromText(text);
    bytes.resize(std::min(codePoints(text).size(), sizeof(Tetrakind)));
    return fourCC(bytes);
}

std::string LVMediaTypeStringForTetrakind(Tetrakind code)
{
    switch (code) {
    case fourCC("m1a "):
    case fourCC("m1s "):
    case fourCC("m1v "):
    case fourCC("m2a "):
    case fourCC("m2s "):
    case fourCC("m2v "):
        return std::string(LVMediaTypeMPEG);
    case fourCC("STpn"):
    case fourCC("obje"):
    case fourCC("pano"):
        return std::string(LVMediaTypeLVVR);
    default:
        return LVStringForTetrakind(code);
    }
}

} // namespace lumavex

#include <lumavex/core/LVMediaTypes.h>

#include <lumavex/platform/base/Text.h>

#include <algorithm>

namespace lumavex {

std::string LVStringForTetrakind(Tetrakind code)
{
    std::string bytes;
    for (; code != 0; code >>= 8)
        bytes.insert(bytes.begin(), char(code));
    return textFromRoman(bytes.substr(0, bytes.find('\0')));
}

Tetrakind LVTetrakindForString(std::string_view text)
{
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

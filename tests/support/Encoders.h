#pragma once

#include <lumavex/platform/base/FourCharCode.h>
#include <lumavex/platform/media/Codecs.h>

#include <stdexcept>
#include <string>

namespace lumavex::test {

/// The encoder that the library itself writes the codec of a container tag with, by the name that ffmpeg's
/// -c option takes, so that a test names the codec by the tag that its file will hold.
[[nodiscard]] inline std::string encoderOfTag(Tetrakind mediaType, std::string_view tag)
{
    TLFormatDescription format;
    format.mediaType = mediaType;
    format.mediaSubType = fourCC(tag);
    std::string name = encoderNameOf(format);
    if (name.empty())
        throw std::runtime_error("no encoder writes '" + std::string(tag) + "'");
    return name;
}

[[nodiscard]] inline std::string videoEncoder(std::string_view tag) { return encoderOfTag(kTLMediaType_Video, tag); }
[[nodiscard]] inline std::string soundEncoder(std::string_view tag) { return encoderOfTag(kTLMediaType_Audio, tag); }

} // namespace lumavex::test

#include <lumavex/platform/base/TypeIdentifiers.h>

#include <lumavex/platform/base/Text.h>

#include <algorithm>

namespace lumavex {
namespace {

struct KnownType {
    std::string_view identifier;
    /// In lower case, between blanks.
    std::string_view fileTypes;
};

constexpr KnownType knownTypes[] = {
    {"org.lumavex.movie", "mov 'moov'"},
    {"org.lumavex.mpeg-4", "mp4 m4v 'mpg4'"},
    {"org.lumavex.mpeg-4-audio", "m4a m4b"},
    {"org.lumavex.3gpp", "3gp 3g2 '3gpp'"},
    {"org.lumavex.matroska", "mkv mka"},
    {"org.lumavex.webm", "webm"},
    {"org.lumavex.avi", "avi"},
    {"org.lumavex.mpeg", "mpg mpeg 'mpeg'"},
    {"org.lumavex.mpeg-transport-stream", "ts m2ts mts"},
    {"org.lumavex.ogg", "ogg ogv oga opus"},
    {"org.lumavex.dv", "dv"},
    {"org.lumavex.mp3", "mp3"},
    {"org.lumavex.wave", "wav 'wave'"},
    {"org.lumavex.flac", "flac"},
    {"org.lumavex.playlist", "m3u8"},
    {"org.lumavex.jpeg", "jpg jpeg 'jpeg'"},
    {"org.lumavex.png", "png"},
};

} // namespace

std::string typeIdentifierForFileType(std::string_view fileType)
{
    std::string wanted = lowercased(fileType);
    for (const auto& known : knownTypes) {
        if (std::ranges::count(split(known.fileTypes, ' '), wanted) > 0)
            return std::string(known.identifier);
    }
    return std::string(dynamicTypePrefix) += trimmed(wanted, "' ");
}

} // namespace lumavex

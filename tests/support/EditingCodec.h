#pragma once

#include <lumavex/platform/base/FourCharCode.h>
#include <lumavex/platform/media/Codecs.h>

#include <string>

namespace lumavex::test {

/// FFmpeg's name for the editing codec, which ffprobe prints and which we know by its container tag.
[[nodiscard]] inline std::string editingCodecName()
{
    TLFormatDescription editing;
    editing.mediaType = kTLMediaType_Video;
    editing.mediaSubType = fourCC("apcn");
    return codecOf(editing);
}

} // namespace lumavex::test

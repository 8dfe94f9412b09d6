#pragma once

#include <lumavex/platform/media/TLFormatDescription.h>

namespace lumavex {

/// The short name of the format's codec, such as "h264" or "pcm_s16le"; empty when it is unknown.
[[nodiscard]] std::string codecOf(const TLFormatDescription& format);
/// The name for people of the format's codec, such as "H.264".
[[nodiscard]] std::optional<std::string> codecDisplayName(const TLFormatDescription& format);
[[nodiscard]] std::optional<std::string> codecDisplayName(Tetrakind mediaType, Tetrakind tag);
/// Such as "AAC, 44100 Hz, Stereo".
[[nodiscard]] std::optional<std::string> audioFormatName(const AudioStreamBasicDescription& stream);

[[nodiscard]] bool canDecode(const TLFormatDescription& format);
/// The tag is a video codec's, or a sound format's identifier.
[[nodiscard]] bool canEncode(Tetrakind mediaType, Tetrakind tag);

} // namespace lumavex

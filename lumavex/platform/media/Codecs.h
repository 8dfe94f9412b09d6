#pragma once

#include <lumavex/platform/base/ZKError.h>
#include <lumavex/platform/media/TLFormatDescription.h>

namespace lumavex {

/// The short name of the format's codec, such as "h264" or "pcm_s16le"; empty when it is unknown.
[[nodiscard]] std::string codecOf(const TLFormatDescription& format);
/// The encoder that this process writes the format's codec with, by the name that FFmpeg's own tools take;
/// empty when there is none.
[[nodiscard]] std::string encoderNameOf(const TLFormatDescription& format);
/// The name for people of the format's codec, such as "H.264"; none for an encrypted entry, whose codec is out of
/// reach.
[[nodiscard]] std::optional<std::string> codecDisplayName(const TLFormatDescription& format);
[[nodiscard]] std::optional<std::string> codecDisplayName(Tetrakind mediaType, Tetrakind tag);
/// Such as "AAC, 44100 Hz, Stereo": the rate and the channels where the format knows them.
[[nodiscard]] std::optional<std::string> audioFormatName(const TLFormatDescription& format);
[[nodiscard]] std::optional<std::string> audioFormatName(const AudioStreamBasicDescription& stream);

/// False also for a codec whose decoder this process has disabled.
[[nodiscard]] bool canDecode(const TLFormatDescription& format);
/// Keeps this process from decoding the codec that `codecTag` names from now on; 0 stands for every
/// codec of the media type. A tag of no codec that we decode disables nothing. Any thread may call it.
void disableDecoders(Tetrakind mediaType, Tetrakind codecTag);
[[nodiscard]] bool isDecoderDisabled(const TLFormatDescription& format);
/// The version of this process's decoders, a number that grows with each release of them.
[[nodiscard]] std::uint32_t decoderVersion();

/// A decoder exists for the codec, but not for the profile or level that the format names.
inline constexpr Errstat kTLPlayabilityProfileNotSupported = -12955;
/// Whether pictures of this format can be decoded: 0; kTLPlayabilityProfileNotSupported; or
/// errNoCodec when the codec has no decoder. The profile is read from the codec's set-up bytes
/// where they state it (H.264 and HEVC); other formats are judged by their codec alone.
[[nodiscard]] Errstat videoPlayabilityOf(const TLFormatDescription& format);
/// The tag is a video codec's, or a sound format's identifier.
[[nodiscard]] bool canEncode(Tetrakind mediaType, Tetrakind tag);

} // namespace lumavex

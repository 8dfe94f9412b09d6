#pragma once

#include <lumavex/platform/media/FFmpeg.h>

namespace lumavex {

// Private to the platform layer.

[[nodiscard]] bool isTextSubtitleCodec(AVCodecID codec);
/// The packet of such a codec as a movie file's text sample, without its markup.
[[nodiscard]] Data textSampleOfPacket(AVCodecID codec, const Data& packet);

} // namespace lumavex

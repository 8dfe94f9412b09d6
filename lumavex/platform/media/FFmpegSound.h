#pragma once

#include <lumavex/platform/media/Decoder.h>
#include <lumavex/platform/media/FFmpeg.h>

namespace lumavex {

// Private to the platform layer.

/// Without a time.
[[nodiscard]] AudioFrames audioFramesOf(const AVFrame& frame);
/// Interleaved floats in the sample format, rate and layout that an encoder takes. Null on failure.
[[nodiscard]] FrameHandle frameForEncoder(std::span<const float> samples, const AVCodecContext& encoder);

} // namespace lumavex

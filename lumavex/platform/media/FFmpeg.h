#pragma once

#include <lumavex/platform/base/ZKError.h>
#include <lumavex/platform/media/TLFormatDescription.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace lumavex {

// Private to the platform layer: where our types meet FFmpeg's.

template <auto release>
struct FFmpegDeleter {
    template <class T>
    void operator()(T* handle) const
    {
        release(&handle);
    }
};

/// Owns what FFmpeg frees through a pointer to the pointer.
template <class T, auto release>
using FFmpegHandle = std::unique_ptr<T, FFmpegDeleter<release>>;

using CodecContextHandle = FFmpegHandle<AVCodecContext, avcodec_free_context>;
using FrameHandle = FFmpegHandle<AVFrame, av_frame_free>;
using PacketHandle = FFmpegHandle<AVPacket, av_packet_free>;

/// Keeps FFmpeg's own messages off the application's standard error. Call it before using FFmpeg.
void quietenFFmpeg();
/// Described as "<what>: <FFmpeg's text for the code>".
[[nodiscard]] std::shared_ptr<ZKError> errorFromFFmpeg(int code, Errstat status, std::string_view what);

/// By the format's codec name, else by the layout of uncompressed sound, else by its tag.
[[nodiscard]] AVCodecID codecIDOf(const TLFormatDescription& format);
[[nodiscard]] const AVCodec* encoderFor(const TLFormatDescription& format);
/// The tag that movie files give the codec, or 0.
[[nodiscard]] Tetrakind movieFileTagOf(AVCodecID codec);
/// A video or sound stream's format, with its codec's name, tag and configuration as FFmpeg has them.
[[nodiscard]] TLFormatDescription formatFromCodecParameters(const AVCodecParameters& parameters);
/// Shares the packet's bytes.
[[nodiscard]] Data dataOfPacket(const AVPacket& packet);

} // namespace lumavex

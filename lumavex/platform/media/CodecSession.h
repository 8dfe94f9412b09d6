#pragma once

#include <lumavex/platform/media/FFmpeg.h>
#include <lumavex/platform/media/TLSampleBuffer.h>

namespace lumavex {

/// One FFmpeg decoder or encoder. Private to the platform layer.
class CodecSession {
public:
    /// Null when there is no such codec.
    [[nodiscard]] static std::unique_ptr<CodecSession> create(const AVCodec* codec);

    [[nodiscard]] AVCodecContext& context() const { return *_context; }
    /// Call it once the context is filled in.
    bool open(std::shared_ptr<ZKError>* error);

    bool decode(const TLSampleBuffer& sample, Bytes palette = {});
    /// Null when the decoder has no frame ready.
    [[nodiscard]] FrameHandle decodedFrame();
    /// The time of a decoded frame, in the scale of the samples.
    [[nodiscard]] TLTime timeOf(const AVFrame& frame) const;

    /// Null ends the stream.
    bool encode(const AVFrame* frame, std::shared_ptr<ZKError>* error);
    /// Without its format. Nothing when the encoder has no packet ready.
    [[nodiscard]] std::optional<TLSampleBuffer> encodedSample();
    [[nodiscard]] TLFormatDescription encodedFormat() const;

private:
    CodecContextHandle _context;
    PacketHandle _packet;
    std::int32_t _timescale = 0;
};

} // namespace lumavex

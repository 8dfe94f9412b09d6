#pragma once

#include <lumavex/platform/container/Demuxer.h>

namespace lumavex {

// Private to the platform layer.

/// Works out when H.264 pictures are presented, from their own order counts, for containers that
/// store only the order in which they are decoded.
class PictureOrder {
public:
    [[nodiscard]] static bool isNeededFor(const AVFormatContext& context, const AVStream& stream);
    /// Whether the container keeps no presentation times, only the order in which pictures are decoded.
    [[nodiscard]] static bool keepsOnlyDecodeOrder(const AVFormatContext& context);
    explicit PictureOrder(const AVCodecParameters& codec);

    /// Takes every packet in turn, starting at a key frame.
    [[nodiscard]] std::int64_t presentationTime(
        const AVPacket& packet, std::int64_t decodeTime, std::int64_t frameDuration);

private:
    CodecContextHandle _codec;
    std::unique_ptr<AVCodecParserContext, void (*)(AVCodecParserContext*)> _parser;
    /// When a picture with a count of 0 is presented.
    std::optional<std::int64_t> _origin;
};

} // namespace lumavex

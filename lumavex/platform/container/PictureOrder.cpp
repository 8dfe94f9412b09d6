/*
 * Has FFmpeg's parser read each packet's picture number, and turns that into a time counted from
 * an origin that key frames renew. The parser and the origin carry over between calls, so one
 * object serves one stream, in decode order.
 */
#include <lumavex/platform/container/PictureOrder.h>

namespace lumavex {

bool PictureOrder::isNeededFor(const AVFormatContext& context, const AVStream& stream)
{
    return stream.codecpar->codec_id == AV_CODEC_ID_H264 && stream.codecpar->video_delay > 0
        && keepsOnlyDecodeOrder(context);
}

bool PictureOrder::keepsOnlyDecodeOrder(const AVFormatContext& context)
{
    std::string_view container = context.iformat->name;
    return container == "avi" || container == "h264";
}

PictureOrder::PictureOrder(const AVCodecParameters& codec)
    : _codec(avcodec_alloc_context3(nullptr))
    , _parser(av_parser_init(codec.codec_id), av_parser_close)
{
    avcodec_parameters_to_context(_codec.get(), &codec);
    _parser->flags |= PARSER_FLAG_COMPLETE_FRAMES;
}

std::int64_t PictureOrder::presentationTime(const AVPacket& packet, std::int64_t decodeTime, std::int64_t frameDuration)
{
    constexpr int countsPerFrame = 2;
    std::uint8_t* frame = nullptr;
    int frameSize = 0;
    av_parser_parse2(
        _parser.get(), _codec.get(), &frame, &frameSize, packet.data, packet.size, AV_NOPTS_VALUE, AV_NOPTS_VALUE, -1);
    // Two counts make a frame: number 6 at a duration of 1000 gives 3000. The cap keeps the
    // product within 64 bits.
    std::int64_t offset
        = _parser->output_picture_number * std::min<std::int64_t>(frameDuration, INT32_MAX) / countsPerFrame;
    // A key frame whose number isn't 0 leaves the origin alone, since the count hasn't started
    // again.
    if (!_origin || (packet.flags & AV_PKT_FLAG_KEY && offset == 0))
        _origin = decodeTime - offset;
    return *_origin + offset;
}

} // namespace lumavex

/*
 * Drives one FFmpeg codec, as a decoder or an encoder, with a single packet reused between calls.
 * A session is created, opened and then fed; after each input the results are fetched until there
 * are none, as a codec may hold some back or give several. Decoded times pass through the codec as
 * plain integers in `_timescale`, and `timeOf` turns them back; encoded ones use the context's
 * time base.
 */
#include <lumavex/platform/media/CodecSession.h>

#include <lumavex/platform/base/Format.h>

namespace lumavex {

// Null for a null codec or when an allocation fails. The session can't be fed until `open`
// succeeds.
std::unique_ptr<CodecSession> CodecSession::create(const AVCodec* codec)
{
    quietenFFmpeg();
    auto session = std::make_unique<CodecSession>();
    session->_context.reset(codec ? avcodec_alloc_context3(codec) : nullptr);
    session->_packet.reset(av_packet_alloc());
    return session->_context && session->_packet ? std::move(session) : nullptr;
}

bool CodecSession::open(std::shared_ptr<ZKError>* error)
{
    std::string_view name = avcodec_get_name(_context->codec_id);
    if (int code = avcodec_open2(_context.get(), nullptr, nullptr); code < 0)
        return failWith(
            error, errorFromFFmpeg(code, errNoCodec, formatString("The %@ codec can't take this format", name)));
    return true;
}

// False when the packet is refused, which can happen while decoded frames wait to be fetched; the
// sample isn't kept for another try.
bool CodecSession::decode(const TLSampleBuffer& sample, Bytes palette)
{
    // Copied, because decoders read past the end into padding.
    Data bytes = sample.data.contiguous();
    // An empty packet would tell the decoder that the stream has ended.
    if (bytes.empty())
        return true;
    if (av_new_packet(_packet.get(), saturatingCast<int>(bytes.size())) < 0)
        return false;
    std::ranges::copy(bytes, _packet->data);
    if (auto* side
        = palette.empty() ? nullptr : av_packet_new_side_data(_packet.get(), AV_PKT_DATA_PALETTE, AVPALETTE_SIZE)) {
        // A short palette leaves the remaining entries zero, not uninitialized; a long one is cut.
        std::fill_n(side, AVPALETTE_SIZE, 0);
        std::ranges::copy(palette.first(std::min<std::size_t>(palette.size(), AVPALETTE_SIZE)), side);
    }

    // Fixed by the first sample that has a scale, since the stamps carry none of their own. With
    // 600, a later time of 1/30 s is stamped 20.
    if (_timescale == 0)
        _timescale
            = sample.presentationTime.isNumeric() ? sample.presentationTime.timescale : sample.decodeTime.timescale;
    auto stamp = [this](TLTime time) { return time.isNumeric() ? time.ticks(_timescale) : AV_NOPTS_VALUE; };
    _packet->pts = stamp(sample.presentationTime);
    _packet->dts = stamp(sample.decodeTime);
    _packet->flags = sample.isSync ? AV_PKT_FLAG_KEY : 0;
    int code = avcodec_send_packet(_context.get(), _packet.get());
    av_packet_unref(_packet.get());
    return code >= 0;
}

FrameHandle CodecSession::decodedFrame()
{
    // With several frames in flight a damaged one is reported here, and good ones may follow it.
    constexpr int mostDamagedFrames = 64;
    FrameHandle frame(av_frame_alloc());
    for (int attempt = 0; frame && attempt < mostDamagedFrames; ++attempt) {
        int code = avcodec_receive_frame(_context.get(), frame.get());
        if (code >= 0)
            return frame;
        // Neither is damage: the decoder wants more input or has been drained.
        if (code == AVERROR(EAGAIN) || code == AVERROR_EOF)
            break;
    }
    return nullptr;
}

TLTime CodecSession::timeOf(const AVFrame& frame) const
{
    std::int64_t stamp = frame.pts != AV_NOPTS_VALUE ? frame.pts : frame.best_effort_timestamp;
    return stamp == AV_NOPTS_VALUE ? kTLTimeInvalid : TLTimeMake(stamp, _timescale);
}

// A null frame tells the encoder to finish, after which `encodedSample` gives what it still holds.
bool CodecSession::encode(const AVFrame* frame, std::shared_ptr<ZKError>* error)
{
    if (int code = avcodec_send_frame(_context.get(), frame); code < 0)
        return failWith(error, errorFromFFmpeg(code, errBadMediaData, "Encoding failed"));
    return true;
}

std::optional<TLSampleBuffer> CodecSession::encodedSample()
{
    if (avcodec_receive_packet(_context.get(), _packet.get()) < 0)
        return std::nullopt;
    // With a time base of 1001/30000, stamp 2 becomes 2002/30000 s.
    auto time
        = [this](std::int64_t stamp) { return TLTimeMake(stamp * _context->time_base.num, _context->time_base.den); };
    // Without a decode stamp, the presentation stamp serves for both.
    TLSampleBuffer sample {
        .data = dataOfPacket(*_packet),
        .presentationTime = time(_packet->pts),
        .decodeTime = time(_packet->dts == AV_NOPTS_VALUE ? _packet->pts : _packet->dts),
        .duration = time(_packet->duration),
        .isSync = bool(_packet->flags & AV_PKT_FLAG_KEY),
    };
    av_packet_unref(_packet.get());
    return sample;
}

TLFormatDescription CodecSession::encodedFormat() const
{
    // Encoders fill in parameters such as extradata on opening, so this has to follow `open`.
    FFmpegHandle<AVCodecParameters, avcodec_parameters_free> parameters(avcodec_parameters_alloc());
    avcodec_parameters_from_context(parameters.get(), _context.get());
    return formatFromCodecParameters(*parameters);
}

} // namespace lumavex

/*
 * Turns compressed samples into pixel buffers and sound frames through FFmpeg. A factory for each
 * decoder finds the codec, fills in the context from the container's format and opens it last,
 * since threads and set-up bytes take effect at opening. Samples go in by `send` and results come
 * out of `receive`; `finish` brings out what the decoder still holds, and `reset` drops it.
 * Pictures can lie in a pool that must outlive the session. Speech frames packed several to a
 * sample are decoded one by one and wait in a queue.
 */
#include <lumavex/platform/media/Decoder.h>

#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/media/CodecSession.h>
#include <lumavex/platform/media/Codecs.h>
#include <lumavex/platform/media/DecodedFramePool.h>
#include <lumavex/platform/media/FFmpegPixels.h>
#include <lumavex/platform/media/FFmpegSound.h>

#include <thread>

extern "C" {
#include <libavutil/imgutils.h>
}

namespace lumavex {
namespace {

/// Enough for 8K video; a file that claims more would only exhaust memory.
constexpr std::int64_t mostPixels = 8192 * 8192;

// Gives a session that is filled in but not yet open, so that the caller can add what is
// particular to pictures or sound. On failure it returns null and describes the reason in `error`.
std::unique_ptr<CodecSession> sessionFor(
    const TLFormatDescription& format, AVMediaType type, std::shared_ptr<ZKError>* error)
{
    // A disabled decoder is treated just like a missing one, and so is a codec of the wrong kind,
    // such as a sound codec in a video track.
    const AVCodec* codec = isDecoderDisabled(format) ? nullptr : avcodec_find_decoder(codecIDOf(format));
    auto session = CodecSession::create(codec && codec->type == type ? codec : nullptr);
    if (!session && format.isProtected())
        return failWith(error,
            ZKError::errorWithStatus(
                errNoCodec, "The movie is protected: its samples are encrypted and can't be decoded."));
    if (!session) {
        auto name = format.codec.empty() ? printableFourCC(format.mediaSubType) : format.codec;
        return failWith(
            error, ZKError::errorWithStatus(errNoCodec, formatString("There is no decoder for \"%@\".", name)));
    }
    AVCodecContext& context = session->context();
    // The format keeps its code with the first letter in the highest byte, FFmpeg with the first
    // letter in the lowest: 'avc1' is 0x61766331 here and 0x31637661 there.
    context.codec_tag = __builtin_bswap32(format.mediaSubType);
    if (const Data& bytes = format.configuration; !bytes.empty()) {
        // FFmpeg's bit readers may run past the end of the set-up bytes, so zeroed padding follows
        // them and isn't counted in the size. The context frees this memory itself, which is why
        // it has to come from FFmpeg's allocator.
        context.extradata = static_cast<std::uint8_t*>(av_mallocz(bytes.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        if (context.extradata)
            context.extradata_size = int(std::ranges::copy(bytes, context.extradata).out - context.extradata);
    }
    return session;
}

/// Each thread holds frames of its own, so small pictures, which decode quickly anyway, get few. A
/// player gets no more than eight, which decode even 4K at about twice its pace: fed at a movie's
/// pace, more threads take no less CPU, and each holds one more frame.
int threadCountFor(const TLFormatDescription::Video& video, VideoDecoder::Purpose purpose)
{
    constexpr std::int64_t pixelsPerThread = 1280 * 720 / 2;
    constexpr unsigned mostThreads = 16, mostThreadsForPlaying = 8;
    const int share = purpose == VideoDecoder::Purpose::Still ? 2 : 1;
    // One thread for each 460,800 pixels, rounded down: 1920 by 1080 gives 4, and 3840 by 2160
    // gives 18, which the limits below cut to 8 for playing and 16 otherwise. A still counts its
    // pixels twice, so 1920 by 1080 gives 9. A picture of 640 by 360 gives 0, raised to 1.
    auto wanted = share * std::int64_t(video.width) * video.height / pixelsPerThread;
    const unsigned most = std::min(std::thread::hardware_concurrency(),
        purpose == VideoDecoder::Purpose::Playing ? mostThreadsForPlaying : mostThreads);
    // The number of processors may be reported as 0, and a clamp whose upper bound lies below its
    // lower one is undefined.
    return int(std::clamp<std::int64_t>(wanted, 1, std::max(most, 1u)));
}

/// The old full-range formats are the plain ones with another range.
AVPixelFormat withoutRange(AVPixelFormat format)
{
    switch (format) {
    case AV_PIX_FMT_YUVJ420P:
        return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P:
        return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P:
        return AV_PIX_FMT_YUV444P;
    default:
        return format;
    }
}

/// What the stream says of itself holds over the container, except for the shape of its pixels.
PictureTraits traitsOf(const AVFrame& frame, const TLFormatDescription::Video& video)
{
    PictureTraits traits = video.traits;
    // An unspecified value from the stream leaves the container's value in place.
    auto take = [](std::uint16_t& held, int stated) {
        held = stated == ColorDescription::unspecified ? held : std::uint16_t(stated);
    };
    take(traits.color.primaries, frame.color_primaries);
    take(traits.color.transfer, frame.color_trc);
    take(traits.color.matrix, frame.colorspace);
    if (frame.color_range != AVCOL_RANGE_UNSPECIFIED)
        traits.color.isFullRange = frame.color_range == AVCOL_RANGE_JPEG;
    // A frame in one of the old full-range formats is full range even where its range field is
    // unset or says otherwise. `pixelBufferOver` drops that distinction from the format, so it has
    // to be kept here.
    traits.color.isFullRange |= withoutRange(AVPixelFormat(frame.format)) != frame.format;
    if (auto [horizontal, vertical] = frame.sample_aspect_ratio;
        traits.pixelAspectRatio.value() == 1 && horizontal > 0 && vertical > 0)
        traits.pixelAspectRatio = {std::uint32_t(horizontal), std::uint32_t(vertical)};
    // The clean aperture was given for the container's picture size and would crop a picture of
    // another size wrongly.
    if (frame.width != video.width || frame.height != video.height)
        traits.cleanAperture.reset();
    return traits;
}

/// The number of bytes before each unit of a sample that give its length, for H.264 samples that are
/// stored so, as an "avcC" box says. Nothing for others.
std::optional<int> unitLengthSizeOf(const TLFormatDescription& format)
{
    // The low two bits of the fifth byte hold the length's size less one, so 0xFF gives 4. Seven
    // bytes are the least that such a box takes with no parameter sets in it.
    const Data& box = format.configuration;
    constexpr std::uint8_t boxVersion = 1;
    if (codecIDOf(format) != AV_CODEC_ID_H264 || box.size() < 7 || box[0] != boxVersion)
        return std::nullopt;
    return (box[4] & 3) + 1;
}

/// Whether no other picture can refer to the sample's: it holds a picture whose slices all say that
/// none does, and nothing but such slices, messages beside the picture and padding. A damaged
/// sample, or one that carries parameter sets, is not.
bool isDisposable(Bytes sample, int unitLengthSize)
{
    // These are the unit types of H.264. Any other type, such as a key picture's slice (5) or a
    // parameter set (7 or 8), makes the sample one to keep.
    constexpr int slice = 1, enhancement = 6, delimiter = 9, filler = 12;
    bool hasSlice = false;
    while (!sample.empty()) {
        // A length with no unit after it counts as damage, as does a length of zero or one beyond
        // the sample's end. The answer is then false, so that the decoder gets to see the sample.
        if (sample.size() <= std::size_t(unitLengthSize))
            return false;
        std::size_t length = 0;
        for (std::uint8_t byte : sample.first(unitLengthSize))
            length = length << 8 | byte;
        sample = sample.subspan(unitLengthSize);
        if (length == 0 || length > sample.size())
            return false;
        // A first byte of 0x01 is a slice that nothing refers to; 0x41 is a slice with reference
        // level 2, which falls through to the refusal below.
        const int referenceLevel = sample[0] >> 5 & 3, type = sample[0] & 31;
        if (type == slice && referenceLevel == 0)
            hasSlice = true;
        else if (type != enhancement && type != delimiter && type != filler)
            return false;
        sample = sample.subspan(length);
    }
    return hasSlice;
}

/// Adaptive multi-rate speech, narrow and wide: a frame's type is in bits 3 to 6 of its first byte.
constexpr std::uint8_t narrowSpeechFrameSizes[16] = {13, 14, 16, 18, 20, 21, 27, 32, 6, 1, 1, 1, 1, 1, 1, 1};
// The sizes include the frame's first byte, because `sendFrames` both slices and steps by them. No
// entry may be 0, or its loop would never move on.
constexpr std::uint8_t wideSpeechFrameSizes[16] = {18, 24, 33, 37, 41, 47, 51, 59, 61, 6, 1, 1, 1, 1, 1, 1};

// An empty result means that samples go to the decoder whole. The spans point at constants, so a
// decoder may keep them.
std::span<const std::uint8_t> frameSizesOf(const TLFormatDescription& format)
{
    switch (codecIDOf(format)) {
    case AV_CODEC_ID_AMR_NB:
        return narrowSpeechFrameSizes;
    case AV_CODEC_ID_AMR_WB:
        return wideSpeechFrameSizes;
    default:
        return {};
    }
}

PXPixelBufferRef pixelBufferOver(FrameHandle frame)
{
    int width = frame->width;
    int height = frame->height;
    auto format = AVPixelFormat(frame->format);
    // A negative row length can't be held in the unsigned one of a plane, so the rows are copied
    // into a new frame in top-down order. The copy carries pixels alone, without the frame's time
    // or colours.
    if (frame->linesize[0] < 0) { // Stored bottom row first.
        FrameHandle upright(av_frame_alloc());
        std::tie(upright->width, upright->height, upright->format) = std::tuple(width, height, format);
        if (av_frame_get_buffer(upright.get(), 0) < 0 || av_frame_copy(upright.get(), frame.get()) < 0)
            return nullptr;
        frame = std::move(upright);
    }
    PXPixelBuffer::Planes planes;
    for (std::size_t plane = 0; plane < planes.size(); ++plane)
        planes[plane] = {frame->data[plane], std::size_t(frame->linesize[plane])};
    // The planes point into the frame's memory, so the frame goes along as its owner.
    return std::make_shared<PXPixelBuffer>(
        width, height, pixelFormatOf(withoutRange(format)), planes, std::shared_ptr<AVFrame>(std::move(frame)));
}

} // namespace

std::unique_ptr<VideoDecoder> VideoDecoder::create(
    TLFormatDescriptionRef format, Purpose purpose, int reorderDepth, std::shared_ptr<ZKError>* error)
{
    auto session = sessionFor(*format, AVMEDIA_TYPE_VIDEO, error);
    if (!session)
        return nullptr;
    AVCodecContext& context = session->context();
    context.width = format->video.width;
    context.height = format->video.height;
    context.bits_per_coded_sample = format->video.depth;
    // FFmpeg checks this limit against the size that the stream states too, not just the
    // container's.
    context.max_pixels = mostPixels;
    // Where the stream states a deeper reordering, the decoder takes that instead.
    context.has_b_frames = std::max(reorderDepth, 0);
    context.thread_count = threadCountFor(format->video, purpose);
    // Decoding several frames at once delays the output by about a frame for each further thread;
    // threads that share the slices of one frame add no such delay.
    context.thread_type = purpose == Purpose::LowDelay ? FF_THREAD_SLICE : FF_THREAD_FRAME | FF_THREAD_SLICE;
    auto pool = std::make_unique<DecodedFramePool>();
    pool->install(context);
    if (!session->open(error)) {
        // `pool` was declared after `session`, so on return it would be destroyed first.
        session.reset(); // Before the pool that it may have used.
        return nullptr;
    }
    return std::unique_ptr<VideoDecoder>(new VideoDecoder(std::move(format), std::move(pool), std::move(session)));
}

// `_unitLengthSize` is read from `_format`, as the parameter has been moved from by then.
VideoDecoder::VideoDecoder(
    TLFormatDescriptionRef format, std::unique_ptr<DecodedFramePool> pool, std::unique_ptr<CodecSession> session)
    : _format(std::move(format))
    , _pool(std::move(pool))
    , _session(std::move(session))
    , _unitLengthSize(unitLengthSizeOf(*_format))
{
}

VideoDecoder::~VideoDecoder() = default;

bool VideoDecoder::send(const TLSampleBuffer& sample, Need need)
{
    // Reports success without decoding: no later picture needs this one, so leaving it out does
    // the decoder no harm. Other formats, and samples that can't be judged, rely on `skip_frame`
    // below.
    if (need == Need::ReferenceOnly && _unitLengthSize
        && isDisposable(sample.data.contiguous().bytes(), *_unitLengthSize))
        return true;
    // Set anew for each sample that is decoded, since the context keeps the value from the last
    // one.
    _session->context().skip_frame = need == Need::Picture ? AVDISCARD_DEFAULT : AVDISCARD_NONREF;
    const auto& palette = _format->video.palette;
    return _session->decode(
        sample, {reinterpret_cast<const std::uint8_t*>(palette.data()), palette.size() * sizeof palette[0]});
}

VideoDecoder::Resources VideoDecoder::resources() const
{
    return {.threadCount = _session->context().thread_count, .pictureBufferCount = _pool->bufferCount()};
}

// A null packet starts draining: `receive` then gives the pictures held back for reordering or by
// threads. The decoder takes no more samples until `reset`.
void VideoDecoder::finish() { avcodec_send_packet(&_session->context(), nullptr); }
void VideoDecoder::reset() { avcodec_flush_buffers(&_session->context()); }

std::optional<VideoFrame> VideoDecoder::receive()
{
    FrameHandle frame = _session->decodedFrame();
    if (!frame)
        return std::nullopt;
    // Time, damage and traits are read before the frame is moved into the pixel buffer.
    TLTime time = _session->timeOf(*frame);
    const bool isDamaged = frame->decode_error_flags != 0 || (frame->flags & AV_FRAME_FLAG_CORRUPT) != 0;
    PictureTraits traits = traitsOf(*frame, _format->video);
    auto pixels = pixelBufferOver(std::move(frame));
    if (!pixels)
        return std::nullopt;
    pixels->setTraits(traits);
    return VideoFrame {std::move(pixels), time, isDamaged};
}

std::unique_ptr<AudioDecoder> AudioDecoder::create(TLFormatDescriptionRef format, std::shared_ptr<ZKError>* error)
{
    auto session = sessionFor(*format, AVMEDIA_TYPE_AUDIO, error);
    if (!session)
        return nullptr;
    const AudioStreamBasicDescription& stream = format->audio.stream;
    AVCodecContext& context = session->context();
    // Rounds to the nearest whole rate, so 44099.6 becomes 44100 rather than 44099.
    context.sample_rate = saturatingCast<int>(stream.mSampleRate + 0.5);
    context.block_align = saturatingCast<int>(stream.mBytesPerPacket);
    context.bits_per_coded_sample = saturatingCast<int>(stream.mBitsPerChannel);
    context.bit_rate = format->audio.bitRate;
    // With this flag FFmpeg leaves samples marked for skipping in its output and just reports
    // them, so decoded frames keep their full length.
    context.flags2 |= AV_CODEC_FLAG2_SKIP_MANUAL;
    av_channel_layout_default(&context.ch_layout, saturatingCast<int>(stream.mChannelsPerFrame));
    if (!session->open(error))
        return nullptr;
    return std::unique_ptr<AudioDecoder>(new AudioDecoder(std::move(format), std::move(session)));
}

AudioDecoder::AudioDecoder(TLFormatDescriptionRef format, std::unique_ptr<CodecSession> session)
    : _format(std::move(format))
    , _session(std::move(session))
    , _frameSizes(frameSizesOf(*_format))
{
}

AudioDecoder::~AudioDecoder() = default;

bool AudioDecoder::send(const TLSampleBuffer& sample)
{
    return _frameSizes.empty() ? _session->decode(sample) : sendFrames(sample);
}

// Splits a sample of several speech frames, for a decoder that takes one at a time. False means
// that some frame failed or that the last was cut short; the frames decoded before it stay queued.
bool AudioDecoder::sendFrames(const TLSampleBuffer& sample)
{
    const Data bytes = sample.data.contiguous();
    TLSampleBuffer frame = sample;
    bool isWhole = true;
    for (std::size_t offset = 0; offset < bytes.size();) {
        // A first byte of 0x3C gives type 7, which is 32 bytes in narrow speech, so a 64-byte
        // sample of two such frames is cut at 0 and 32.
        std::size_t size = _frameSizes[bytes[offset] >> 3 & 15];
        if (size > bytes.size() - offset)
            return false;
        frame.data = bytes.slice(offset, size);
        // The call stands before `isWhole` so that a failed frame doesn't keep those after it from
        // being decoded.
        isWhole = _session->decode(frame) && isWhole;
        // Only the first frame has the sample's time; those after it follow on.
        frame.presentationTime = frame.decodeTime = kTLTimeInvalid;
        // The output is taken after each frame, since a decoder may refuse further input while its
        // output waits.
        while (auto frames = decodedFrames())
            _decoded.push_back(*std::move(frames));
        offset += size;
    }
    return isWhole;
}

void AudioDecoder::finish() { avcodec_send_packet(&_session->context(), nullptr); }

void AudioDecoder::reset()
{
    avcodec_flush_buffers(&_session->context());
    _decoded.clear();
    // Otherwise a frame without a time would carry on from the place before the reset.
    _nextTime = kTLTimeInvalid;
}

std::optional<AudioFrames> AudioDecoder::receive()
{
    // Queued frames are older than what the decoder still holds, so they go first.
    if (_decoded.empty())
        return decodedFrames();
    AudioFrames frames = std::move(_decoded.front());
    _decoded.pop_front();
    return frames;
}

std::optional<AudioFrames> AudioDecoder::decodedFrames()
{
    FrameHandle frame = _session->decodedFrame();
    if (!frame)
        return std::nullopt;
    AudioFrames frames = audioFramesOf(*frame);
    // Of several frames in one sample, only the first has a time.
    frames.time = frame->pts == AV_NOPTS_VALUE ? _nextTime : _session->timeOf(*frame);
    // Kept for a following frame that has no time: 160 samples at 8000 Hz put it 20 ms after this
    // one.
    _nextTime = frames.time + TLTimeMake(frame->nb_samples, frame->sample_rate);
    return frames;
}

} // namespace lumavex

/*
 * Compresses pictures and sound with FFmpeg codecs, through a `CodecSession` that each encoder
 * owns. Both `create` functions fill in the codec context first, then open the session, and only
 * then construct the encoder, whose format is read from the opened session. A picture is converted
 * if it doesn't fit, wrapped without a copy and sent, while its duration waits in a map for the
 * sample with the same time. Sound is converted, gathered in `_waiting`, cut into packets of the
 * codec's size and timed by a running count of frames; its samples are moved to a queue as they
 * come out.
 */
#include <lumavex/platform/media/Encoder.h>

#include <lumavex/platform/base/ByteReader.h>
#include <lumavex/platform/base/ByteWriter.h>
#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/media/CodecSession.h>
#include <lumavex/platform/media/FFmpegPixels.h>
#include <lumavex/platform/media/FFmpegSound.h>

extern "C" {
#include <libavutil/opt.h>
}

namespace lumavex {
namespace {

std::unique_ptr<CodecSession> sessionFor(
    const TLFormatDescription& format, AVMediaType type, std::shared_ptr<ZKError>* error)
{
    // A tag may name a codec of the other media type, such as "mp4a" given to the video encoder.
    // It is passed on as null, just like a codec that wasn't found.
    const AVCodec* codec = encoderFor(format);
    auto session = CodecSession::create(codec && codec->type == type ? codec : nullptr);
    if (!session) {
        auto text = formatString("There is no encoder for \"%@\".", printableFourCC(format.mediaSubType));
        return failWith(error, ZKError::errorWithStatus(errNoCodec, text));
    }
    // Puts the parameter sets in the stream's header instead of in the key frames. `formatOf`
    // needs them there for the configuration, and the flag counts only if it is set before the
    // session opens.
    session->context().flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    return session;
}

/// The profile of each tag of the intra-frame editing codec, which the encoder takes from the tag; -1
/// for none.
int editingProfileOf(Tetrakind tag)
{
    constexpr std::pair<std::string_view, int> profiles[]
        = {{"apco", 0}, {"apcs", 1}, {"apcn", 2}, {"apch", 3}, {"ap4h", 4}, {"ap4x", 5}};
    for (auto [name, profile] : profiles)
        if (fourCC(name) == tag)
            return profile;
    // `wantedPixelFormat` takes -1 as one of the profiles without alpha, and
    // `VideoEncoder::create` then leaves the context's profile and tag alone.
    return -1;
}

/// The intra-frame editing codec, known by its container tag like any other.
AVCodecID editingCodec()
{
    static const AVCodecID codec = codecIDOf({kTLMediaType_Video, fourCC("apcn")});
    return codec;
}

AVPixelFormat wantedPixelFormat(const AVCodecContext& context, const VideoEncoder::Settings& settings)
{
    if (context.codec_id == AV_CODEC_ID_PNG)
        return AV_PIX_FMT_RGB24;
    // The 4444 profiles keep alpha; the others sample colour at half the width, in ten bits.
    if (context.codec_id == editingCodec())
        return editingProfileOf(settings.codec) >= 4 ? AV_PIX_FMT_YUVA444P10 : AV_PIX_FMT_YUV422P10;
    return AV_PIX_FMT_YUV420P;
}

void chooseColorAndSize(AVCodecContext& context, const VideoEncoder::Settings& settings)
{
    // An encoder that lists no formats gets the wanted one as it is. Otherwise the nearest listed
    // one is taken, so later code must read `pix_fmt` and not assume the wish was met.
    const AVPixelFormat* offered = context.codec->pix_fmts;
    AVPixelFormat wanted = wantedPixelFormat(context, settings);
    context.pix_fmt = offered ? avcodec_find_best_pix_fmt_of_list(offered, wanted, false, nullptr) : wanted;
    const AVPixFmtDescriptor& layout = *av_pix_fmt_desc_get(context.pix_fmt);
    // Clears the low bits that the colour planes can't represent: with 4:2:0 a width of 1921
    // becomes 1921 >> 1 << 1 = 1920. With 4:2:2 the vertical shift is 0, so an odd height stays.
    context.width = settings.width >> layout.log2_chroma_w << layout.log2_chroma_w;
    context.height = settings.height >> layout.log2_chroma_h << layout.log2_chroma_h;
    if (layout.flags & AV_PIX_FMT_FLAG_RGB)
        return;
    // Codecs that can't state a matrix are read with the one that is usual for the size.
    bool isJPEG = context.codec_id == AV_CODEC_ID_MJPEG;
    // Uses the rounded size, which is why the matrix is chosen last. JPEG gets the BT.601 matrix
    // and full range whatever its size.
    bool isHighDefinition = !isJPEG && usualColorMatrix(context.width, context.height) == ColorDescription::bt709;
    context.colorspace = isHighDefinition ? AVCOL_SPC_BT709 : AVCOL_SPC_SMPTE170M;
    context.color_range = isJPEG ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
}

void applyProperties(AVCodecContext& context, const Dictionary& properties)
{
    // Quality matters only where no bit rate is given: both branches below test `bit_rate` for 0
    // before they use it.
    double quality = std::clamp(properties[kCXCompressionPropertyKey_Quality].as<double>().value_or(0.5), 0.0, 1.0);
    context.bit_rate = properties[kCXCompressionPropertyKey_AverageBitRate].integerValue();
    // Finds a fraction whose terms don't exceed 100,000, so 29.97 becomes 2997/100. Frame times
    // don't depend on it; they are counted in `time_base`.
    context.framerate
        = av_d2q(properties[kCXCompressionPropertyKey_ExpectedFrameRate].as<double>().value_or(30), 100'000);
    context.gop_size = properties[kCXCompressionPropertyKey_MaxKeyFrameInterval].as<int>().value_or(context.gop_size);
    if (!properties[kCXCompressionPropertyKey_AllowFrameReordering].as<bool>().value_or(true))
        context.max_b_frames = 0;

    // Makes the encoder write each unit after its length instead of after a start code.
    // `configurationRecord` reads the parameter sets by those lengths.
    if (context.codec_id == AV_CODEC_ID_H264 || context.codec_id == AV_CODEC_ID_HEVC) {
        // Each of the two encoders ignores the other's option.
        av_opt_set(context.priv_data, "x264-params", "annexb=0", 0);
        av_opt_set(context.priv_data, "x265-params", "log-level=none", 0);
        av_opt_set(context.priv_data, "preset",
            properties[kCXCompressionPropertyKey_RealTime].boolValue() ? "veryfast" : "medium", 0);
        // A lower factor means better quality: quality 0 gives 35, 0.5 gives 23 and 1 gives 11.
        if (context.bit_rate == 0)
            av_opt_set_double(context.priv_data, "crf", 35 - 24 * quality, 0);
    } else if (context.bit_rate == 0) {
        // The quantizer runs from 10 at quality 0 to 1 at quality 1. The default of 0.5 gives 5.5,
        // which is 649 in FFmpeg's lambda units of 118 to a step. `send` copies the value to each
        // frame.
        context.flags |= AV_CODEC_FLAG_QSCALE;
        context.global_quality = saturatingCast<int>(FF_QP2LAMBDA * (10 - 9 * quality));
    }
}

/// An "avcC" record from the encoder's sequence and picture parameter sets, each after its length.
Data configurationRecord(const Data& parameterSets)
{
    // With a sequence set of 24 bytes and a picture set of 4, the input is 4 + 24 + 4 + 4 = 36
    // bytes and the record 5 + 27 + 7 = 39.
    ByteReader in(parameterSets.bytes());
    Bytes sequence = in.bytes(in.u32());
    Bytes picture = in.bytes(in.u32());
    // The record repeats the three bytes after the sequence set's first, its profile,
    // compatibility flags and level, so at least four must be there. Input that can't be read this
    // way is returned unchanged.
    if (in.failed() || sequence.size() < 4)
        return parameterSets;
    // In 0xFF the low two bits hold the length size less one, 3 for four bytes; in 0xE1 the low
    // five bits hold the count, 1. The bits above them are reserved and set.
    constexpr std::uint8_t version = 1, fourByteLengths = 0xFF, oneSequenceSet = 0xE1, onePictureSet = 1;
    ByteWriter out;
    out.u8(version);
    out.bytes(sequence.subspan(1, 3));
    out.u8(fourByteLengths);
    for (auto [count, set] : {std::pair(oneSequenceSet, sequence), std::pair(onePictureSet, picture)}) {
        out.u8(count);
        out.u16(set.size());
        out.bytes(set);
    }
    return out.take();
}

TLFormatDescriptionRef formatOf(const CodecSession& session)
{
    // Works on a copy of the session's description, which is changed here and then shared as
    // const.
    TLFormatDescription format = session.encodedFormat();
    // One codec of several tags is stored under the tag that was asked for.
    if (session.context().codec_id == editingCodec() && session.context().codec_tag)
        format.mediaSubType = __builtin_bswap32(session.context().codec_tag);
    if (session.context().codec_id == AV_CODEC_ID_H264)
        format.configuration = configurationRecord(format.configuration);
    return std::make_shared<const TLFormatDescription>(std::move(format));
}

/// A frame that keeps the buffer alive for as long as the encoder holds it.
FrameHandle frameOver(const PXPixelBufferRef& pixels)
{
    // The planes are borrowed, not copied. The caller still has to set the pixel format, time and
    // quality.
    FrameHandle frame(av_frame_alloc());
    frame->width = pixels->width();
    frame->height = pixels->height();
    for (std::size_t plane = 0; plane < pixels->planes().size(); ++plane) {
        frame->data[plane] = pixels->planes()[plane].bytes;
        frame->linesize[plane] = int(pixels->planes()[plane].bytesPerRow);
    }
    // The buffer's size is 0 because it only carries ownership: its opaque pointer is a
    // `PXPixelBufferRef` on the heap, deleted when FFmpeg drops its last reference. Without a
    // buffer FFmpeg would copy the pixels to keep them, and the read-only flag stops an encoder
    // from writing into the caller's picture.
    auto release = [](void* held, std::uint8_t*) { delete static_cast<PXPixelBufferRef*>(held); };
    frame->buf[0]
        = av_buffer_create(pixels->baseAddress(), 0, release, new PXPixelBufferRef(pixels), AV_BUFFER_FLAG_READONLY);
    return frame;
}

} // namespace

std::unique_ptr<VideoEncoder> VideoEncoder::create(const Settings& settings, std::shared_ptr<ZKError>* error)
{
    auto session = sessionFor({kTLMediaType_Video, settings.codec}, AVMEDIA_TYPE_VIDEO, error);
    if (!session)
        return nullptr;
    AVCodecContext& context = session->context();
    // MPEG-4 video stores its clock rate in 16 bits, so 65535 still fits but the default timescale
    // of 90000 doesn't and becomes 30000. `send` therefore takes the timescale from the context,
    // not from the settings.
    bool hasShortClock = context.codec_id == AV_CODEC_ID_MPEG4 && settings.timescale > UINT16_MAX;
    context.time_base = {1, hasShortClock ? 30000 : settings.timescale};
    // Zero lets FFmpeg choose the number of threads.
    context.thread_count = 0;
    chooseColorAndSize(context, settings);
    applyProperties(context, settings.properties);
    // The tag is byte-swapped because FFmpeg keeps the first character in the lowest byte.
    // `formatOf` swaps it back to name the format.
    if (int profile = editingProfileOf(settings.codec); context.codec_id == editingCodec() && profile >= 0) {
        context.profile = profile;
        context.codec_tag = __builtin_bswap32(settings.codec);
    }
    return session->open(error) ? std::unique_ptr<VideoEncoder>(new VideoEncoder(std::move(session))) : nullptr;
}

// `_format` is made from the member, since the parameter has been moved from by then. This relies
// on `_session` being declared before `_format`.
VideoEncoder::VideoEncoder(std::unique_ptr<CodecSession> session)
    : _session(std::move(session))
    , _format(formatOf(*_session))
{
}

VideoEncoder::~VideoEncoder() = default;

Dictionary VideoEncoder::pixelBufferAttributes() const
{
    // Read from the context, so the size is the rounded one and the format the one that was really
    // chosen.
    const AVCodecContext& context = _session->context();
    return {{kPXPixelBufferPixelFormatTypeKey, pixelFormatOf(context.pix_fmt)}, {kPXPixelBufferWidthKey, context.width},
        {kPXPixelBufferHeightKey, context.height}};
}

PXPixelBufferRef VideoEncoder::conformed(const PXPixelBufferRef& pixels)
{
    const AVCodecContext& context = _session->context();
    const ColorDescription& color = _format->video.traits.color;
    // If the encoder's format names no matrix, the picture's colour is accepted as it is.
    // Otherwise both matrix and range must match, or the picture would be shown with the wrong
    // colours.
    bool hasColor = color.matrix == ColorDescription::unspecified
        || (pixels->colorMatrix() == color.matrix && pixels->traits().color.isFullRange == color.isFullRange);
    // A buffer with hidden edges, such as 1088 rows of which 1080 are seen, is converted even if
    // its format fits, since the encoder would otherwise encode the edges too.
    bool isAllSeen = pixels->cleanRect().size == pixels->encodedSize();
    if (hasColor && isAllSeen && pixels->isCompatibleWithAttributes(pixelBufferAttributes()))
        return pixels;
    auto converted = _pool.createPixelBuffer(context.width, context.height, pixelFormatOf(context.pix_fmt));
    if (!converted)
        return nullptr;
    // The new picture states the encoder's colour, not the source's. The clean rectangle alone is
    // then given the whole of the target.
    converted->setTraits(_format->video.traits);
    return _transfer.transfer(*pixels, pixels->cleanRect(), *converted, {{}, converted->encodedSize()}) == noErr
        ? converted
        : nullptr;
}

bool VideoEncoder::send(const PXPixelBufferRef& pixels, TLTime time, TLTime duration, std::shared_ptr<ZKError>* error)
{
    auto input = pixels ? conformed(pixels) : nullptr;
    if (!input)
        return failWith(
            error, ZKError::errorWithStatus(errBadMediaData, "The picture can't be converted for the encoder."));
    const AVCodecContext& context = _session->context();
    std::int32_t timescale = context.time_base.den;
    FrameHandle frame = frameOver(input);
    frame->format = context.pix_fmt;
    frame->quality = context.global_quality;
    // The duration is filed under the time in ticks, not under `time`, because the sample comes
    // back with the time that the frame was given. Two pictures on the same tick would share one
    // entry, the later duration replacing the earlier.
    frame->pts = time.ticks(timescale);
    _durationsByTime[TLTimeMake(frame->pts, timescale)] = TLTimeConvertScale(duration, timescale);
    return _session->encode(frame.get(), error);
}

// A null frame tells the encoder that the stream has ended, which releases the pictures held back
// for reordering.
void VideoEncoder::finish() { _session->encode(nullptr, nullptr); }

std::optional<TLSampleBuffer> VideoEncoder::receive()
{
    auto sample = _session->encodedSample();
    if (!sample)
        return std::nullopt;
    sample->format = _format;
    // Looked up by time because samples come in decode order: pictures 0, 1, 2 may come out as 0,
    // 2, 1. Extracting the entry keeps the map from growing; without one, the sample keeps the
    // duration that the session gave it.
    if (auto given = _durationsByTime.extract(sample->presentationTime))
        sample->duration = given.mapped();
    return sample;
}

std::unique_ptr<AudioEncoder> AudioEncoder::create(
    const AudioStreamBasicDescription& stream, const Dictionary& properties, std::shared_ptr<ZKError>* error)
{
    auto session = sessionFor({.mediaType = kTLMediaType_Audio, .mediaSubType = stream.mFormatID, .audio = {stream}},
        AVMEDIA_TYPE_AUDIO, error);
    if (!session)
        return nullptr;
    constexpr std::int64_t usualBitRatePerChannel = 64'000;
    AVCodecContext& context = session->context();
    // Takes the first sample format that the encoder lists; `frameForEncoder` gets the context
    // along with the floats.
    context.sample_fmt = context.codec->sample_fmts[0];
    context.sample_rate = saturatingCast<int>(stream.mSampleRate);
    // One tick is one frame of sound, so `encode` can use its count of frames as the time.
    context.time_base = {1, context.sample_rate};
    // Without a given rate, stereo gets 2 × 64,000 = 128,000 bits per second.
    context.bit_rate = properties[kCXCompressionPropertyKey_AverageBitRate].as<std::int64_t>().value_or(
        usualBitRatePerChannel * stream.mChannelsPerFrame);
    av_channel_layout_default(&context.ch_layout, saturatingCast<int>(stream.mChannelsPerFrame));
    return session->open(error) ? std::unique_ptr<AudioEncoder>(new AudioEncoder(std::move(session))) : nullptr;
}

// The converter is set up from the opened context, so its output has the rate and channels that
// the encoder works with.
AudioEncoder::AudioEncoder(std::unique_ptr<CodecSession> session)
    : _session(std::move(session))
    , _format(formatOf(*_session))
    , _converter(_session->context().sample_rate, _session->context().ch_layout.nb_channels)
{
}

AudioEncoder::~AudioEncoder() = default;

bool AudioEncoder::send(AudioFrames frames, std::shared_ptr<ZKError>* error)
{
    // Only the first call sets the clock, such as 96000 for a start at 2 s and 48 kHz; the times
    // of later calls are not looked at. It must come before `frames` is moved from.
    if (!_nextFrame)
        _nextFrame = frames.time.ticks(_session->context().sample_rate);
    return append(_converter.convert(std::move(frames)), false, error);
}

bool AudioEncoder::finish(std::shared_ptr<ZKError>* error)
{
    // The converter's remainder has to go in before the null frame, which ends the stream. If that
    // fails the encoder isn't drained, but samples already made are still collected.
    bool succeeded = append(_converter.finish(), true, error) && _session->encode(nullptr, error);
    collect();
    return succeeded;
}

bool AudioEncoder::append(const AudioFrames& frames, bool isLast, std::shared_ptr<ZKError>* error)
{
    _waiting.insert(_waiting.end(), frames.samples.begin(), frames.samples.end());
    // A view into `_waiting`, which therefore must not change until the loop is done.
    std::span<const float> rest = _waiting;
    int framesPerPacket = _session->context().frame_size;
    // For 1024 frames of stereo a packet is 2048 floats: of 5000 waiting, two packets go out and
    // 904 floats stay. A frame size of 0 means that the codec takes any amount, so everything goes
    // at once. Only the last packet of the stream may be short.
    std::size_t packetSize = framesPerPacket > 0 ? std::size_t(framesPerPacket) * frames.channelCount : rest.size();
    bool succeeded = true;
    while (succeeded && !rest.empty() && (isLast || rest.size() >= packetSize)) {
        auto packet = rest.first(std::min(packetSize, rest.size()));
        rest = rest.subspan(packet.size());
        succeeded = encode(packet, error);
    }
    // Keeps just the unsent tail. A packet that failed has already left `rest`, so it isn't sent
    // again.
    _waiting.erase(_waiting.begin(), _waiting.end() - std::ptrdiff_t(rest.size()));
    return succeeded;
}

bool AudioEncoder::encode(std::span<const float> samples, std::shared_ptr<ZKError>* error)
{
    FrameHandle frame = frameForEncoder(samples, _session->context());
    if (!frame)
        return failWith(error, ZKError::errorWithStatus(errOutOfMemory, "There is no memory for the sound."));
    // The frame gets the current count, and the count moves on by its length: 96000, then 97024
    // after 1024 frames. It moves on even if encoding then fails, so later sound keeps its place.
    frame->pts = std::exchange(*_nextFrame, *_nextFrame + frame->nb_samples);
    bool succeeded = _session->encode(frame.get(), error);
    // Emptied after every frame, since an FFmpeg encoder may refuse input while its output waits
    // to be read.
    collect();
    return succeeded;
}

void AudioEncoder::collect()
{
    const AudioStreamBasicDescription& stream = _format->audio.stream;
    while (auto sample = _session->encodedSample()) {
        sample->format = _format;
        // Uncompressed sound is counted from its bytes: 4096 bytes of 16-bit stereo, at 4 a frame,
        // are 1024 samples. A compressed sample is a single packet that starts at 0 and fills the
        // data.
        if (stream.mFormatID == kAudioFormatLinearPCM)
            sample->sampleCount = sample->data.size() / stream.mBytesPerFrame;
        else
            sample->packetDescriptions = {{0, 0, std::uint32_t(sample->data.size())}};
        _encoded.push_back(std::move(*sample));
    }
}

std::optional<TLSampleBuffer> AudioEncoder::receive()
{
    // Reads only the queue, since `collect` has already taken the samples from the session.
    if (_encoded.empty())
        return std::nullopt;
    TLSampleBuffer sample = std::move(_encoded.front());
    _encoded.pop_front();
    return sample;
}

} // namespace lumavex

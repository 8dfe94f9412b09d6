/*
 * Translates between FFmpeg's codecs, tags and stream parameters and the platform's format
 * descriptions. `codecIDOf` goes from a description to a codec, trying the codec's name, then the
 * layout of linear sound, then the tag; `formatFromCodecParameters` goes the other way and records
 * the name. Both directions look in the tables here before FFmpeg's own. FFmpeg keeps a tag's
 * first character in the lowest byte and `Tetrakind` in the highest, so tags are byte-swapped
 * wherever they cross over.
 */
#include <lumavex/platform/media/FFmpeg.h>

#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/media/FFmpegPixels.h>

#include <cstdlib>
#include <mutex>

extern "C" {
#include <libavformat/avformat.h>
}

namespace lumavex {
namespace {

// Several tags may lead to one codec, but `movieFileTagOf` returns the first entry for it, so the
// preferred tag must come first: AAC is written as "mp4a", though `kAudioFormatAAC` finds it too.
struct TaggedCodec {
    AVCodecID codec;
    Tetrakind tag;
};

/// These hold over FFmpeg's own tables, which lack them or prefer another tag.
constexpr TaggedCodec taggedCodecs[] = {
    {AV_CODEC_ID_H264, fourCC("avc1")},
    {AV_CODEC_ID_HEVC, fourCC("hvc1")},
    {AV_CODEC_ID_VP9, fourCC("vp09")},
    {AV_CODEC_ID_AV1, fourCC("av01")},
    {AV_CODEC_ID_MPEG4, fourCC("mp4v")},
    {AV_CODEC_ID_AAC, fourCC("mp4a")},
    {AV_CODEC_ID_AAC, kAudioFormatAAC},
    {AV_CODEC_ID_MP3, fourCC(".mp3")},
    {AV_CODEC_ID_OPUS, fourCC("Opus")},
    {AV_CODEC_ID_FLAC, fourCC("fLaC")},
};

// `flags` holds only the sign, float and byte order flags, and is compared for equality after
// `linearCodecOf` has masked out the rest.
struct LinearCodec {
    AVCodecID codec;
    std::uint32_t bits;
    std::uint32_t flags;
};

// An entry with neither `integer` nor `real` is unsigned.
constexpr std::uint32_t integer = kAudioFormatFlagIsSignedInteger;
constexpr std::uint32_t real = kAudioFormatFlagIsFloat;
constexpr std::uint32_t bigEndian = kAudioFormatFlagIsBigEndian;
constexpr LinearCodec linearCodecs[] = {
    {AV_CODEC_ID_PCM_U8, 8, 0},
    {AV_CODEC_ID_PCM_S8, 8, integer},
    {AV_CODEC_ID_PCM_S16LE, 16, integer},
    {AV_CODEC_ID_PCM_S16BE, 16, integer | bigEndian},
    {AV_CODEC_ID_PCM_U16LE, 16, 0},
    {AV_CODEC_ID_PCM_U16BE, 16, bigEndian},
    {AV_CODEC_ID_PCM_S24LE, 24, integer},
    {AV_CODEC_ID_PCM_S24BE, 24, integer | bigEndian},
    {AV_CODEC_ID_PCM_S32LE, 32, integer},
    {AV_CODEC_ID_PCM_S32BE, 32, integer | bigEndian},
    {AV_CODEC_ID_PCM_F32LE, 32, real},
    {AV_CODEC_ID_PCM_F32BE, 32, real | bigEndian},
    {AV_CODEC_ID_PCM_F64LE, 64, real},
    {AV_CODEC_ID_PCM_F64BE, 64, real | bigEndian},
};

AVCodecID linearCodecOf(const AudioStreamBasicDescription& stream)
{
    // Other flags, such as packing, don't decide the codec. Byte order is dropped up to 8 bits, so
    // signed 8-bit sound marked big-endian still matches `AV_CODEC_ID_PCM_S8`. A size that isn't
    // listed, such as 20 bits, gives no codec.
    std::uint32_t flags = stream.mFormatFlags & (integer | real | (stream.mBitsPerChannel > 8 ? bigEndian : 0));
    for (const auto& linear : linearCodecs) {
        if (linear.bits == stream.mBitsPerChannel && linear.flags == flags)
            return linear.codec;
    }
    return AV_CODEC_ID_NONE;
}

AVCodecID codecWithTag(Tetrakind mediaType, Tetrakind tag)
{
    // This search ignores the media type, so a caller that needs one kind must check the codec's
    // type, as `sessionFor` does in the encoder.
    for (const auto& tagged : taggedCodecs) {
        if (tagged.tag == tag)
            return tagged.codec;
    }
    // Lists of tables that end in null, searched in order: a movie file's meaning of a tag goes
    // before that of AVI.
    const AVCodecTag* videoTags[] = {avformat_get_mov_video_tags(), avformat_get_riff_video_tags(), nullptr};
    const AVCodecTag* audioTags[] = {avformat_get_mov_audio_tags(), nullptr};
    if (tag == 0 || (mediaType != kTLMediaType_Video && mediaType != kTLMediaType_Audio))
        return AV_CODEC_ID_NONE;
    AVCodecID codec = av_codec_get_id(mediaType == kTLMediaType_Video ? videoTags : audioTags, __builtin_bswap32(tag));
    // Sound that has no tag of its own in a movie file is written under "ms" and its WAVE format
    // number, such as "msVo" for Vorbis.
    if (codec == AV_CODEC_ID_NONE && mediaType == kTLMediaType_Audio
        && (tag >> 16) == (std::uint32_t('m') << 8 | 's')) {
        // The low half is the format number as it stands, so it isn't swapped: "msVo" leaves
        // 0x566F, the number of Vorbis.
        const AVCodecTag* waveTags[] = {avformat_get_riff_audio_tags(), nullptr};
        codec = av_codec_get_id(waveTags, tag & 0xFFFF);
    }
    return codec;
}

TLFormatDescription::Video videoOf(const AVCodecParameters& parameters)
{
    TLFormatDescription::Video video {parameters.width, parameters.height};
    // Zero means unknown here and in the fields below, and leaves the description's default in
    // place.
    if (parameters.bits_per_coded_sample > 0)
        video.depth = parameters.bits_per_coded_sample;
    // FFmpeg numbers primaries, transfer and matrix as the video standards do, so the values carry
    // over unchanged. An unspecified range counts as limited.
    video.traits.color = {std::uint16_t(parameters.color_primaries), std::uint16_t(parameters.color_trc),
        std::uint16_t(parameters.color_space), parameters.color_range == AVCOL_RANGE_JPEG};
    if (auto [horizontal, vertical] = parameters.sample_aspect_ratio; horizontal > 0 && vertical > 0)
        video.traits.pixelAspectRatio = {std::uint32_t(horizontal), std::uint32_t(vertical)};
    // Any interlaced order counts as two fields; which field comes first isn't kept.
    if (parameters.field_order != AV_FIELD_UNKNOWN)
        video.traits.fieldCount = parameters.field_order == AV_FIELD_PROGRESSIVE ? 1 : 2;
    return video;
}

TLFormatDescription::Audio audioOf(const AVCodecParameters& parameters)
{
    auto channels = std::uint32_t(parameters.ch_layout.nb_channels);
    // AAC gets `kAudioFormatAAC` as its identifier here, while the description's subtype is the
    // file tag "mp4a".
    TLFormatDescription::Audio audio {
        {
            .mSampleRate = double(parameters.sample_rate),
            .mFormatID = parameters.codec_id == AV_CODEC_ID_AAC ? kAudioFormatAAC : movieFileTagOf(parameters.codec_id),
            .mBytesPerPacket = std::uint32_t(parameters.block_align),
            .mFramesPerPacket = std::uint32_t(parameters.frame_size),
            .mChannelsPerFrame = channels,
            .mBitsPerChannel = std::uint32_t(parameters.bits_per_coded_sample),
        },
        AudioChannelLayout::standard(channels), parameters.bit_rate};
    // Linear sound has its whole stream description replaced, with the sample size and flags from
    // the table.
    for (const auto& linear : linearCodecs) {
        if (linear.codec == parameters.codec_id)
            audio.stream
                = AudioStreamBasicDescription::linearPCM(parameters.sample_rate, channels, linear.bits, linear.flags);
    }
    // The speaker mask is used only if it is in FFmpeg's native order and fits in 32 bits, such as
    // 0x3F for 5.1 with back speakers. Otherwise the standard layout for the channel count stays.
    if (channels > 2 && parameters.ch_layout.order == AV_CHANNEL_ORDER_NATIVE
        && parameters.ch_layout.u.mask <= UINT32_MAX)
        audio.layout = {AudioChannelLayout::useBitmap, std::uint32_t(parameters.ch_layout.u.mask)};
    return audio;
}

} // namespace

void quietenFFmpeg()
{
    // The log level belongs to the whole process, so it is touched once at most, and a level that
    // the application sets afterwards stays.
    static std::once_flag once;
    std::call_once(once, [] {
        // An application that uses FFmpeg too, and has chosen a level, keeps it.
        if (av_log_get_level() == AV_LOG_INFO)
            av_log_set_level(AV_LOG_QUIET);
    });
}

std::shared_ptr<ZKError> errorFromFFmpeg(int code, Errstat status, std::string_view what)
{
    // Zeroed, so the text ends properly whatever is written. With "Opening" as `what`, an
    // out-of-memory code reads "Opening: Cannot allocate memory".
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return ZKError::errorWithStatus(status, formatString("%@: %@", what, std::string_view(text)));
}

AVCodecID codecIDOf(const TLFormatDescription& format)
{
    // The name is exact where a tag may be ambiguous or absent, so it goes first. A name that
    // FFmpeg doesn't know falls through to the checks below.
    if (const auto* named = format.codec.empty() ? nullptr : avcodec_descriptor_get_by_name(format.codec.c_str()))
        return named->id;
    // All linear sound shares one identifier, so only its bits and flags can tell the codec.
    if (format.mediaType == kTLMediaType_Audio && format.audio.stream.mFormatID == kAudioFormatLinearPCM)
        return linearCodecOf(format.audio.stream);
    return codecWithTag(format.mediaType, format.mediaSubType);
}

const AVCodec* encoderFor(const TLFormatDescription& format)
{
    // The result is null if the FFmpeg in use has no such encoder, so callers must check it.
    AVCodecID codec = codecIDOf(format);
    // The other H.264 encoders need hardware that may not be there.
    return codec == AV_CODEC_ID_H264 ? avcodec_find_encoder_by_name("libx264") : avcodec_find_encoder(codec);
}

Tetrakind movieFileTagOf(AVCodecID codec)
{
    for (const auto& tagged : taggedCodecs) {
        if (tagged.codec == codec)
            return tagged.tag;
    }
    const AVCodecTag* tags[] = {avformat_get_mov_video_tags(), avformat_get_mov_audio_tags(), nullptr};
    // Zero if a movie file has no tag for the codec, which `formatFromCodecParameters` tests for.
    return __builtin_bswap32(av_codec_get_tag(tags, codec));
}

TLFormatDescription formatFromCodecParameters(const AVCodecParameters& parameters)
{
    bool isVideo = parameters.codec_type == AVMEDIA_TYPE_VIDEO;
    TLFormatDescription format {isVideo ? kTLMediaType_Video : kTLMediaType_Audio, movieFileTagOf(parameters.codec_id)};
    format.codec = avcodec_get_name(parameters.codec_id);
    // Copied, since the parameters own their extra data and may be freed before the description.
    if (parameters.extradata_size > 0)
        format.configuration = Data::copying(parameters.extradata, parameters.extradata_size);
    if (!isVideo) {
        format.audio = audioOf(parameters);
        return format;
    }
    format.video = videoOf(parameters);
    // Raw video, and codecs with several tags for their variants, are told apart by the source's own tag.
    Tetrakind ownTag = __builtin_bswap32(parameters.codec_tag);
    const AVCodecTag* movieTags[] = {avformat_get_mov_video_tags(), nullptr};
    // Codecs in the table above keep its tag whatever the source used: H.264 is "avc1" from any
    // container.
    bool isSettled = std::ranges::count(taggedCodecs, parameters.codec_id, &TaggedCodec::codec) > 0;
    // The source's own tag wins for raw video, or where no movie tag is known. Otherwise it must
    // be a movie tag of this same codec: "apcn" is kept, so the variant isn't lost to the first
    // tag listed for the codec.
    if (parameters.codec_id == AV_CODEC_ID_RAWVIDEO || !format.mediaSubType
        || (!isSettled && ownTag && av_codec_get_id(movieTags, parameters.codec_tag) == parameters.codec_id))
        format.mediaSubType = ownTag;
    return format;
}

Data dataOfPacket(const AVPacket& packet)
{
    // A packet without a buffer only borrows its bytes, so they are copied.
    if (!packet.buf)
        return Data::copying(packet.data, packet.size);
    // Shares the bytes through a new reference, which keeps them alive after the packet is
    // released. The range comes from the packet, as its data may be just part of the buffer.
    return {Bytes(packet.data, packet.size),
        std::shared_ptr<AVBufferRef>(av_buffer_ref(packet.buf), FFmpegDeleter<av_buffer_unref> {})};
}

} // namespace lumavex

#include <lumavex/platform/media/Codecs.h>

#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/base/FourCharCode.h>
#include <lumavex/platform/media/FFmpeg.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>

namespace lumavex {
namespace {

/// Where FFmpeg's own description is longer than people need.
constexpr std::pair<AVCodecID, std::string_view> shortNames[] = {
    {AV_CODEC_ID_H264, "H.264"},
    {AV_CODEC_ID_HEVC, "HEVC"},
    {AV_CODEC_ID_VP8, "VP8"},
    {AV_CODEC_ID_VP9, "VP9"},
    {AV_CODEC_ID_AV1, "AV1"},
    {AV_CODEC_ID_MPEG4, "MPEG-4 Video"},
    {AV_CODEC_ID_H263, "H.263"},
    {AV_CODEC_ID_PNG, "PNG"},
    {AV_CODEC_ID_AAC, "AAC"},
    {AV_CODEC_ID_MP2, "MP2"},
    {AV_CODEC_ID_MP3, "MP3"},
    {AV_CODEC_ID_OPUS, "Opus"},
    {AV_CODEC_ID_AC3, "AC-3"},
    {AV_CODEC_ID_FLAC, "FLAC"},
};

/// The decoders that this process may no longer use. The list only grows, and is empty nearly always.
class DisabledDecoders {
public:
    static DisabledDecoders& shared()
    {
        static auto& decoders = *new DisabledDecoders;
        return decoders;
    }

    /// AV_CODEC_ID_NONE stands for every codec of the media type.
    void add(Tetrakind mediaType, AVCodecID codec)
    {
        std::scoped_lock lock(_mutex);
        _entries.emplace_back(mediaType, codec);
        _isEmpty = false;
    }

    bool contains(const TLFormatDescription& format)
    {
        if (_isEmpty)
            return false;
        AVCodecID codec = codecIDOf(format);
        std::scoped_lock lock(_mutex);
        return std::ranges::any_of(_entries, [&](const auto& entry) {
            return entry.first == format.mediaType && (entry.second == AV_CODEC_ID_NONE || entry.second == codec);
        });
    }

private:
    std::mutex _mutex;
    std::vector<std::pair<Tetrakind, AVCodecID>> _entries;
    std::atomic<bool> _isEmpty = true;
};

/// Whether FFmpeg has a decoder for the codec. Its decoders never change, and a player asks again
/// after each edit of its movie, so each codec is looked up once.
bool hasDecoder(AVCodecID codec)
{
    static auto& mutex = *new std::mutex;
    static auto& known = *new std::map<AVCodecID, bool>;
    std::scoped_lock lock(mutex);
    auto [found, isNew] = known.try_emplace(codec);
    if (isNew)
        found->second = avcodec_find_decoder(codec) != nullptr;
    return found->second;
}

} // namespace

void disableDecoders(Tetrakind mediaType, Tetrakind codecTag)
{
    AVCodecID codec = codecTag ? codecIDOf({mediaType, codecTag}) : AV_CODEC_ID_NONE;
    if (!codecTag || codec != AV_CODEC_ID_NONE)
        DisabledDecoders::shared().add(mediaType, codec);
}

bool isDecoderDisabled(const TLFormatDescription& format) { return DisabledDecoders::shared().contains(format); }

std::uint32_t decoderVersion() { return avcodec_version(); }

std::string codecOf(const TLFormatDescription& format)
{
    AVCodecID codec = codecIDOf(format);
    return codec == AV_CODEC_ID_NONE ? "" : avcodec_get_name(codec);
}

std::string encoderNameOf(const TLFormatDescription& format)
{
    const AVCodec* encoder = encoderFor(format);
    return encoder ? encoder->name : "";
}

std::optional<std::string> codecDisplayName(const TLFormatDescription& format)
{
    // An encrypted entry may still say what codec lies under it, but nothing here can reach that codec: the
    // entry's own code says what the track holds, for sound as for pictures.
    if (format.isProtected())
        return std::nullopt;
    const AVCodecDescriptor* codec = avcodec_descriptor_get(codecIDOf(format));
    if (!codec)
        return std::nullopt;
    for (auto [id, name] : shortNames) {
        if (id == codec->id)
            return std::string(name);
    }
    return codec->long_name ? codec->long_name : codec->name;
}

std::optional<std::string> codecDisplayName(Tetrakind mediaType, Tetrakind tag)
{
    return codecDisplayName({mediaType, tag});
}

std::optional<std::string> audioFormatName(const TLFormatDescription& format)
{
    const AudioStreamBasicDescription& stream = format.audio.stream;
    auto name = codecDisplayName(format);
    // An encrypted entry is named by its code, and still says how its sound is laid out.
    if (!name && format.isProtected())
        name = printableFourCC(format.mediaSubType);
    if (!name)
        return std::nullopt;
    if (stream.mFormatID == kAudioFormatLinearPCM)
        name = formatString("Linear PCM, %u-bit%@", stream.mBitsPerChannel,
            stream.mFormatFlags & kAudioFormatFlagIsFloat ? " float" : "");
    // A stream that a container describes only in its packets says nothing of its rate or its channels.
    if (stream.mSampleRate > 0)
        *name += formatString(", %.0f Hz", stream.mSampleRate);
    if (stream.mChannelsPerFrame > 0)
        *name += ", " + AudioChannelLayout::standard(stream.mChannelsPerFrame).name();
    return name;
}

std::optional<std::string> audioFormatName(const AudioStreamBasicDescription& stream)
{
    return audioFormatName({.mediaType = kTLMediaType_Audio, .mediaSubType = stream.mFormatID, .audio = {stream}});
}

bool canDecode(const TLFormatDescription& format)
{
    return hasDecoder(codecIDOf(format)) && !isDecoderDisabled(format);
}

Errstat videoPlayabilityOf(const TLFormatDescription& format)
{
    const AVCodec* decoder = avcodec_find_decoder(codecIDOf(format));
    if (!decoder || decoder->type != AVMEDIA_TYPE_VIDEO || isDecoderDisabled(format))
        return errNoCodec;
    // Both configuration records start with a version byte, then the profile.
    Bytes bytes = format.configuration.bytes();
    if ((decoder->id != AV_CODEC_ID_H264 && decoder->id != AV_CODEC_ID_HEVC) || bytes.size() < 2 || !decoder->profiles)
        return noErr;
    int profile = decoder->id == AV_CODEC_ID_H264 ? bytes[1] : bytes[1] & 0x1f;
    // The decoder's profiles carry flags of constraints beside the number that the stream states.
    constexpr int constraints = FF_PROFILE_H264_CONSTRAINED | FF_PROFILE_H264_INTRA;
    for (const AVProfile* known = decoder->profiles; known && known->profile != FF_PROFILE_UNKNOWN; ++known)
        if ((known->profile & ~constraints) == profile)
            return noErr;
    return kTLPlayabilityProfileNotSupported;
}

bool canEncode(Tetrakind mediaType, Tetrakind tag)
{
    if (mediaType == kTLMediaType_Audio && tag == kAudioFormatLinearPCM)
        return true;
    const AVCodec* codec = encoderFor({mediaType, tag});
    return codec && codec->type == (mediaType == kTLMediaType_Video ? AVMEDIA_TYPE_VIDEO : AVMEDIA_TYPE_AUDIO);
}

} // namespace lumavex

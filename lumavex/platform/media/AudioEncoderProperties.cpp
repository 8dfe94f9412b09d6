/*
 * Tells which sample rates and channel layouts can be encoded by looking up FFmpeg's encoder and
 * reading the lists that it publishes. Layouts are reported as tags chosen by channel count alone,
 * through the same function that gives a bitmap or a described layout its tag.
 */
#include <lumavex/platform/media/AudioEncoderProperties.h>

#include <lumavex/platform/media/FFmpeg.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace lumavex {
namespace {

const AVCodec* encoderOf(Tetrakind format)
{
    // Formats are named as the sound descriptions of movie files name them.
    switch (format) {
    case kAudioFormatAAC:
        return avcodec_find_encoder(AV_CODEC_ID_AAC);
    case kAudioFormatLinearPCM:
        return avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
    default:
        return nullptr;
    }
}

// The channel count fills the low half: `tagged(113, 3)` is 7405571, and its low 16 bits give back
// 3.
constexpr std::uint32_t tagged(std::uint32_t index, std::uint32_t channels) { return index << 16 | channels; }

} // namespace

std::uint32_t AudioChannelLayoutTagForChannelCount(std::uint32_t channelCount)
{
    switch (channelCount) {
    case 0:
    case 1:
        return AudioChannelLayout::mono;
    case 2:
        return AudioChannelLayout::stereo;
    case 3:
        // MPEG 3.0 A: left, right, centre.
        return tagged(113, 3);
    case 4:
        return tagged(108, 4);
    case 5:
        return tagged(120, 5);
    case 6:
        return tagged(124, 6);
    case 7:
        return tagged(142, 7);
    case 8:
        return tagged(127, 8);
    // The mask keeps a count above 65535 from spilling into the index.
    default:
        // Discrete channels, without speakers.
        return tagged(147, channelCount & 0xFFFF);
    }
}

std::optional<std::vector<AudioValueRange>> AudioFormatAvailableEncodeSampleRates(Tetrakind format)
{
    const AVCodec* encoder = encoderOf(format);
    if (!encoder)
        return std::nullopt;
    std::vector<AudioValueRange> ranges;
    // A null list means that the encoder states no limit, so it gets the range of zeros instead of
    // an empty answer.
    if (!encoder->supported_samplerates)
        return std::vector<AudioValueRange> {{0, 0}};
    // A rate of 0 ends FFmpeg's list. Each rate becomes a range of one value, such as 44100 to
    // 44100.
    for (const int* rate = encoder->supported_samplerates; *rate != 0; ++rate)
        ranges.push_back({double(*rate), double(*rate)});
    return ranges;
}

std::optional<std::vector<std::uint32_t>> AudioFormatAvailableEncodeChannelLayoutTags(
    const AudioStreamBasicDescription& stream)
{
    const AVCodec* encoder = encoderOf(stream.mFormatID);
    if (!encoder)
        return std::nullopt;
    std::vector<std::uint32_t> tags;
    if (!encoder->ch_layouts) {
        // Any arrangement of the channels: all the published ones of that count.
        tags.push_back(AudioChannelLayoutTagForChannelCount(stream.mChannelsPerFrame));
        return tags;
    }
    // An entry with no channels ends the list. A stream whose count is 0 takes all the layouts.
    for (const AVChannelLayout* layout = encoder->ch_layouts; layout->nb_channels != 0; ++layout)
        if (stream.mChannelsPerFrame == 0 || std::uint32_t(layout->nb_channels) == stream.mChannelsPerFrame)
            tags.push_back(AudioChannelLayoutTagForChannelCount(std::uint32_t(layout->nb_channels)));
    return tags;
}

std::uint32_t AudioFormatTagForChannelLayout(const AudioChannelLayout& layout)
{
    // These two tags carry no count, so it is taken from the bitmap or the descriptions: a bitmap
    // with six bits set gets the tag for 6.
    if (layout.mChannelLayoutTag != AudioChannelLayout::useBitmap
        && layout.mChannelLayoutTag != AudioChannelLayout::useDescriptions)
        return layout.mChannelLayoutTag;
    return AudioChannelLayoutTagForChannelCount(layout.channelCount());
}

} // namespace lumavex

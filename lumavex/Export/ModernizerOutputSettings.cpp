/*
 * Chooses the AAC settings for a source's sound, and tells whether a codec is on a fixed list of
 * RGB ones. genericAudioSettings takes the source's rate, channel count and layout, and passes the
 * rate and the layout through checks against what the encoder offers. Each check has two forms:
 * one asks the encoder, the other is handed the answer and does the deciding. A missing answer
 * lets the source's value through, while an empty one refuses it. No state is kept between calls.
 */
#include <lumavex/Export/ModernizerOutputSettings.h>
#include <lumavex/Export/ModernizerTrace.h>

#include <lumavex/platform/authoring/SROutputSettings.h>

#include <limits>

namespace lumavex {
namespace {

// The index fills the upper 16 bits and the channel count the lower, so 124 with 6 channels gives
// 0x7C0006.
constexpr std::uint32_t layoutTag(std::uint32_t index, std::uint32_t channels) { return index << 16 | channels; }

} // namespace

double validSampleRateForFormatAndTargetRate(double target)
{
    return validSampleRateForFormatAndTargetRate(target, AudioFormatAvailableEncodeSampleRates(kAudioFormatAAC));
}

double validSampleRateForFormatAndTargetRate(double target, const std::optional<std::vector<AudioValueRange>>& ranges)
{
    if (!ranges) {
        modernizerTrace(kModernizerTraceAlways, __func__,
            "AudioFormatGetPropertyInfo / kAudioFormatProperty_AvailableEncodeSampleRates failed -1");
        return target;
    }
    if (ranges->empty())
        return 0.0;
    double best = 0.0;
    double distance = std::numeric_limits<float>::max();
    for (const AudioValueRange& range : *ranges) {
        // A range of 0 to 0 accepts any rate.
        if ((range.mMinimum == 0 && range.mMaximum == 0) || (range.mMinimum <= target && target <= range.mMaximum))
            return target;
        // The end of the range that lies nearer to the target. For a target of 37800 and single
        // rates of 32000 and 44100, the distances are 5800 and 6300, so 32000 is chosen.
        double candidate = range.mMaximum < target ? range.mMaximum : range.mMinimum;
        double away = std::abs(target - candidate);
        // The first of equally near ranges wins.
        if (away < distance) {
            best = candidate;
            distance = away;
        }
    }
    return best;
}

int audioChannelLayoutIsValidForFormat(const AudioChannelLayout& layout)
{
    AudioStreamBasicDescription stream {.mFormatID = kAudioFormatAAC, .mChannelsPerFrame = layout.channelCount()};
    return audioChannelLayoutIsValidForFormat(layout, AudioFormatAvailableEncodeChannelLayoutTags(stream));
}

int audioChannelLayoutIsValidForFormat(
    const AudioChannelLayout& layout, const std::optional<std::vector<std::uint32_t>>& acceptedTags)
{
    // An encoder that can't be asked is given the layout to judge for itself.
    if (!acceptedTags)
        return 1;
    if (acceptedTags->empty())
        return 0;
    return std::ranges::find(*acceptedTags, AudioFormatTagForChannelLayout(layout)) != acceptedTags->end() ? 1 : 0;
}

AudioChannelLayout tagOnlyChannelLayout(std::uint32_t channelsPerFrame)
{
    switch (channelsPerFrame) {
    case 0:
    case 1:
        return {AudioChannelLayout::mono};
    case 4:
        // The second number has to repeat the case's channel count, as it becomes the lower half
        // of the tag.
        return {layoutTag(108, 4)};
    case 5:
        return {layoutTag(120, 5)};
    case 6:
        return {layoutTag(124, 6)};
    case 7:
        return {layoutTag(142, 7)};
    case 8:
        return {layoutTag(127, 8)};
    default:
        // Two, three, and more than the encoder knows speakers for.
        return {AudioChannelLayout::stereo};
    }
}

// Pads a short record with zeros up to the size of one with a single description: 12 bytes get 20
// more. Longer records stay as they are.
Data channelLayoutRecord(const AudioChannelLayout& layout)
{
    constexpr std::size_t recordWithOneDescription = 32;
    Data made = layout.bytes();
    std::vector<std::uint8_t> record(made.begin(), made.end());
    if (record.size() < recordWithOneDescription)
        record.resize(recordWithOneDescription);
    return record;
}

Dictionary genericAudioSettings(const TLFormatDescription* format)
{
    // These values stand when there is no format: two channels, stereo, and a rate of 0.
    double rate = 0.0;
    std::uint32_t channels = 2;
    AudioChannelLayout layout {AudioChannelLayout::stereo};
    if (format) {
        const AudioStreamBasicDescription& stream = format->audio.stream;
        channels = stream.mChannelsPerFrame;
        // A rate of 96000 is capped to 48000. An unknown rate becomes 0, which the lookup then
        // moves to the lowest rate on offer.
        double target = stream.mSampleRate > 0 ? std::min(stream.mSampleRate, 48000.0) : 0.0;
        rate = validSampleRateForFormatAndTargetRate(target);
        if (rate != target)
            modernizerTracef(kModernizerTraceTracks, __func__, "format sample rate is being converted new %g old %g\n",
                rate, target);
        if (format->audio.layout && audioChannelLayoutIsValidForFormat(*format->audio.layout))
            layout = *format->audio.layout;
        else
            layout = tagOnlyChannelLayout(channels);
        modernizerTracef(
            kModernizerTraceTracks, __func__, "Got a channel layout with tag:%x", layout.mChannelLayoutTag);
    }
    return {{SRFormatIDKey, std::int64_t(kAudioFormatAAC)}, {SRSampleRateKey, rate},
        {SRNumberOfChannelsKey, std::int64_t(channels)}, {SRChannelLayoutKey, channelLayoutRecord(layout)}};
}

int isRGBCodec(Tetrakind subType)
{
    // The first two codes are plain numbers, not four characters. The trailing spaces in the last
    // two belong to the code.
    constexpr Tetrakind rgb[]
        = {24, 32, fourCC("cvid"), fourCC("flic"), fourCC("pxlt"), fourCC("rle "), fourCC("smc ")};
    return std::ranges::find(rgb, subType) != std::end(rgb) ? 1 : 0;
}

} // namespace lumavex

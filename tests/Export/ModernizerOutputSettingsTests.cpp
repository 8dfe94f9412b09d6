#include <lumavex/Export/ModernizerOutputSettings.h>
#include <lumavex/platform/authoring/SROutputSettings.h>

#include <gmock/gmock.h>

namespace lumavex::test {
namespace {

TEST(ModernizerOutputSettings, ChoosesTheNearestRateThatTheEncoderTakes)
{
    using Ranges = std::optional<std::vector<AudioValueRange>>;
    struct Case {
        double target;
        Ranges ranges;
        double chosen;
    };
    const Case cases[] = {
        // Neither range holds it: 16 kHz is 6.05 kHz away, 32 kHz 9.95 kHz.
        {22050, Ranges({{32000, 48000}, {8000, 16000}}), 16000},
        {44100, Ranges({{32000, 48000}, {8000, 16000}}), 44100},
        // Equally near: the first range wins.
        {20000, Ranges({{24000, 24000}, {16000, 16000}}), 24000},
        // Any rate, even none.
        {0, Ranges({{0, 0}, {8000, 16000}}), 0},
        {96000, Ranges({{0, 0}}), 96000},
        // An encoder that lists nothing, and one that can't be asked.
        {44100, Ranges(std::vector<AudioValueRange> {}), 0},
        {44100, std::nullopt, 44100},
    };
    for (const Case& each : cases)
        EXPECT_EQ(validSampleRateForFormatAndTargetRate(each.target, each.ranges), each.chosen) << each.target;
}

TEST(ModernizerOutputSettings, KeepsALayoutOnlyWhereTheEncoderTakesIt)
{
    const AudioChannelLayout stereo {AudioChannelLayout::stereo};
    EXPECT_EQ(audioChannelLayoutIsValidForFormat(stereo, std::vector<std::uint32_t> {AudioChannelLayout::stereo}), 1);
    EXPECT_EQ(audioChannelLayoutIsValidForFormat(stereo, std::vector<std::uint32_t> {AudioChannelLayout::mono}), 0);
    EXPECT_EQ(audioChannelLayoutIsValidForFormat(stereo, std::vector<std::uint32_t> {}), 0);
    EXPECT_EQ(audioChannelLayoutIsValidForFormat(stereo, std::nullopt), 1);

    // Without a usable layout, one by the channel count; stereo where the encoder knows no speakers.
    const std::pair<std::uint32_t, std::uint32_t> tags[]
        = {{1, 100 << 16 | 1}, {2, 101 << 16 | 2}, {3, 101 << 16 | 2}, {4, 108 << 16 | 4}, {5, 120 << 16 | 5},
            {6, 124 << 16 | 6}, {7, 142 << 16 | 7}, {8, 127 << 16 | 8}, {9, 101 << 16 | 2}};
    for (auto [channels, tag] : tags)
        EXPECT_EQ(tagOnlyChannelLayout(channels).mChannelLayoutTag, tag) << channels;
}

TEST(ModernizerOutputSettings, EncodesSoundAsAACAtARateAndLayoutThatTheEncoderTakes)
{
    auto settingsFor = [](double rate, std::uint32_t channels, std::optional<AudioChannelLayout> layout) {
        TLFormatDescription format {.mediaType = kTLMediaType_Audio, .mediaSubType = fourCC("lpcm")};
        format.audio.stream
            = AudioStreamBasicDescription::linearPCM(rate, channels, 16, kAudioFormatFlagIsSignedInteger);
        format.audio.layout = std::move(layout);
        return genericAudioSettings(&format);
    };
    auto tagOf = [](const Dictionary& settings) {
        const Data& record = settings[SRChannelLayoutKey].dataValue();
        EXPECT_EQ(record.size(), 32u);
        return AudioChannelLayout::fromBytes(record.bytes())->mChannelLayoutTag;
    };

    Dictionary stereo = settingsFor(96000, 2, AudioChannelLayout {AudioChannelLayout::stereo});
    EXPECT_EQ(stereo[SRFormatIDKey].integerValue(), std::int64_t(SRAudioFormatAAC));
    EXPECT_EQ(stereo[SRSampleRateKey].doubleValue(), 48000.0);
    EXPECT_EQ(stereo[SRNumberOfChannelsKey].integerValue(), 2);
    EXPECT_EQ(tagOf(stereo), AudioChannelLayout::stereo);

    // Three channels keep their count with the stereo tag; six get 5.1.
    Dictionary three = settingsFor(44100, 3, std::nullopt);
    EXPECT_EQ(three[SRNumberOfChannelsKey].integerValue(), 3);
    EXPECT_EQ(tagOf(three), AudioChannelLayout::stereo);
    EXPECT_EQ(tagOf(settingsFor(48000, 6, std::nullopt)), 124u << 16 | 6);

    // A track without a format still gets settings.
    Dictionary none = genericAudioSettings(nullptr);
    EXPECT_EQ(none[SRSampleRateKey].doubleValue(), 0.0);
    EXPECT_EQ(none[SRNumberOfChannelsKey].integerValue(), 2);
}

} // namespace
} // namespace lumavex::test

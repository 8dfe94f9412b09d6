/*
 * Checks the compression presets and the merging of what several outputs want from a decoder.
 * Presets are looked up by identifier, cast to their video or sound class, and then tried on real
 * encoders, compared, summarised and asked for picture sizes. The decompression half feeds wishes
 * one after another into a single options object and reads the agreed result. That object keeps
 * state between calls, so an earlier wish can decide what a later one is still able to change.
 */
#include <lumavex/core/LVAudioCompressionOptions.h>
#include <lumavex/core/LVMediaTypes.h>
#include <lumavex/core/LVResolvedDecompressionOptions.h>
#include <lumavex/core/LVVideoCompressionOptions.h>
#include <lumavex/platform/media/Encoder.h>
#include <tests/support/Frames.h>

#include <gmock/gmock.h>

namespace lumavex::test {
namespace {

template <class Options>
std::shared_ptr<Options> preset(std::string_view identifier)
{
    // Gives null for an unknown identifier and also for a preset of the other media type, so
    // callers must use the class that fits.
    return std::dynamic_pointer_cast<Options>(LVCompressionOptions::compressionOptionsWithIdentifier(identifier));
}

TEST(CompressionOptions, EveryPresetIsNamedAndEncodes)
{
    auto videoPresets = LVCompressionOptions::compressionOptionsIdentifiersForMediaType(LVMediaTypeVideo);
    auto soundPresets = LVCompressionOptions::compressionOptionsIdentifiersForMediaType(LVMediaTypeSound);
    // The two lists together must account for the whole property list; an entry with another media
    // type would make the sums differ.
    EXPECT_EQ(
        videoPresets.size() + soundPresets.size(), LVCompressionOptions::_compressionOptionsPropertyList().size());
    // Without this, empty lists would let both loops pass without testing anything.
    ASSERT_FALSE(videoPresets.empty() || soundPresets.empty());
    for (const auto& identifier : videoPresets) {
        auto options = preset<LVVideoCompressionOptions>(identifier);
        // A name equal to the identifier would mean that no display name was found.
        EXPECT_NE(options->localizedDisplayName(), identifier);
        auto encoder = VideoEncoder::create(
            {options->codecType(), 160, 96, 30, options->cxCompressionProperties().value_or(Dictionary())});
        ASSERT_TRUE(encoder && encoder->send(barCodeFrame(1), kTLTimeZero, TLTimeMake(1, 30))) << identifier;
        // An encoder may hold a frame back until it knows that no more will follow, so finish
        // comes before receive.
        encoder->finish();
        EXPECT_TRUE(encoder->receive()) << identifier;
    }
    for (const auto& identifier : soundPresets) {
        auto options = preset<LVAudioCompressionOptions>(identifier);
        EXPECT_NE(options->localizedDisplayName(), identifier);
        EXPECT_TRUE(AudioEncoder::create(options->audioStreamBasicDescription())) << identifier;
        // Layout and stream description are stored separately in a preset and have to agree on the
        // number of channels.
        EXPECT_EQ(AudioChannelLayout::fromBytes(options->channelLayout()->bytes())->channelCount(),
            options->audioStreamBasicDescription().mChannelsPerFrame);
    }
}

TEST(CompressionOptions, RefusesWhatCannotBeUsed)
{
    using enum LVCompressionOptions::Visibility;
    auto canUse = LVCompressionOptions::_canUseCompressionOptionsWithDescription;
    EXPECT_TRUE(canUse({{"mediaType", "vide"}, {"codecType", "avc1"}}, Any));
    // The same description is usable when any visibility will do, but doesn't count as public.
    EXPECT_FALSE(canUse({{"mediaType", "vide"}, {"codecType", "avc1"}}, Public));
    // The codec has to belong to the media type, and text has no compression options at all,
    // whatever the codec.
    EXPECT_FALSE(canUse({{"mediaType", "soun"}, {"codecType", "avc1"}}, Any));
    EXPECT_FALSE(canUse({{"mediaType", "text"}, {"codecType", "aac "}}, Any));
    EXPECT_FALSE(LVCompressionOptions::compressionOptionsWithIdentifier("nothing"));

    auto withLayout = [](std::vector<std::uint8_t> layout) {
        return LVCompressionOptions::compressionOptionsWithDescription(
            {{"identifier", "mine"}, {"mediaType", "soun"}, {"channelLayout", Data(std::move(layout))}});
    };
    // A preset that the string table doesn't name shows the key that it lacks.
    EXPECT_EQ(withLayout({0, 100, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0})->localizedDisplayName(), "mine_displayName");
    // One byte less than the accepted layout is refused, and so is one of full length with other
    // contents: both size and contents are checked before a preset is made.
    EXPECT_FALSE(withLayout({0, 100, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(withLayout({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
}

TEST(CompressionOptions, DescribeAndCompareTheirSettings)
{
    auto large = preset<LVVideoCompressionOptions>("LVCompressionOptionsH264Video720p");
    auto sound = preset<LVAudioCompressionOptions>("LVCompressionOptionsAACAudio");
    EXPECT_EQ(large->localizedCompressionOptionsSummary(), "Codec: H.264\nSize: up to 1280 × 720");
    // An unknown codec is shown by its code without the trailing space, and a size of 0 × 0 adds
    // no second line.
    EXPECT_EQ(LVVideoCompressionOptions(fourCC("zzz "), 1, 0, 0).localizedCompressionOptionsSummary(), "zzz");
    EXPECT_EQ(sound->localizedCompressionOptionsSummary(), "AAC, 48000 Hz, Stereo");

    EXPECT_TRUE(
        large->isEqual(LVVideoCompressionOptions(fourCC("avc1"), 0, 1280, 720, large->cxCompressionProperties())));
    // Leaving out the compression properties is enough to make two options unequal, as leaving out
    // the channel layout is for sound below.
    EXPECT_FALSE(large->isEqual(LVVideoCompressionOptions(fourCC("avc1"), 0, 1280, 720)));
    EXPECT_FALSE(large->isEqual(*sound));
    EXPECT_TRUE(
        sound->isEqual(LVAudioCompressionOptions(sound->audioStreamBasicDescription(), sound->channelLayout())));
    EXPECT_FALSE(sound->isEqual(LVAudioCompressionOptions(sound->audioStreamBasicDescription(), std::nullopt)));

    constexpr std::string_view slowModel = "TI AM335x BeagleBone Black";
    EXPECT_FALSE(large->isRecommendedOnHardware(slowModel));
    EXPECT_TRUE(large->isRecommendedOnHardware("Another"));
    // On the slow model 1280 × 720 is too much but 1024 × 768 is not, though it is taller: it has
    // 786,432 pixels against 921,600.
    EXPECT_TRUE(LVVideoCompressionOptions(fourCC("avc1"), 0, 1024, 768).isRecommendedOnHardware(slowModel));
}

TEST(CompressionOptions, SizeThePicturesForTheEncoder)
{
    auto options = [](std::int64_t mode, std::string_view codec = "avc1") {
        return LVVideoCompressionOptions(fourCC(codec), mode, 640, 480);
    };
    // Mode 0 fits the picture into 640 × 480 and keeps its shape: 1920 × 1080 is divided by 3.
    // Modes 2 and 4 take a half and a quarter of the original and pay no attention to the 640 ×
    // 480; modes 1 and 3 leave this picture as it is.
    for (auto [mode, size] :
        {std::pair(0, DWSize {640, 360}), {1, {1920, 1080}}, {2, {960, 540}}, {3, {1920, 1080}}, {4, {480, 270}}})
        EXPECT_EQ(options(mode).compressedSizeForOriginalSize({1920, 1080}), size) << mode;
    // For an upright picture the height is the tighter limit: 480 / 1920 is a quarter, which gives
    // 270 × 480.
    EXPECT_EQ(options(0).compressedSizeForOriginalSize({1080, 1920}), (DWSize {270, 480}));

    Dictionary size {{kPXPixelBufferWidthKey, 640}, {kPXPixelBufferHeightKey, 480}};
    // For a codec that isn't known, the size can be asked for but no pixel format.
    EXPECT_EQ(std::optional(options(0, "????")._preferredInputPixelBufferAttributes()), size);
    size.set(kPXPixelBufferPixelFormatTypeKey, kPXPixelFormatType_420YpCbCr8Planar);
    EXPECT_EQ(std::optional(options(0)._preferredInputPixelBufferAttributes()), size);
    // In mode 2 the size follows from the original picture, so nothing can be asked for in
    // advance.
    EXPECT_FALSE(options(2)._preferredInputPixelBufferAttributes().has_value());
}

std::unique_ptr<LVResolvedDecompressionOptions> resolved(std::string_view key, const Array& wishes)
{
    auto options = std::make_unique<LVResolvedDecompressionOptions>();
    // One call for each wish, in order, as if each came from another output.
    for (const Value& wish : wishes)
        options->resolveDecompressionAttributes({{key, wish}});
    return options;
}

TEST(DecompressionOptions, AgreeOnPixelBuffersOrLeaveThemToTheDecoder)
{
    constexpr auto key = LVResolvedDecompressionOptionsPixelBufferAttributesKey;
    auto wish = [](int width, int height, Value format = kPXPixelFormatType_32BGRA) {
        return Dictionary {{kPXPixelBufferWidthKey, width}, {kPXPixelBufferHeightKey, height},
            {kPXPixelBufferPixelFormatTypeKey, format}};
    };
    auto inSharedMemory = [](Dictionary attributes) {
        attributes.set(kPXPixelBufferGlazenPropertiesKey, Dictionary());
        return attributes;
    };
    const Dictionary anything {{kPXPixelBufferPixelFormatTypeKey, allPixelFormats()}};
    // Wishes of the same shape agree on the largest size, and a list with one format equals that
    // format. A null wish changes nothing. 640 × 480 and 1280 × 720 differ in shape, so the result
    // falls back to any format without a size, and a later wish that matches the first doesn't
    // bring the agreement back. Different formats end the same way. The Glazen properties are kept
    // even then, once one output has asked for them.
    const std::pair<Array, Dictionary> cases[] = {
        {{}, anything},
        {{wish(640, 480), wish(1280, 960, Array {kPXPixelFormatType_32BGRA})}, wish(1280, 960)},
        {{wish(1280, 960), nullptr, inSharedMemory(wish(640, 480))}, inSharedMemory(wish(1280, 960))},
        {{wish(640, 480), wish(1280, 720), wish(640, 480)}, anything},
        {{wish(640, 480), wish(640, 480, kPXPixelFormatType_24RGB), inSharedMemory(wish(8, 8))},
            inSharedMemory(anything)},
    };
    for (const auto& [wishes, agreed] : cases)
        EXPECT_EQ(Value(resolved(key, wishes)->pixelBufferAttributes()), Value(agreed));

    auto options = resolved(key, {wish(640, 480)});
    // Using the defaults gives up the agreement even though both wishes are the same.
    options->resolveDecompressionAttributesAndUseDefaultPixelBufferAttributes({{key, wish(640, 480)}});
    EXPECT_EQ(options->pixelBufferAttributes(), anything);
}

TEST(DecompressionOptions, KeepWhatTheMostDemandingOutputNeeds)
{
    // 0 wins over 2 and 3, 3 wins over 1 whichever comes first, and 1 wins over 2. With no wish,
    // or with the unknown 4, the property isn't set.
    const std::pair<Array, Value> fieldModes[] = {{{}, {}}, {{4}, {}}, {{1, 2}, "TopFieldOnly"},
        {{1, 3}, "DeinterlaceFields"}, {{3, 1}, "DeinterlaceFields"}, {{2, 0}, "BothFields"}, {{0, 3}, "BothFields"}};
    for (const auto& [wishes, mode] : fieldModes)
        EXPECT_EQ(resolved(LVResolvedDecompressionOptionsVideoFieldModeKey, wishes)
                      ->cxDecompressionProperties()[kCXDecompressionPropertyKey_FieldMode],
            mode);
    EXPECT_TRUE(LVResolvedDecompressionOptions().allowUpscaling());
    // Upscaling is allowed until one output refuses it; a later true can't undo that.
    EXPECT_FALSE(resolved(LVResolvedDecompressionOptionsAllowUpscalingKey, {true, false, true})->allowUpscaling());
    // The shortest interval wins: 0.02 s serves the output that wants 50 frames a second and is
    // enough for the slower ones.
    EXPECT_EQ(resolved(LVResolvedDecompressionOptionsMinimumVideoFrameIntervalKey, {0.04, 0.02, 0.03})
                  ->minimumVideoFrameInterval(),
        0.02);
}

} // namespace

} // namespace lumavex::test

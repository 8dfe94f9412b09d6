#include <lumavex/platform/media/Encoder.h>
#include <tests/support/Clips.h>

#include <cmath>
#include <gmock/gmock.h>
#include <numbers>

namespace lumavex::test {
namespace {

/// The test tone, the same in every channel.
AudioFrames tone(int rate, int channelCount, int firstFrame, int frameCount)
{
    AudioFrames frames {{}, channelCount, rate, TLTimeMake(firstFrame, rate)};
    for (int frame = firstFrame; frame < firstFrame + frameCount; ++frame)
        frames.samples.insert(
            frames.samples.end(), channelCount, float(0.9 * std::sin(2 * std::numbers::pi * tonePitch * frame / rate)));
    return frames;
}

/// How far the first channel strays from the tone at the frames' own times.
double errorOf(const AudioFrames& frames)
{
    auto wanted = tone(frames.sampleRate, 1, int(frames.time.ticks(frames.sampleRate)), int(frames.frameCount()));
    double error = 0;
    for (std::size_t frame = 0; frame < frames.frameCount(); ++frame)
        error = std::max<double>(error, std::abs(frames.samples[frame * frames.channelCount] - wanted.samples[frame]));
    return error;
}

TEST(AudioConverter, KeepsPitchLevelAndTime)
{
    for (auto [rate, channelCount, newRate, newChannelCount] : {std::tuple(44100, 2, 48000, 2), {8000, 1, 48000, 2},
             {48000, 2, 22050, 1}, {48000, 6, 48000, 2}, {48000, 11, 48000, 2}}) {
        SCOPED_TRACE(testing::Message() << rate << " Hz, " << channelCount);
        AudioConverter converter(newRate, newChannelCount);
        std::size_t frameCount = 0;
        for (int tenth = 0; tenth < 10; ++tenth) {
            AudioFrames frames = converter.convert(tone(rate, channelCount, tenth * rate / 10, rate / 10));
            EXPECT_NEAR(frames.time.seconds(), double(frameCount) / newRate, 1.0 / std::min(rate, newRate));
            frames.time = TLTimeMake(std::int64_t(frameCount), newRate);
            EXPECT_TRUE(tenth == 0 || errorOf(frames) < 0.01) << errorOf(frames);
            frameCount += frames.frameCount();
        }
        EXPECT_NEAR(frameCount + converter.finish().frameCount(), newRate, 1);
    }
}

TEST(AudioConverter, LosesNothingWhenTheInputChanges)
{
    AudioConverter converter(48000, 2);
    std::size_t frameCount = 0;
    for (int second = 0; int rate : {8000, 44100, 48000, 8000}) {
        AudioFrames frames = converter.convert(tone(rate, 2, rate * second++, rate));
        EXPECT_NEAR(frames.time.seconds(), double(frameCount) / 48000, 1e-3);
        frameCount += frames.frameCount();
    }
    EXPECT_NEAR(frameCount + converter.finish().frameCount(), 4 * 48000, 3);
}

TEST(AudioCodecs, GiveBackTheSoundAtItsOwnTimes)
{
    auto compressed = [](std::string_view tag) {
        return AudioStreamBasicDescription {.mSampleRate = 48000, .mFormatID = fourCC(tag), .mChannelsPerFrame = 2};
    };
    auto linear
        = [](int bits, std::uint32_t flags) { return AudioStreamBasicDescription::linearPCM(48000, 2, bits, flags); };
    const std::pair<AudioStreamBasicDescription, double> tolerances[] = {{linear(8, 0), 0.005},
        {linear(16, kAudioFormatFlagIsSignedInteger), 1e-4},
        {linear(24, kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsBigEndian), 1e-6},
        {linear(32, kAudioFormatFlagIsFloat), 0}, {compressed("fLaC"), 1e-4}, {compressed("alac"), 1e-4},
        {compressed("ulaw"), 0.03}, {compressed("aac "), 0.2}, {compressed(".mp3"), 0.2}, {compressed("Opus"), 0.2}};
    for (const auto& [stream, tolerance] : tolerances) {
        SCOPED_TRACE(printableFourCC(stream.mFormatID) + std::to_string(stream.mBitsPerChannel));
        auto encoder = AudioEncoder::create(stream);
        ASSERT_TRUE(encoder);
        for (int first = 48000; first < 72000; first += 1500)
            ASSERT_TRUE(encoder->send(tone(48000, 2, first, 1500)));
        ASSERT_TRUE(encoder->finish());

        auto decoder = AudioDecoder::create(encoder->format());
        TLTime end;
        while (auto sample = encoder->receive()) {
            ASSERT_TRUE(decoder->send(*sample));
            while (auto frames = decoder->receive()) {
                EXPECT_TRUE(end.isValid() ? frames->time == end : frames->time <= TLTimeMake(1, 1));
                end = frames->time + TLTimeMake(std::int64_t(frames->frameCount()), 48000);
                bool isClearOfTheEnds = frames->time.seconds() > 1.1 && end.seconds() < 1.4;
                EXPECT_TRUE(!isClearOfTheEnds || errorOf(*frames) <= tolerance) << errorOf(*frames);
            }
        }
        EXPECT_GE(end, TLTimeMake(3, 2));
    }
}

TEST(AudioCodecs, SayWhyAFormatCannotBeUsed)
{
    for (const AudioStreamBasicDescription& stream : {AudioStreamBasicDescription {48000, fourCC("what")},
             {48000, kAudioFormatAAC}, {12345, kAudioFormatAAC, 0, 0, 0, 0, 2},
             AudioStreamBasicDescription::linearPCM(0, 2, 16, kAudioFormatFlagIsSignedInteger)}) {
        std::shared_ptr<ZKError> error;
        EXPECT_FALSE(AudioEncoder::create(stream, {}, &error));
        EXPECT_EQ(error->code(), errNoCodec);
    }
}

} // namespace

} // namespace lumavex::test

/*
 * Tests the mixer by rendering movies into sample buffers and measuring them: against a reference
 * decoding, or by pitch, level and the position of marks in the clips' sound. Rendering goes block
 * by block, with the movie time of each block worked out from the start and the rate, as playback
 * would ask for it. Cuts, speed, track levels and tone controls are each set on the movie or its
 * settings before the sound is rendered.
 */
#include <lumavex/platform/playback/AudioMixer.h>
#include <lumavex/platform/playback/SoundLevels.h>
#include <tests/platform/playback/Movies.h>

#include <gtest/gtest.h>

namespace lumavex::test {
namespace {

// Uncompressed mono sound has no coding loss, which lets some comparisons below demand equality.
const ClipRecipe uncompressed {.container = "mov", .videoCodec = "", .audioCodec = "pcm_s16le", .channelCount = 1};

/// In blocks of an awkward size, as a player would ask for it.
AudioFrames mixOf(const Composition& movie, double seconds, const SoundSettings& settings = {}, double rate = 1,
    TLTime start = kTLTimeZero, int channelCount = 1)
{
    constexpr std::size_t block = 1111;
    AudioMixer mixer(movie, {48000, channelCount});
    mixer.setSettings(settings);
    AudioFrames sound {std::vector<float>(std::size_t(seconds * 48000) * channelCount), channelCount, 48000};
    for (std::size_t done = 0; done < sound.frameCount(); done += block) {
        // Samples are interleaved, so frame positions are multiplied by the channel count. The
        // last block is cut to what remains.
        auto samples = std::span(sound.samples)
                           .subspan(done * channelCount, std::min(block, sound.frameCount() - done) * channelCount);
        // Output time is scaled by the rate to get movie time. At rate 2 the second block starts
        // at 2222/48000 instead of 1111/48000, and a negative rate walks backwards from `start`.
        EXPECT_TRUE(
            mixer.render(start + TLTimeMultiplyByFloat(TLTimeMake(std::int64_t(done), 48000), rate), rate, samples));
    }
    return sound;
}

float largestDifference(std::span<const float> first, std::span<const float> second)
{
    float largest = 0;
    // Only the length that both have is compared, so a difference in length alone doesn't show.
    for (std::size_t index = 0; index < std::min(first.size(), second.size()); ++index)
        largest = std::max(largest, std::abs(first[index] - second[index]));
    return largest;
}

TEST(AudioMixer, AgreesWithFFmpegFromAnyStart)
{
    const ClipRecipe recipes[] = {
        uncompressed,
        {.container = "m4a"},
        {.container = "m4a", .sampleRate = 44100},
        {.container = "mp3", .audioCodec = "libmp3lame"},
        {.container = "wav", .audioCodec = "pcm_s24le"},
        {.container = "flac", .audioCodec = "flac"},
        {.container = "webm", .audioCodec = "libopus"},
        {.container = "ogg", .audioCodec = "libvorbis"},
    };
    for (ClipRecipe recipe : recipes) {
        recipe.videoCodec = "";
        recipe.channelCount = 1;
        SCOPED_TRACE(clip(recipe));
        const auto expected = decodedSound(clip(recipe));
        auto whole = mixOf(movieOf(recipe), 1.9);
        // Frame 45001 is no multiple of the 1024 or 1152 frames in an AAC or MP3 packet, so the
        // mixer has to start inside one.
        auto later = mixOf(movieOf(recipe), 0.5, {}, 1, TLTimeMake(45001, 48000));
        // Where times are stored in milliseconds, sound can be placed no more exactly than that.
        if (recipe.container == "webm") {
            EXPECT_NEAR(marksIn(whole.samples).at(1), marksIn(expected).at(1), 0.001);
            EXPECT_NEAR(marksIn(later.samples).at(0), marksIn(expected).at(1) - 45001.0 / 48000, 0.001);
            continue;
        }
        // A change of sample rate may shift it by part of a sample. Being a whole one out would differ by 0.046.
        EXPECT_LT(largestDifference(whole.samples, expected), recipe.sampleRate == 48000 ? 0.002 : 0.045);
        EXPECT_LT(largestDifference(later.samples, std::span(expected).subspan(45001)), 0.025);
    }
}

TEST(AudioMixer, CutsAndReversesToTheSample)
{
    Composition movie = movieOf(uncompressed);
    auto expected = decodedSound(clip(uncompressed));
    // Each edit of the movie is repeated on the plain samples: 50003 are taken out from 1001 on,
    // then 77 silent ones go in at 7000.
    movie.remove({TLTimeMake(1001, 48000), TLTimeMake(50003, 48000)});
    expected.erase(expected.begin() + 1001, expected.begin() + 1001 + 50003);
    movie.insertEmpty({TLTimeMake(7000, 48000), TLTimeMake(77, 48000)});
    expected.insert(expected.begin() + 7000, 77, 0);
    // Cut to exactly one second, so that the reversed list begins with the sample just before the
    // 1 s from which the backward run starts.
    expected.resize(48000);
    EXPECT_EQ(largestDifference(mixOf(movie, 1).samples, expected), 0);

    std::ranges::reverse(expected);
    EXPECT_LT(largestDifference(mixOf(movie, 1, {}, -1, TLTimeMake(1, 1)).samples, expected), 1e-4);
}

TEST(AudioMixer, SeparatesSpeedFromPitch)
{
    struct Case {
        double rate;
        SoundSettings settings;
        double pitch;
    };
    // Without keepsPitch the pitch follows the speed: 440 × 2 = 880 and 440 × 0.75 = 330. A
    // pitchShift counts semitones, so 12 doubles the pitch and -12 halves it to 220, even at a
    // rate of 1.5.
    const Case cases[] = {
        {2, {}, 440},
        {0.5, {}, 440},
        {-1.5, {}, 440},
        {2, {.keepsPitch = false}, 880},
        {-0.75, {.keepsPitch = false}, 330},
        {1, {.pitchShift = 12}, 880},
        {1.5, {.pitchShift = -12}, 220},
    };
    Composition movie = movieOf(uncompressed);
    for (const auto& [rate, settings, pitch] : cases) {
        SCOPED_TRACE(testing::Message() << rate << " " << pitch);
        // Either way, the second mark is half a second of the movie away.
        auto sound = mixOf(movie, 0.8 / std::abs(rate), settings, rate, rate > 0 ? frames(15) : frames(48)).samples;
        EXPECT_NEAR(pitchOf(sound), pitch, 2);
        ASSERT_EQ(marksIn(sound).size(), 1u);
        EXPECT_NEAR(marksIn(sound)[0], 0.5 / std::abs(rate), 0.025);
        // The first half ends at 0.4 s divided by the rate, before the mark at 0.5 s, so it holds
        // only the steady tone.
        auto steady = std::span(sound).first(sound.size() / 2);
        // Neighbouring samples of a sine differ by at most amplitude × 2π × pitch / sample rate.
        // For 440 Hz at 0.2, with a tenth to spare, that is about 0.0127; a larger step is a break
        // in the wave.
        EXPECT_LT(largestDifference(steady, steady.subspan(1)), 0.2 * 6.3 * pitch / 48000 * 1.1) << "a click";
    }

    // Squeezes the first two seconds into one, so the second mark comes at 0.5 s while the pitch
    // stays the same.
    movie.scale(frames(0, 60), frames(30));
    auto hurried = mixOf(movie, 0.8).samples;
    EXPECT_NEAR(pitchOf(hurried), 440, 2);
    EXPECT_NEAR(marksIn(hurried).at(1), 0.5, 0.025);
}

TEST(AudioMixer, MixesTracksAndAppliesLevels)
{
    ClipRecipe recipe = uncompressed;
    recipe.languages = {"eng", "fra"};
    Composition movie = movieOf(recipe);
    movie.tracks[1].isEnabled = true;
    // Track 0 goes wholly to the left and track 1 to the right at half volume, so each output
    // channel shows the level of one track: 0.2 and 0.1.
    movie.tracks[0].balance = -1;
    movie.tracks[1].balance = 1;
    movie.tracks[1].volume = 0.5;
    // Volume and gain multiply: 0.2 × 0.5 × 3 = 0.3. A balance of 0.75 leaves a quarter of the
    // left channel, 0.05, and doesn't touch the right. Each entry of channelMap names the input
    // for that output, so {1, 0} swaps the two.
    const std::pair<SoundSettings, std::array<double, 2>> peaks[] = {
        {{}, {0.2, 0.1}},
        {{.volume = 0.5, .gain = 3}, {0.3, 0.15}},
        {{.isMuted = true}, {0, 0}},
        {{.balance = 0.75}, {0.05, 0.1}},
        {{.channelMap = {1, 0}}, {0.1, 0.2}},
        {{.channelMap = {SoundSettings::silentChannel, 0}}, {0, 0.2}},
    };
    for (const auto& [settings, expected] : peaks) {
        auto sound = mixOf(movie, 0.1, settings, 1, frames(15), 2);
        for (int channel : {0, 1}) {
            EXPECT_NEAR(peakLevels(sound)[channel], expected[channel], 0.002);
            // The power level of a sine is its peak divided by √2, about 0.141 for a peak of 0.2.
            EXPECT_NEAR(powerLevels(sound)[channel], expected[channel] / std::sqrt(2), 0.002);
        }
    }

    // Of eight bands, 440 Hz is in the fourth and 880 Hz in the fifth.
    auto bands = bandLevels(mixOf(movie, 0.1, {}, 1, frames(15), 2), 8);
    // The bands come one channel after the other, eight for the left and then eight for the right,
    // so index 12 is the right channel's fifth.
    for (std::size_t index = 0; index < 16; ++index)
        EXPECT_NEAR(bands.at(index), index == 3 ? 0.2 : index == 8 + 4 ? 0.1 : 0, 0.01) << index;
}

TEST(AudioMixer, ChangesOnlyBassOrTreble)
{
    auto decibels = [](double rate, SoundSettings settings) {
        // With pitch tied to speed, the rate moves the 440 Hz tone: 0.1 gives 44 Hz for the bass
        // and 16 gives 7040 Hz for the treble.
        settings.keepsPitch = false;
        auto level = [&](const SoundSettings& with) {
            // Dividing the length by the rate makes each run cover the same 0.1 s of the movie, or
            // 44 cycles of the tone.
            return powerLevels(mixOf(movieOf(uncompressed), 0.1 / rate, with, rate, frames(15)))[0];
        };
        // The level is compared with a neutral run at the same rate, so only the tone control's
        // effect remains.
        return 20 * std::log10(level(settings) / level({.keepsPitch = false}));
    };
    constexpr double low = 0.1, high = 16;
    EXPECT_GT(decibels(low, {.bass = 1}), 10);
    EXPECT_LT(decibels(low, {.bass = -1}), -10);
    EXPECT_NEAR(decibels(high, {.bass = 1}), 0, 0.5);
    EXPECT_GT(decibels(high, {.treble = 1}), 7);
    EXPECT_LT(decibels(high, {.treble = -1}), -7);
    EXPECT_NEAR(decibels(low, {.treble = 1}), 0, 0.5);
}

} // namespace

} // namespace lumavex::test

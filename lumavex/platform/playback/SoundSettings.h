#pragma once

#include <cstdint>
#include <vector>

namespace lumavex {

/// Of interleaved 32-bit floats.
struct SoundFormat {
    int sampleRate = 48000;
    int channelCount = 2;

    bool operator==(const SoundFormat&) const = default;
};

/// What is done to a composition's sound once its tracks are mixed. The defaults change nothing.
struct SoundSettings {
    /// In a channel map: nothing feeds this channel.
    static constexpr std::uint8_t silentChannel = 255;

    /// The sound is multiplied by both.
    float volume = 1;
    float gain = 1;
    bool isMuted = false;
    /// From -1, left only, to 1, right only.
    float balance = 0;
    /// From -1 to 1, for 12 dB less or more.
    float bass = 0;
    float treble = 0;
    /// In semitones, up to two octaves either way.
    float pitchShift = 0;
    /// Whether sound that goes faster or slower, by the rate or by an edit, keeps its pitch.
    bool keepsPitch = true;
    /// For each channel of the output, the movie's channel that feeds it. A mono movie counts as
    /// stereo. Without a map the movie's channels are mixed to suit the output's.
    std::vector<std::uint8_t> channelMap;

    bool operator==(const SoundSettings&) const = default;
};

} // namespace lumavex

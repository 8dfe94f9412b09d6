#pragma once

#include <lumavex/platform/playback/SoundSettings.h>

#include <optional>
#include <span>

namespace lumavex {

/// The share of a channel that a balance leaves. The first two channels are left and right.
[[nodiscard]] float balanceGain(float balance, int channel, int channelCount);

/// Applies tone, balance and volume to a stream of sound. One thread at a time may use it.
class SoundEffects {
public:
    explicit SoundEffects(SoundFormat format);

    /// A change of level is spread over a few milliseconds, so that it doesn't click.
    void apply(const SoundSettings& settings, std::span<float> samples);
    /// What follows is a new stream, which starts at its proper level.
    void reset();

private:
    struct Channel {
        std::optional<float> gain;
        /// What the low-pass filters of the two tone controls last gave.
        float belowBass = 0;
        float belowTreble = 0;
    };

    void applyTone(const SoundSettings& settings, std::span<float> samples);
    void applyLevel(const SoundSettings& settings, std::span<float> samples);

    const SoundFormat _format;
    std::vector<Channel> _channels;
};

} // namespace lumavex

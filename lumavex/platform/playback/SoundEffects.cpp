/*
 * Changes interleaved samples in place, tone first and level second. Each channel's filter state
 * and gain carry over from one call to the next, so that block edges can't be heard. A sample's
 * channel follows from its index, so each span must begin with the first channel.
 */
#include <lumavex/platform/playback/SoundEffects.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lumavex {
namespace {

constexpr float bassHertz = 200;
constexpr float trebleHertz = 4000;
constexpr float toneDecibels = 12;
constexpr float rampSeconds = 0.01f;

/// `value` within the limits; NaN counts as 0.
float limited(float value, float least, float most) { return std::isnan(value) ? 0 : std::clamp(value, least, most); }

// A setting of 1 gives 12 dB, a factor of about 3.98, and -1 gives about 0.25.
float toneGain(float setting) { return std::pow(10.0f, limited(setting, -1, 1) * toneDecibels / 20); }

/// One step of a first-order low-pass filter that, unlike the plain one, is true up to half the sample rate.
float lowPass(float sample, float coefficient, float& state)
{
    float change = (sample - state) * coefficient;
    float low = state + change;
    // The state runs one change ahead of the result. Denormal, infinite and NaN values become 0,
    // so that one bad sample can't stay in the filter.
    state = std::isnormal(low + change) ? low + change : 0;
    return low;
}

} // namespace

float balanceGain(float balance, int channel, int channelCount)
{
    if (channelCount < 2 || channel > 1)
        return 1;
    // A balance of 0.3 leaves 0.7 of the left channel and all of the right.
    return 1 - limited(channel == 0 ? balance : -balance, 0, 1);
}

SoundEffects::SoundEffects(SoundFormat format)
    : _format(format)
    , _channels(format.channelCount)
{
}

void SoundEffects::reset() { std::ranges::fill(_channels, Channel {}); }

void SoundEffects::apply(const SoundSettings& settings, std::span<float> samples)
{
    if (settings.bass != 0 || settings.treble != 0)
        applyTone(settings, samples);
    applyLevel(settings, samples);
}

void SoundEffects::applyTone(const SoundSettings& settings, std::span<float> samples)
{
    auto coefficient = [this](float hertz) {
        // The tangent grows without bound towards half the sample rate, hence the cap at 0.45 of
        // it.
        float warped = std::tan(std::numbers::pi_v<float> * std::min(hertz / float(_format.sampleRate), 0.45f));
        return warped / (1 + warped);
    };
    const float bass = toneGain(settings.bass);
    const float treble = toneGain(settings.treble);
    // The corners move with the gains, so that a cut mirrors a boost.
    const float bassCoefficient = coefficient(bassHertz / std::sqrt(bass));
    // A full boost moves the treble corner to about 8000 Hz, and the bass corner to about 100 Hz.
    const float trebleCoefficient = coefficient(trebleHertz * std::sqrt(treble));
    for (std::size_t index = 0; index < samples.size(); ++index) {
        Channel& channel = _channels[index % _channels.size()];
        float& sample = samples[index];
        // Adding the low part `bass - 1` times scales it by `bass` and leaves the rest alone.
        sample += (bass - 1) * lowPass(sample, bassCoefficient, channel.belowBass);
        sample += (treble - 1) * (sample - lowPass(sample, trebleCoefficient, channel.belowTreble));
    }
}

void SoundEffects::applyLevel(const SoundSettings& settings, std::span<float> samples)
{
    constexpr float mostGain = 100;
    const float level
        = settings.isMuted ? 0 : limited(settings.volume, 0, mostGain) * limited(settings.gain, 0, mostGain);
    // At 48000 Hz a step is 1/480, so going from 0 to 1 takes 480 frames.
    const float rampStep = 1 / (rampSeconds * float(_format.sampleRate));
    for (int channel = 0; channel < _format.channelCount; ++channel) {
        float target = level * balanceGain(settings.balance, channel, _format.channelCount);
        // Without an earlier gain there is nothing to ramp from.
        float gain = _channels[channel].gain.value_or(target);
        for (std::size_t index = channel; index < samples.size(); index += _channels.size()) {
            gain = std::clamp(target, gain - rampStep, gain + rampStep);
            samples[index] *= gain;
        }
        _channels[channel].gain = gain;
    }
}

} // namespace lumavex

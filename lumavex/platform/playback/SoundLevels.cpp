/*
 * Boils interleaved sound down to a few numbers per channel, and keeps nothing between calls.
 * Power and peak come straight from the samples. Bands take a windowed Fourier transform of each
 * channel and add up the power of the bins between geometrically spaced edges.
 */
#include <lumavex/platform/playback/SoundLevels.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <complex>
#include <numbers>

namespace lumavex {
namespace {

constexpr double lowestHertz = 40;
constexpr double highestHertz = 16000;

using Spectrum = std::vector<std::complex<double>>;

/// The Fourier transform, in place, of a power of two of values.
void transform(Spectrum& values)
{
    const std::size_t count = values.size();
    for (std::size_t index = 1, reversed = 0; index < count; ++index) {
        // Counts upwards with the bits mirrored, the carry running from the top bit down: for 8
        // values, 1, 2, 3 become 4, 2, 6.
        for (std::size_t bit = count / 2; !((reversed ^= bit) & bit);)
            bit /= 2;
        // Swaps each pair once; a second swap would undo the first.
        if (index < reversed)
            std::swap(values[index], values[reversed]);
    }
    // Each pass joins neighbouring transforms of `half` values into one of twice the length.
    for (std::size_t half = 1; half < count; half *= 2) {
        for (std::size_t offset = 0; offset < half; ++offset) {
            auto twiddle = std::polar(1.0, -std::numbers::pi * double(offset) / double(half));
            for (std::size_t even = offset; even < count; even += 2 * half) {
                auto odd = values[even + half] * twiddle;
                values[even + half] = values[even] - odd;
                values[even] += odd;
            }
        }
    }
}

/// Scaled so that the squares of a tone's bins add up to the square of its amplitude.
Spectrum spectrumOf(const AudioFrames& sound, int channel)
{
    // Only the longest leading power of two is used: 2048 of 2160 frames.
    Spectrum values(std::bit_floor(sound.frameCount()));
    const auto count = double(values.size());
    // Under this window a tone of amplitude A peaks at A * count / 4, with half of that in both
    // neighbouring bins. The squares add up to 1.5 times the peak's, hence the root.
    const double scale = 4 / (count * std::sqrt(1.5));
    for (std::size_t index = 0; index < values.size(); ++index) {
        double window = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(index) / count);
        values[index] = sound.samples[index * sound.channelCount + channel] * window * scale;
    }
    transform(values);
    return values;
}

} // namespace

std::vector<float> powerLevels(const AudioFrames& sound)
{
    std::vector<float> levels(sound.channelCount);
    for (std::size_t index = 0; index < sound.samples.size(); ++index)
        levels[index % levels.size()] += sound.samples[index] * sound.samples[index] / float(sound.frameCount());
    for (float& level : levels)
        level = std::sqrt(level);
    return levels;
}

std::vector<float> peakLevels(const AudioFrames& sound)
{
    std::vector<float> levels(sound.channelCount);
    for (std::size_t index = 0; index < sound.samples.size(); ++index) {
        float& level = levels[index % levels.size()];
        level = std::max(level, std::abs(sound.samples[index]));
    }
    return levels;
}

std::vector<float> bandLevels(const AudioFrames& sound, std::size_t bandCount)
{
    std::vector<float> levels;
    for (int channel = 0; channel < sound.channelCount; ++channel) {
        Spectrum spectrum = spectrumOf(sound, channel);
        auto firstBinOf = [&](std::size_t band) {
            // Four bands have their edges at about 40, 179, 800, 3578 and 16000 Hz.
            double hertz = lowestHertz * std::pow(highestHertz / lowestHertz, double(band) / double(bandCount));
            return std::size_t(std::lround(hertz * double(spectrum.size()) / std::max(sound.sampleRate, 1)));
        };
        for (std::size_t band = 0; band < bandCount; ++band) {
            // Low bands may be narrower than a bin, and then share one.
            std::size_t end = std::min(std::max(firstBinOf(band + 1), firstBinOf(band) + 1), spectrum.size() / 2);
            double power = 0;
            // Bins from the middle up mirror the lower ones and are left out. A band wholly above
            // half the sample rate has no bins and gives 0.
            for (std::size_t bin = firstBinOf(band); bin < end; ++bin)
                power += std::norm(spectrum[bin]);
            levels.push_back(float(std::sqrt(power)));
        }
    }
    return levels;
}

} // namespace lumavex

#pragma once

#include <lumavex/platform/media/Decoder.h>

namespace lumavex {

/// Brings a stream of sound to one rate and number of channels, whatever it has and as that changes.
/// Sound that already has them passes untouched. One thread at a time may use it.
class AudioConverter {
public:
    AudioConverter(int sampleRate, int channelCount);
    ~AudioConverter();

    /// A change of rate holds a few frames back until the next call. The result carries its own time.
    [[nodiscard]] AudioFrames convert(AudioFrames frames);
    /// The frames held back. What follows starts a new stream.
    [[nodiscard]] AudioFrames finish();

private:
    struct Resampler;
    [[nodiscard]] AudioFrames resample(const AudioFrames* frames);

    const int _sampleRate;
    const int _channelCount;
    std::unique_ptr<Resampler> _resampler;
};

} // namespace lumavex

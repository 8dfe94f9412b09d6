#pragma once

#include <lumavex/platform/container/Composition.h>
#include <lumavex/platform/playback/SoundSettings.h>

namespace lumavex {

/// Gives a composition's sound from any time, at any rate: its enabled sound tracks through their
/// edits, each at its volume and balance. At rate 1 every sample is where the edits put it. One thread
/// at a time may use it; a ByteSource::Cancellation interrupts it.
class AudioMixer {
public:
    AudioMixer(const Composition& movie, SoundFormat format);
    ~AudioMixer();

    /// The highest sample rate and the most channels of the enabled tracks; nothing without any.
    [[nodiscard]] static std::optional<SoundFormat> naturalFormat(const Composition& movie);

    [[nodiscard]] SoundFormat format() const;
    /// Starts a new stream. The decoders of media that the tracks still present are kept.
    void setComposition(const Composition& movie);
    /// Within a stream, a change of level is spread over a few milliseconds.
    void setSettings(const SoundSettings& settings);

    /// Fills `samples` with what is heard when the movie plays from `start` at `rate`, which may be
    /// negative. A call that starts where the last one ended joins it without a seam. There is silence
    /// outside the movie, and where sound would go more than 16 times too fast or too slow.
    [[nodiscard]] bool render(
        TLTime start, double rate, std::span<float> samples, std::shared_ptr<ZKError>* error = nullptr);

private:
    struct State;
    std::unique_ptr<State> _state;
};

} // namespace lumavex

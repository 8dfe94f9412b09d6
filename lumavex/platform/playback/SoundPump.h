#pragma once

#include <lumavex/platform/media/Decoder.h>
#include <lumavex/platform/playback/AudioMixer.h>
#include <lumavex/platform/playback/Performance.h>
#include <lumavex/platform/playback/SoundOutput.h>

#include <deque>

namespace lumavex {

/// The sound side of a player: feeds a performance's sound to an output, and tells by that output's
/// clock when the performance began. One thread at a time runs it; any may set and ask things.
class SoundPump {
public:
    struct Job {
        std::shared_ptr<Performance> performance;
        std::string device;
        /// Called once all is ready and the first sound is heard, and from then on with corrections.
        std::function<void(HostTime origin)> didMeasureOrigin;
        std::stop_token replaced;
    };

    explicit SoundPump(SoundOutput::Maker makeOutput);

    /// Starts a performance that has no sound too. Returns when it has nothing more to do or is
    /// replaced, or with the reason why it failed.
    [[nodiscard]] std::shared_ptr<ZKError> run(const Job& job);

    [[nodiscard]] SoundSettings settings() const;
    void setSettings(const SoundSettings& settings);
    /// The few hundredths of a second of sound that went out around that second of the performance.
    [[nodiscard]] AudioFrames soundAt(double seconds) const;

private:
    void prepare(const Job& job, int sampleRate);
    void feed(const Job& job, std::shared_ptr<ZKError>* error);
    [[nodiscard]] std::optional<AudioFrames> render(
        const Course& course, std::int64_t firstFrame, std::shared_ptr<ZKError>* error);
    [[nodiscard]] bool measureOrigin(const Job& job, double writtenSeconds);

    const SoundOutput::Maker _makeOutput;
    std::unique_ptr<SoundOutput> _output;
    /// What the output was opened for; nothing when it only stands in for a device.
    std::optional<std::string> _device;
    std::optional<AudioMixer> _mixer;

    mutable std::mutex _mutex;
    SoundSettings _settings;
    std::deque<AudioFrames> _recentBlocks;
};

} // namespace lumavex

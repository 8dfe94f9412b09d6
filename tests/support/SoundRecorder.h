#pragma once

#include <lumavex/platform/base/HostClock.h>
#include <tests/support/Process.h>
#include <tests/support/TemporaryDirectory.h>

#include <atomic>
#include <optional>
#include <thread>

namespace lumavex::test {

/// A silent sound device of the test's own, and a program that hears what is played on it, as 48 kHz
/// mono. It needs the sound server of `scripts/isolated`, and throws without one.
class SoundRecorder {
public:
    static constexpr int sampleRate = 48000;

    /// Returns once it is listening.
    SoundRecorder();
    ~SoundRecorder();

    /// The identifier to play to.
    [[nodiscard]] const std::string& device() const { return _device; }
    /// What was heard between two host times. It waits for the later one.
    [[nodiscard]] std::vector<float> heardBetween(HostTime start, HostTime end) const;
    /// Takes the device away, as if it were unplugged.
    void unplug();

private:
    [[nodiscard]] double recordedSeconds() const;

    const TemporaryDirectory _directory;
    const std::string _device;
    const std::string _path;
    std::string _module;
    std::optional<Process> _recorder;
    /// When the first sample was heard. Samples never arrive early, so the least estimate is the best.
    std::atomic<HostTime> _origin = noHostTime;
    std::jthread _timekeeper;
};

} // namespace lumavex::test

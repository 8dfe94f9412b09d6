#pragma once

#include <lumavex/platform/base/HostClock.h>
#include <lumavex/platform/base/ZKError.h>
#include <lumavex/platform/playback/SoundSettings.h>

#include <span>
#include <stop_token>

namespace lumavex {

/// A device that sound can be played on.
struct SoundDevice {
    /// Stays the same from one run to the next.
    std::string identifier;
    std::string name;
    int channelCount = 2;
    bool isDefault = false;

    /// None without a sound server.
    [[nodiscard]] static std::vector<SoundDevice> all();
    /// An empty identifier stands for the default device.
    [[nodiscard]] static std::optional<SoundDevice> withIdentifier(std::string_view identifier);
};

/// A stream of sound on its way to a loudspeaker. It starts to play once its small buffer is full.
/// One thread at a time may use it, and it does nothing between calls.
class SoundOutput {
public:
    /// How long until all that has been written will have been heard.
    struct Latency {
        double seconds = 0;
        HostTime measuredAt = 0;
    };

    /// Something like `open`.
    using Maker = std::function<std::unique_ptr<SoundOutput>(
        const std::string& device, int sampleRate, const std::stop_token& stop)>;

    /// How much an output holds.
    static constexpr double bufferSeconds = 0.16;

    virtual ~SoundOutput() = default;

    /// With the device's own number of channels. An empty identifier follows the default device. Null
    /// when there is no sound server or no such device.
    [[nodiscard]] static std::unique_ptr<SoundOutput> open(
        const std::string& device, int sampleRate, const std::stop_token& stop = {});

    [[nodiscard]] virtual SoundFormat format() const = 0;
    /// Waits for room. False when it was stopped, or the device has gone.
    [[nodiscard]] virtual bool write(std::span<const float> samples, const std::stop_token& stop) = 0;
    /// Nothing while it isn't playing.
    [[nodiscard]] virtual std::optional<Latency> latency(const std::stop_token& stop) = 0;
    /// Drops what hasn't been heard, and lets the device rest until the next write.
    virtual void silence() = 0;
};

} // namespace lumavex

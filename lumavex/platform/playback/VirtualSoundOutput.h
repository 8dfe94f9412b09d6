#pragma once

#include <lumavex/platform/playback/SoundOutput.h>

#include <functional>

namespace lumavex {

/// An output with no device, which takes sound at the pace of the host clock.
class VirtualSoundOutput final : public SoundOutput {
public:
    /// Told of all that is written, with the time at which it would begin to be heard.
    using Listener = std::function<void(std::span<const float> samples, HostTime heardAt)>;

    /// `clockSpeed` is for a device whose clock runs fast or slow.
    explicit VirtualSoundOutput(SoundFormat format, Listener listener = nullptr, double clockSpeed = 1);

    [[nodiscard]] SoundFormat format() const override { return _format; }
    [[nodiscard]] bool write(std::span<const float> samples, const std::stop_token& stop) override;
    [[nodiscard]] std::optional<Latency> latency(const std::stop_token& stop) override;
    void silence() override { _runsOutAt = 0; }

private:
    const SoundFormat _format;
    const Listener _listener;
    const double _clockSpeed;
    HostTime _runsOutAt = 0;
};

} // namespace lumavex

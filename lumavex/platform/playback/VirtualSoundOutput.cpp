/*
 * Keeps a single time, `_runsOutAt`, at which all the sound written so far would have been heard.
 * Writing moves it on, `latency` measures how far ahead it lies, and silencing clears it.
 */
#include <lumavex/platform/playback/VirtualSoundOutput.h>

#include <condition_variable>

namespace lumavex {

VirtualSoundOutput::VirtualSoundOutput(SoundFormat format, Listener listener, double clockSpeed)
    : _format(format)
    , _listener(std::move(listener))
    , _clockSpeed(clockSpeed)
{
}

bool VirtualSoundOutput::write(std::span<const float> samples, const std::stop_token& stop)
{
    if (auto queued = latency(stop); queued && queued->seconds > bufferSeconds) {
        std::mutex mutex;
        std::unique_lock lock(mutex);
        std::chrono::duration<double> excess(queued->seconds - bufferSeconds);
        // The predicate is never true, so only the timeout or a stop request ends the wait.
        std::condition_variable_any().wait_for(lock, stop, excess, [] { return false; });
    }
    if (stop.stop_requested())
        return false;

    HostTime heardAt = std::max(_runsOutAt, currentHostTime());
    double seconds = double(samples.size()) / _format.channelCount / _format.sampleRate;
    // 48000 floats in stereo at 48000 Hz last 0.5 seconds; with a clock speed of 2 they take 0.25
    // host seconds.
    _runsOutAt = heardAt + hostTicksFromSeconds(seconds / _clockSpeed);
    if (_listener)
        _listener(samples, heardAt);
    return true;
}

std::optional<SoundOutput::Latency> VirtualSoundOutput::latency(const std::stop_token&)
{
    HostTime now = currentHostTime();
    if (now >= _runsOutAt)
        return std::nullopt;
    return Latency {secondsFromHostTicks(_runsOutAt - now) * _clockSpeed, now};
}

} // namespace lumavex

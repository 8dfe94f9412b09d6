#pragma once

#include <functional>
#include <memory>
#include <pulse/pulseaudio.h>
#include <stop_token>

namespace lumavex {

// Private to the platform layer.

/// A connection to the sound server. It has no thread: callbacks come while a caller waits in it. One
/// thread at a time may use it.
class PulseConnection {
public:
    struct StreamCloser {
        void operator()(pa_stream* stream) const;
    };
    using Stream = std::unique_ptr<pa_stream, StreamCloser>;

    /// A server that is silent for this long counts as gone.
    static constexpr double patienceSeconds = 5;

    /// Null when there is no server. It never starts one.
    [[nodiscard]] static std::unique_ptr<PulseConnection> open(const std::stop_token& stop = {});
    ~PulseConnection();

    [[nodiscard]] pa_context* context() const { return _context; }

    /// Serves the connection until `isDone`. False when it breaks, time runs out or a stop is requested.
    bool waitUntil(
        const std::function<bool()>& isDone, const std::stop_token& stop = {}, double seconds = patienceSeconds);
    /// Takes over the operation, which may be null. If it doesn't complete, its callback never comes.
    bool complete(pa_operation* operation, const std::stop_token& stop = {});
    /// Waits for a stream that has been told to connect.
    [[nodiscard]] bool waitUntilReady(const Stream& stream, const std::stop_token& stop = {});

private:
    PulseConnection();

    pa_mainloop* const _loop;
    pa_context* const _context;
};

} // namespace lumavex

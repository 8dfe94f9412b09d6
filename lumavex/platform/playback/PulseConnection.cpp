/*
 * Drives a PulseAudio main loop on the calling thread. `open` connects the context and waits for
 * the handshake, and all later waits go through `waitUntil`, which runs the loop one turn at a
 * time. Callbacks therefore run only inside such a call, on its thread.
 */
#include <lumavex/platform/playback/PulseConnection.h>

#include <lumavex/platform/base/HostClock.h>

#include <algorithm>
#include <cerrno>

namespace lumavex {

void PulseConnection::StreamCloser::operator()(pa_stream* stream) const
{
    pa_stream_disconnect(stream);
    pa_stream_unref(stream);
}

// The context borrows the loop's API, so the loop is made first and freed last.
PulseConnection::PulseConnection()
    : _loop(pa_mainloop_new())
    , _context(_loop ? pa_context_new(pa_mainloop_get_api(_loop), program_invocation_short_name) : nullptr)
{
}

PulseConnection::~PulseConnection()
{
    if (_context) {
        pa_context_disconnect(_context);
        pa_context_unref(_context);
    }
    if (_loop)
        pa_mainloop_free(_loop);
}

std::unique_ptr<PulseConnection> PulseConnection::open(const std::stop_token& stop)
{
    std::unique_ptr<PulseConnection> connection(new PulseConnection);
    pa_context* context = connection->_context;
    if (!context || pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return nullptr;
    // The client library leaks descriptors if it is cut off while shaking hands, so a stop has to wait a little.
    constexpr double handshakeSeconds = 1;
    auto isReady = [&] { return pa_context_get_state(context) == PA_CONTEXT_READY; };
    // The first wait ignores the stop for up to a second; the second heeds it, with the usual
    // patience.
    bool isOpen = connection->waitUntil(isReady, {}, handshakeSeconds) || connection->waitUntil(isReady, stop);
    return isOpen ? std::move(connection) : nullptr;
}

bool PulseConnection::waitUntil(const std::function<bool()>& isDone, const std::stop_token& stop, double seconds)
{
    std::stop_callback wake(stop, [this] { pa_mainloop_wakeup(_loop); });
    const HostTime deadline = hostTimeAfter(seconds);
    while (!isDone()) {
        HostTime now = currentHostTime();
        if (now >= deadline || !PA_CONTEXT_IS_GOOD(pa_context_get_state(_context)))
            return false;
        // Rounded up, since a remainder of 500 ticks would otherwise become 0 and spin without
        // sleeping.
        auto microseconds = int(std::min<HostTime>((deadline - now) / 1000 + 1, INT32_MAX));
        if (pa_mainloop_prepare(_loop, microseconds) < 0)
            return false;
        // Preparing clears earlier wake-ups, so only now is it safe to look for a stop.
        if (stop.stop_requested())
            pa_mainloop_wakeup(_loop);
        if (pa_mainloop_poll(_loop) < 0 || pa_mainloop_dispatch(_loop) < 0 || stop.stop_requested())
            return false;
    }
    return true;
}

bool PulseConnection::complete(pa_operation* operation, const std::stop_token& stop)
{
    if (!operation)
        return false;
    // The result is ignored because the operation's own state tells more.
    waitUntil([&] { return pa_operation_get_state(operation) != PA_OPERATION_RUNNING; }, stop);
    pa_operation_state_t state = pa_operation_get_state(operation);
    // Cancelling keeps a late callback from writing to the caller's locals, which may be gone by
    // then.
    if (state == PA_OPERATION_RUNNING)
        pa_operation_cancel(operation);
    pa_operation_unref(operation);
    return state == PA_OPERATION_DONE;
}

bool PulseConnection::waitUntilReady(const Stream& stream, const std::stop_token& stop)
{
    // A failed stream leaves the creating state too. Waiting for readiness alone would sit out the
    // whole patience.
    return waitUntil([&] { return pa_stream_get_state(stream.get()) != PA_STREAM_CREATING; }, stop)
        && pa_stream_get_state(stream.get()) == PA_STREAM_READY;
}

} // namespace lumavex

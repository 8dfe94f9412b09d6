#pragma once

#include <lumavex/backends/legacy/LVRemotePXImageBufferUnarchiver.h>
#include <lumavex/render/LVImageConsumer.h>

#include <atomic>

namespace lumavex {

/// Serves the image receiver interface for one consumer. Each frame goes back to the server exactly
/// once: when its last user lets go of it, or at once if it isn't delivered.
class RemoteImageReceiver {
public:
    explicit RemoteImageReceiver(std::shared_ptr<LVImageConsumer> consumer);

    [[nodiscard]] const std::shared_ptr<LVImageConsumer>& imageConsumer() const { return _consumer; }
    /// What the server has to quote in its messages.
    [[nodiscard]] std::uint64_t context() const { return _context; }

    /// On one thread at a time. An exception from the consumer is logged.
    void serve(MachMessage& request);
    /// From now on nothing reaches the consumer. Any thread may call it.
    void stop() { _isDone = true; }

private:
    [[nodiscard]] bool accepts(std::uint64_t context) const { return context == _context && !_isDone; }
    void deliver(const PXPixelBufferRef& buffer, HostTime hostTime) const;

    const std::shared_ptr<LVImageConsumer> _consumer;
    const std::uint64_t _context;
    std::atomic<bool> _isDone = false;
    LVRemotePXImageBufferUnarchiver _unarchiver;
};

} // namespace lumavex

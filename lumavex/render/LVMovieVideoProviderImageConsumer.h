#pragma once

#include <lumavex/platform/base/ZKRunLoop.h>
#include <lumavex/render/LVImageBufferQueue.h>
#include <lumavex/render/LVImageConsumer.h>

namespace lumavex {

/// Posted by the consumer, on a run loop that it is scheduled on, a little before each frame is due.
inline constexpr std::string_view LVMovieVideoProviderImageConsumerCurrentImageBufferDidChangeNotification
    = "LVMovieVideoProviderImageConsumerCurrentImageBufferDidChangeNotification";

/// Keeps frames for a client that pulls them. Any thread may use it.
class LVMovieVideoProviderImageConsumer final : public LVImageConsumer {
public:
    /// How long before its time a frame becomes the current one.
    static constexpr HostTime lead = hostTicksPerSecond / 128;

    [[nodiscard]] static std::shared_ptr<LVMovieVideoProviderImageConsumer> create();
    ~LVMovieVideoProviderImageConsumer() override { _timer->invalidate(); }

    /// Null when no frame is due.
    [[nodiscard]] PXImageBufferRef copyCurrentImageBuffer();
    void scheduleInRunLoop(ZKRunLoop& runLoop, std::string_view mode) { runLoop.add(_timer, mode); }
    void unscheduleFromRunLoop(ZKRunLoop& runLoop, std::string_view mode) { runLoop.remove(_timer, mode); }

    void setImageBuffer(const PXImageBufferRef& buffer, HostTime hostTime) override;
    void flushImageBuffersAfterHostTime(HostTime hostTime) override;

private:
    LVMovieVideoProviderImageConsumer() = default;
    void announceFrame();
    /// Needs the lock.
    void armNoLaterThanFor(HostTime frameTime);

    std::shared_ptr<ZKTimer> _timer;
    std::mutex _mutex;
    LVImageBufferQueue _queue;
    HostTime _nextTime = noHostTime;
};

} // namespace lumavex

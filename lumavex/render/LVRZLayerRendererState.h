#pragma once

#include <lumavex/platform/base/RunLoopSource.h>
#include <lumavex/render/LVRZImageQueueBoss.h>

#include <atomic>

namespace lumavex {

/// What a layer renderer shares with its thread: the frames that wait for room in the compositor's queue,
/// and the work of moving them there. Any thread may call it; only the timer's thread touches that queue.
class LVRZLayerRendererState final : public ZKObject {
public:
    [[nodiscard]] static std::shared_ptr<LVRZLayerRendererState> create();

    /// Add these to the run loop that is to do the work.
    [[nodiscard]] std::array<std::shared_ptr<RunLoopSource>, 2> sources() const { return {_pendingSource, _timer}; }
    [[nodiscard]] LVRZImageQueueBoss& rzImageQueueBoss() { return _boss; }
    void setHasRenderingContext(bool hasContext) { _hasRenderingContext = hasContext; }

    /// Null only drops the late frames, and wakes the thread if the compositor is running low.
    void setImageBuffer(const PXImageBufferRef& buffer, HostTime hostTime);
    void flushImageBuffersAfterHostTime(HostTime hostTime);
    /// Flushes everything, and leaves the layer empty until the next frame.
    void clear();

private:
    void workLoop();
    void carryOutFlush();
    [[nodiscard]] std::optional<LVImageBufferQueue::Frame> takePendingFrame();
    [[nodiscard]] HostTime nextWakeTime();

    LVRZImageQueueBoss _boss;
    std::shared_ptr<SignalledSource> _pendingSource;
    std::shared_ptr<ZKTimer> _timer;
    std::atomic<bool> _hasRenderingContext = false;

    std::mutex _workLoopLock;
    LVImageBufferQueue _pendingBufferQueue;
    /// The earliest flush that has been asked for and not carried out.
    HostTime _flushTime = noHostTime;
    /// The flush takes the picture on show as well.
    bool _flushClears = false;
};

} // namespace lumavex

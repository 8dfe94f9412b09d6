#pragma once

#include <lumavex/platform/base/HostClock.h>
#include <lumavex/platform/media/PXImageBuffer.h>

namespace lumavex {

class LVImageConsumer;

/// Frames in the order of their host times, one for each time. A frame is in force from its time
/// until the next frame's. A value: copies share the frames. Its owner does the locking.
class LVImageBufferQueue {
public:
    struct Frame {
        PXImageBufferRef buffer;
        HostTime hostTime = 0;

        bool operator==(const Frame&) const = default;
    };
    using Frames = std::vector<Frame>;

    [[nodiscard]] std::size_t count() const { return _buffers.size(); }
    /// Replaces a frame that has the same time.
    void enqueueImageBuffer(PXImageBufferRef buffer, HostTime hostTime);

    /// The frame in force; null when all are later.
    [[nodiscard]] PXImageBufferRef imageBufferForHostTime(HostTime hostTime) const;
    /// Raises ZKRangeException for an index past the end.
    [[nodiscard]] Frame getImageBuffer(std::size_t index) const;
    /// The frames whose times are from `min` through `max`.
    [[nodiscard]] Frames getImageBuffers(HostTime min, HostTime max, std::size_t maxCount = SIZE_MAX) const;
    void sendImageBuffersToConsumer(LVImageConsumer& consumer) const;

    std::optional<Frame> copyAndDequeueEarliestImageBuffer();
    /// Takes out at most `maxCount` frames that are strictly earlier.
    Frames copyAndDequeueImageBuffersBeforeHostTime(HostTime hostTime, std::size_t maxCount = SIZE_MAX);
    /// Removes all frames from the one in force at `min` through `max`, and answers the first `maxCount`.
    Frames copyAndDequeueImageBuffers(HostTime min, HostTime max, std::size_t maxCount = SIZE_MAX);

    /// Keeps the frame in force at that time.
    void removeImageBuffersBeforeHostTime(HostTime hostTime);
    void removeImageBuffersAfterHostTime(HostTime hostTime);
    void removeAllImageBuffers() { _buffers.clear(); }

    [[nodiscard]] std::string description() const;

private:
    std::map<HostTime, PXImageBufferRef> _buffers;
};

} // namespace lumavex

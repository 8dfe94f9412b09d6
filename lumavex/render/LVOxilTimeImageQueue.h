#pragma once

#include <lumavex/platform/media/PXImageBuffer.h>
#include <lumavex/platform/media/TLTime.h>

namespace lumavex {

/// Frames in the order of their media times, one for each moment: 1/30 and 2/60 are the same.
/// A value: copies share the frames. Its owner does the locking.
class LVOxilTimeImageQueue {
public:
    struct Frame {
        PXImageBufferRef buffer;
        TLTime time;
    };

    [[nodiscard]] std::size_t count() const { return _buffers.size(); }
    /// Replaces a frame that has the same time.
    void enqueueImageBuffer(PXImageBufferRef buffer, TLTime time);

    /// The latest frame that isn't after that time; null when there is none.
    [[nodiscard]] PXImageBufferRef imageBufferForOxilTime(TLTime time) const;
    /// Invalid when the queue is empty.
    [[nodiscard]] TLTime smallestOxilTime() const;
    [[nodiscard]] TLTime greatestOxilTime() const;

    PXImageBufferRef copyAndDequeueImageBufferForOxilTime(TLTime time);
    std::optional<Frame> copyAndDequeueImageBufferWithSmallestOxilTime();
    std::optional<Frame> copyAndDequeueImageBufferWithGreatestOxilTime();

    /// A frame at exactly that time goes too.
    void removeImageBuffersWithOxilTimesSmallerThan(TLTime time);
    void removeImageBuffersWithOxilTimesGreaterThan(TLTime time);
    void removeAllImageBuffers() { _buffers.clear(); }

    [[nodiscard]] std::string description() const;

private:
    using Buffers = std::map<TLTime, PXImageBufferRef>;

    std::optional<Frame> take(Buffers::const_iterator position);

    Buffers _buffers;
};

} // namespace lumavex

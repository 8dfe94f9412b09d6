#pragma once

#include <lumavex/platform/compositor/RZImageQueue.h>
#include <lumavex/render/FrameAlteration.h>
#include <lumavex/render/ImageQueueSettings.h>
#include <lumavex/render/LVImageBufferConformer.h>
#include <lumavex/render/LVImageBufferQueue.h>

namespace lumavex {

/// Owns a layer renderer's compositor queue, and keeps a shadow of what it has put there, from which
/// the renderer knows when to top it up. One thread inserts and flushes; any thread may do the rest.
///
/// Each frame that leaves the queue fires the probe `Vantrel:RZQueue_Drop`, with 0 if it was shown,
/// 1 if it was overtaken and 2 if it was flushed.
class LVRZImageQueueBoss {
public:
    explicit LVRZImageQueueBoss(const ImageQueueSettings& settings = ImageQueueSettings::shared());
    /// Takes the picture off the screen.
    ~LVRZImageQueueBoss();

    /// What a layer shows as its contents.
    [[nodiscard]] const std::shared_ptr<RZImageQueue>& tavolinImageQueue() const { return _rzImageQueue; }
    [[nodiscard]] FrameAlteration& alteration() { return _alteration; }

    /// Forgets the frames whose time is over, and answers the number of free slots.
    unsigned collect();
    /// The frame in force and those after it.
    [[nodiscard]] std::size_t shadowQueueOccupancy() const;
    // These collect first.
    [[nodiscard]] bool isAboveLowWaterLevel();
    [[nodiscard]] bool isBelowHighWaterLevel();
    /// When the occupancy falls to the low water level. If it is below that, the time of the earliest frame, or 0.
    [[nodiscard]] HostTime lowWaterHostTime() const;

    /// A frame that can't be shown, or finds the queue full, is dropped.
    void setImageBuffer(const PXImageBufferRef& buffer, HostTime hostTime);
    /// Answers the frames that should have stayed but found no room. `noHostTime` does nothing.
    LVImageBufferQueue::Frames flushImageBuffersAfterHostTime(HostTime hostTime);
    /// Forgets every frame and takes the picture off the screen.
    void clear();

private:
    void insert(RZImageQueue::Image image);
    [[nodiscard]] PXImageBufferRef _copyPreparedImageBufferForImageBuffer(const PXImageBufferRef& frame);

    const ImageQueueSettings _settings;
    const std::shared_ptr<RZImageQueue> _rzImageQueue;
    /// It asks for no pixel format, as the compositor converts while it scales.
    LVImageBufferConformer _imageBufferConformer;
    FrameAlteration _alteration;
    PXPixelBufferPool _bufferPool;

    mutable std::mutex _enqueuedImagesLock;
    LVImageBufferQueue _enqueuedImages;
};

} // namespace lumavex

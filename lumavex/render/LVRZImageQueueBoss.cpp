/*
 * Puts frames into the compositor's queue and records the accepted ones in a shadow queue. A frame
 * is conformed, altered if there is an alteration for it, inserted, and only then shadowed. The
 * water-level questions rest on the shadow or on the free slots that `collect` reports, so
 * `collect` trims both. `_enqueuedImagesLock` guards the shadow alone, and isn't held during calls
 * to the compositor's queue.
 */
#include <lumavex/render/LVRZImageQueueBoss.h>

#include <lumavex/platform/base/ZKException.h>
#include <lumavex/platform/graphics/DWContext.h>

namespace lumavex {
LVRZImageQueueBoss::LVRZImageQueueBoss(const ImageQueueSettings& settings)
    : _settings(settings)
    , _rzImageQueue(std::make_shared<RZImageQueue>(
          settings.depth, settings.usesLowQualityColor ? PixelTransfer::Quality::Fast : PixelTransfer::Quality::Best))
{
}

// A layer may still share the queue, so dropping this pointer alone might leave it alive.
LVRZImageQueueBoss::~LVRZImageQueueBoss() { _rzImageQueue->invalidate(); }

unsigned LVRZImageQueueBoss::collect()
{
    // One reading of the clock serves both queues, so that they are judged at the same instant.
    const HostTime now = currentHostTime();
    {
        const std::scoped_lock lock(_enqueuedImagesLock);
        _enqueuedImages.removeImageBuffersBeforeHostTime(now);
    }
    return _rzImageQueue->collect(now);
}

std::size_t LVRZImageQueueBoss::shadowQueueOccupancy() const
{
    const std::scoped_lock lock(_enqueuedImagesLock);
    return _enqueuedImages.count();
}

bool LVRZImageQueueBoss::isAboveLowWaterLevel()
{
    collect();
    return shadowQueueOccupancy() > _settings.lowWaterLevel;
}

bool LVRZImageQueueBoss::isBelowHighWaterLevel()
{
    // The depth less the free slots is what is occupied: 3 for a depth of 8 with 5 free. The limit
    // is capped at the depth, for a high level of 12 would otherwise report room in a full queue.
    return _settings.depth - collect() < std::min(_settings.highWaterLevel, _settings.depth);
}

HostTime LVRZImageQueueBoss::lowWaterHostTime() const
{
    const std::scoped_lock lock(_enqueuedImagesLock);
    const std::size_t count = _enqueuedImages.count();
    // With 5 frames and a low level of 2 this picks index 3: once that frame is in force, only 3
    // and 4 remain. With 1 frame it picks index 0.
    return count
        ? _enqueuedImages.getImageBuffer(count - std::min<std::size_t>(count, _settings.lowWaterLevel)).hostTime
        : 0;
}

void LVRZImageQueueBoss::setImageBuffer(const PXImageBufferRef& buffer, HostTime hostTime)
{
    const PXImageBufferRef conformed = _imageBufferConformer.copyConformedImageBufferForImageBuffer(buffer);
    if (!conformed)
        return;
    // The helper is the application's code. If it throws, the frame shows as it is and those behind it follow.
    PXImageBufferRef prepared;
    runCatching([&] { prepared = _copyPreparedImageBufferForImageBuffer(conformed); });
    insert({.buffer = prepared ? prepared : conformed, .time = hostTime, .didRelease = RZImageQueue::fireDropProbe});
}

void LVRZImageQueueBoss::insert(RZImageQueue::Image image)
{
    if (!_rzImageQueue->insertImage(image))
        return;
    const std::scoped_lock lock(_enqueuedImagesLock);
    _enqueuedImages.enqueueImageBuffer(std::move(image.buffer), image.time);
}

LVImageBufferQueue::Frames LVRZImageQueueBoss::flushImageBuffersAfterHostTime(HostTime hostTime)
{
    if (hostTime == noHostTime)
        return {};
    collect();
    std::unique_lock lock(_enqueuedImagesLock);
    // The shadow is emptied because `insert` records again what goes back in. The lock is then
    // released, as `insert` and `collect` take it themselves.
    LVImageBufferQueue kept = std::exchange(_enqueuedImages, {});
    lock.unlock();
    kept.removeImageBuffersAfterHostTime(hostTime);

    // The compositor can only flush everything, so what should stay goes in again first, marked to survive.
    while (kept.count() > 0 && collect() > 0) {
        const auto frame = kept.copyAndDequeueEarliestImageBuffer();
        insert({.buffer = frame->buffer, .time = frame->hostTime, .survivesFlush = true});
    }
    _rzImageQueue->flush();
    // If 4 frames should stay and only 2 slots are free throughout, two go in again and the other
    // two are answered here.
    return kept.getImageBuffers(0, noHostTime);
}

void LVRZImageQueueBoss::clear()
{
    {
        const std::scoped_lock lock(_enqueuedImagesLock);
        _enqueuedImages = {};
    }
    _rzImageQueue->clear();
}

PXImageBufferRef LVRZImageQueueBoss::_copyPreparedImageBufferForImageBuffer(const PXImageBufferRef& frame)
{
    const SBImageRef altered = _alteration.alteredImageOfFrame(frame);
    // Null here, as on the failures below, makes setImageBuffer show the conformed frame
    // unaltered.
    if (!altered)
        return nullptr;
    const DWSize size = frame->displaySize();
    const auto pixels = _bufferPool.createPixelBuffer(
        saturatingCast<int>(size.width), saturatingCast<int>(size.height), kPXPixelFormatType_32BGRA);
    const auto context = pixels ? DWContext::createWithPixelBuffer(pixels) : nullptr;
    if (!context)
        return nullptr;
    const DWRect bounds({}, pixels->encodedSize());
    context->clearRect(bounds);
    // An image of infinite extent has no rectangle to scale from, so the bounds serve instead.
    altered->draw(*context, bounds, altered->extent() == SBImage::infiniteExtent ? bounds : altered->extent());
    return pixels;
}

} // namespace lumavex

/*
 * Queues frames by host time and tells the owner when another falls due. Storing a frame also
 * schedules a call for its time; that call advances the current frame and posts the notification,
 * and the owner then draws. One mutex guards the queue, the current frame, its image and the
 * target size, while conversion, drawing and posting happen outside it.
 */
#include <lumavex/render/LVDWContextRenderer.h>

#include <lumavex/platform/base/ZKNotificationCenter.h>
#include <lumavex/render/FrameImages.h>

namespace lumavex {

void LVDWContextRenderer::setImageBuffer(const PXImageBufferRef& buffer, HostTime hostTime)
{
    const std::scoped_lock lock(_mutex);
    _imageBufferQueue.enqueueImageBuffer(buffer, hostTime);
    // Clears out passed frames at each arrival, so the queue doesn't pile up when nobody draws.
    _imageBufferQueue.removeImageBuffersBeforeHostTime(currentHostTime());
    _runLoopSchedulingSet.scheduleAtHostTime(
        hostTime, weakly(this, &LVDWContextRenderer::_postImageAvailableNotification));
}

void LVDWContextRenderer::flushImageBuffersAfterHostTime(HostTime hostTime)
{
    const std::scoped_lock lock(_mutex);
    _imageBufferQueue.removeImageBuffersAfterHostTime(hostTime);
    _imageBufferQueue.removeImageBuffersBeforeHostTime(currentHostTime());
}

void LVDWContextRenderer::clear()
{
    {
        const std::scoped_lock lock(_mutex);
        _imageBufferQueue = {};
        _currentImageBuffer = nullptr;
        _currentImage = nullptr;
    }
    // Posted after the lock is released, because an observer may draw at once and the mutex can't
    // be taken twice by one thread.
    ZKNotificationCenter::defaultCenter().postNotificationName(
        LVDWContextRendererNewImageDidBecomeAvailableNotification, shared(this));
}

const Dictionary& LVDWContextRenderer::defaultPreferredAttributes() { return attributesForDrawingFrames(); }

std::optional<Dictionary> LVDWContextRenderer::preferredAttributes() const
{
    Dictionary attributes = defaultPreferredAttributes();
    const std::scoped_lock lock(_mutex);
    if (_targetWidth && _targetHeight) {
        attributes.set(LVImageConsumerTargetDimensionsKey,
            Dictionary {{LVImageConsumerTargetDimensionsWidthKey, _targetWidth},
                {LVImageConsumerTargetDimensionsHeightKey, _targetHeight}});
    }
    return attributes;
}

void LVDWContextRenderer::setTargetWidth(std::uint64_t width, std::uint64_t height)
{
    // Declared before the lock and so destroyed after it is released. Code that runs at that point
    // can call `preferredAttributes`, which takes the same lock.
    const ChangingKey changing(*this, preferredAttributesKey);
    const std::scoped_lock lock(_mutex);
    _targetWidth = width;
    _targetHeight = height;
}

void LVDWContextRenderer::scheduleInRunLoop(const std::shared_ptr<ZKRunLoop>& runLoop, std::string_view mode)
{
    const std::scoped_lock lock(_mutex);
    _runLoopSchedulingSet.addRunLoop(runLoop, mode);
}

void LVDWContextRenderer::unscheduleFromRunLoop(const std::shared_ptr<ZKRunLoop>& runLoop, std::string_view mode)
{
    const std::scoped_lock lock(_mutex);
    _runLoopSchedulingSet.removeRunLoop(runLoop, mode);
}

// With frames at 100, 200 and 300 and the time at 250, the frame of 100 is removed and that of 200
// becomes current. It also stays queued, so a call at 260 finds the same frame and answers false.
bool LVDWContextRenderer::advance()
{
    const HostTime now = currentHostTime();
    _imageBufferQueue.removeImageBuffersBeforeHostTime(now);
    PXImageBufferRef due = _imageBufferQueue.imageBufferForHostTime(now);
    if (!due || due == _currentImageBuffer)
        return false;
    _currentImageBuffer = std::move(due);
    // The old image belongs to the previous frame and must go with it.
    _currentImage = nullptr;
    return true;
}

void LVDWContextRenderer::_postImageAvailableNotification()
{
    std::unique_lock lock(_mutex);
    const bool hasAdvanced = advance();
    lock.unlock();
    if (hasAdvanced)
        ZKNotificationCenter::defaultCenter().postNotificationName(
            LVDWContextRendererNewImageDidBecomeAvailableNotification, shared(this));
}

void LVDWContextRenderer::renderWithFrame(const DWRect& rect, DWContext& context)
{
    std::unique_lock lock(_mutex);
    // Serves a draw that comes before the first scheduled call has run. Later draws repeat the
    // current frame until such a call moves on.
    if (!_currentImageBuffer)
        advance();
    // These references keep the frame and its image alive while the lock is off.
    const PXImageBufferRef frame = _currentImageBuffer;
    DWImageRef image = _currentImage;
    lock.unlock();

    if (!image)
        image = LVImageBufferCreateDWImage(frame);
    if (!image)
        return;
    drawCleanAperture(context, rect, *image, *frame);

    lock.lock();
    // Another thread may have advanced or cleared the renderer during the drawing. The image is
    // then dropped, not stored beside a frame that it doesn't show.
    if (frame == _currentImageBuffer)
        _currentImage = std::move(image);
}

} // namespace lumavex

/*
 * Queues incoming frames until a client pulls the current one, and notifies the client through a
 * timer when another becomes current. Frames arriving move the timer earlier if needed; when it
 * fires, announceFrame arms it for the next queued frame. `_mutex` guards the queue and
 * `_nextTime`, which mirrors the timer's setting.
 */
#include <lumavex/render/LVMovieVideoProviderImageConsumer.h>

#include <lumavex/Utilities/LVHostTimeRunLoopSource.h>
#include <lumavex/platform/base/ZKNotificationCenter.h>

namespace lumavex {

std::shared_ptr<LVMovieVideoProviderImageConsumer> LVMovieVideoProviderImageConsumer::create()
{
    std::shared_ptr<LVMovieVideoProviderImageConsumer> consumer(new LVMovieVideoProviderImageConsumer);
    // The timer's callback refers weakly to the consumer, so the shared object has to exist first.
    consumer->_timer = LVHostTimeRunLoopSourceCreate(
        noHostTime, false, 0, weakly(consumer.get(), &LVMovieVideoProviderImageConsumer::announceFrame));
    return consumer;
}

PXImageBufferRef LVMovieVideoProviderImageConsumer::copyCurrentImageBuffer()
{
    const std::scoped_lock lock(_mutex);
    const HostTime soon = currentHostTime() + lead;
    // The frame in force at `soon` survives this, so calling again before the next one is due
    // gives the same frame.
    _queue.removeImageBuffersBeforeHostTime(soon);
    return _queue.imageBufferForHostTime(soon);
}

void LVMovieVideoProviderImageConsumer::setImageBuffer(const PXImageBufferRef& buffer, HostTime hostTime)
{
    const std::scoped_lock lock(_mutex);
    _queue.enqueueImageBuffer(buffer, hostTime);
    _queue.removeImageBuffersBeforeHostTime(currentHostTime());
    armNoLaterThanFor(hostTime);
}

void LVMovieVideoProviderImageConsumer::flushImageBuffersAfterHostTime(HostTime hostTime)
{
    const std::scoped_lock lock(_mutex);
    _queue.removeImageBuffersAfterHostTime(hostTime);
    _queue.removeImageBuffersBeforeHostTime(currentHostTime());
    if (hostTime != 0)
        armNoLaterThanFor(hostTime);
}

void LVMovieVideoProviderImageConsumer::armNoLaterThanFor(HostTime frameTime)
{
    // A frame time smaller than the lead gives 0 and doesn't wrap.
    const HostTime time = frameTime - std::min(frameTime, lead);
    // The timer only ever moves earlier here: armed for 500, it ignores 700 but moves to 300.
    if (time >= _nextTime)
        return;
    _nextTime = time;
    LVHostTimeRunLoopSourceSetHostTime(*_timer, time);
}

void LVMovieVideoProviderImageConsumer::announceFrame()
{
    {
        // This notification stands for every frame that is current by now.
        const std::scoped_lock lock(_mutex);
        // Without this reset the time just passed would still count as the earliest, and later
        // frames would not arm the timer.
        _nextTime = noHostTime;
        // Frames up to now plus the lead are already current, so the search starts one tick beyond
        // them.
        for (const auto& next : _queue.getImageBuffers(currentHostTime() + lead + 1, noHostTime, 1))
            armNoLaterThanFor(next.hostTime);
    }
    // Posted after the lock is released, because an observer may call copyCurrentImageBuffer,
    // which takes it.
    ZKNotificationCenter::defaultCenter().postNotificationName(
        LVMovieVideoProviderImageConsumerCurrentImageBufferDidChangeNotification, shared(this));
}

} // namespace lumavex

/*
 * Moves frames from a pending queue, which callers fill, into the one that _boss looks after.
 * Callers change the pending queue or note a flush under _workLoopLock and then signal; workLoop
 * answers by carrying out the flush, moving frames while there is room and setting the timer for
 * its next run. No call to _boss is made with the lock held, so callers never wait behind the
 * compositor.
 */
#include <lumavex/render/LVRZLayerRendererState.h>

#include <lumavex/Utilities/LVHostTimeRunLoopSource.h>

namespace lumavex {

std::shared_ptr<LVRZLayerRendererState> LVRZLayerRendererState::create()
{
    auto state = std::make_shared<LVRZLayerRendererState>();
    const auto work = weakly(state.get(), &LVRZLayerRendererState::workLoop);
    state->_pendingSource = std::make_shared<SignalledSource>(work);
    state->_timer = LVHostTimeRunLoopSourceCreate(noHostTime, false, 0, work);
    return state;
}

void LVRZLayerRendererState::setImageBuffer(const PXImageBufferRef& buffer, HostTime hostTime)
{
    {
        const std::scoped_lock lock(_workLoopLock);
        if (buffer)
            _pendingBufferQueue.enqueueImageBuffer(buffer, hostTime);
        _pendingBufferQueue.removeImageBuffersBeforeHostTime(currentHostTime());
    }
    // Above the low water level the timer is armed.
    if (!_boss.isAboveLowWaterLevel())
        _pendingSource->signal();
}

void LVRZLayerRendererState::flushImageBuffersAfterHostTime(HostTime hostTime)
{
    {
        const std::scoped_lock lock(_workLoopLock);
        _pendingBufferQueue.removeImageBuffersAfterHostTime(hostTime);
        // Flushes that come before the work loop runs merge into the earliest: 500 and then 300
        // leaves 300.
        _flushTime = std::min(_flushTime, hostTime);
    }
    _pendingSource->signal();
}

void LVRZLayerRendererState::clear()
{
    {
        const std::scoped_lock lock(_workLoopLock);
        _pendingBufferQueue = {};
        _flushTime = 0;
        _flushClears = true;
    }
    _pendingSource->signal();
}

void LVRZLayerRendererState::workLoop()
{
    carryOutFlush();
    while (_boss.isBelowHighWaterLevel()) {
        const auto frame = takePendingFrame();
        if (!frame)
            break;
        _boss.setImageBuffer(frame->buffer, frame->hostTime);
    }
    LVHostTimeRunLoopSourceSetHostTime(*_timer, nextWakeTime());
}

void LVRZLayerRendererState::carryOutFlush()
{
    std::unique_lock lock(_workLoopLock);
    const HostTime flushTime = std::exchange(_flushTime, noHostTime);
    if (std::exchange(_flushClears, false)) {
        lock.unlock();
        return _boss.clear();
    }
    lock.unlock();
    const auto surplus = _boss.flushImageBuffersAfterHostTime(flushTime);
    // Another flush may have been asked for while the lock was free. If it was for 300, a surplus
    // frame at 200 goes back into the queue and one at 400 is dropped; if there was none,
    // _flushTime is noHostTime and all go back.
    lock.lock();
    for (const auto& [buffer, hostTime] : surplus) {
        if (hostTime <= _flushTime)
            _pendingBufferQueue.enqueueImageBuffer(buffer, hostTime);
    }
}

std::optional<LVImageBufferQueue::Frame> LVRZLayerRendererState::takePendingFrame()
{
    const std::scoped_lock lock(_workLoopLock);
    // A frame that came after a flush waits for that to be carried out, or it would be flushed too.
    if (_flushTime != noHostTime)
        return std::nullopt;
    _pendingBufferQueue.removeImageBuffersBeforeHostTime(currentHostTime());
    return _pendingBufferQueue.copyAndDequeueEarliestImageBuffer();
}

HostTime LVRZLayerRendererState::nextWakeTime()
{
    constexpr HostTime retryInterval = hostTicksPerSecond / 60;
    if (_boss.isAboveLowWaterLevel())
        return _boss.lowWaterHostTime();
    const bool hasRoom = _boss.isBelowHighWaterLevel();
    const std::scoped_lock lock(_workLoopLock);
    if (_pendingBufferQueue.count() == 0)
        return noHostTime;
    // Frames wait although there is room, as when a flush came in during the loop, so a time
    // already past asks for another run at once.
    if (hasRoom)
        return 0;
    return _hasRenderingContext ? currentHostTime() + retryInterval : noHostTime;
}

} // namespace lumavex

#include <lumavex/platform/base/RunLoopSource.h>

#include <lumavex/platform/base/ZKException.h>
#include <lumavex/platform/base/ZKRunLoop.h>

#include <algorithm>

namespace lumavex {

RunLoopSource::RunLoopSource(std::function<void()> callback, int order)
    : _order(order)
    , _callback(std::make_shared<const std::function<void()>>(std::move(callback)))
{
}

void RunLoopSource::invalidate()
{
    auto keepAlive = weak_from_this().lock();
    std::shared_ptr<const std::function<void()>> callback;
    {
        std::scoped_lock lock(_mutex);
        callback = std::exchange(_callback, nullptr);
    }
    for (const auto& loop : loops())
        loop->removeFromAllModes(*this);
}

bool RunLoopSource::isValid() const
{
    std::scoped_lock lock(_mutex);
    return _callback != nullptr;
}

std::vector<std::shared_ptr<ZKRunLoop>> RunLoopSource::loops() const
{
    std::vector<std::shared_ptr<ZKRunLoop>> loops;
    std::scoped_lock lock(_mutex);
    for (const auto& held : _loops) {
        if (auto loop = held.lock())
            loops.push_back(std::move(loop));
    }
    return loops;
}

void RunLoopSource::wakeLoops() const
{
    for (const auto& loop : loops())
        loop->wakeUp();
}

void RunLoopSource::call() const
{
    std::unique_lock lock(_mutex);
    auto callback = _callback;
    lock.unlock();
    if (callback)
        runCatching(*callback);
}

ZKTimer::ZKTimer(HostTime fireTime, AfterFiring afterFiring, double interval, std::function<void()> callback, int order)
    : RunLoopSource(std::move(callback), order)
    , _afterFiring(afterFiring)
    , _interval(interval)
    , _fireTime(fireTime)
{
}

std::shared_ptr<ZKTimer> ZKTimer::timerWithTimeInterval(double seconds, bool repeats, std::function<void()> callback)
{
    return std::make_shared<ZKTimer>(
        hostTimeAfter(seconds), repeats ? AfterFiring::Repeat : AfterFiring::Invalidate, seconds, std::move(callback));
}

std::shared_ptr<ZKTimer> ZKTimer::scheduledTimerWithTimeInterval(
    double seconds, bool repeats, std::function<void()> callback)
{
    auto timer = timerWithTimeInterval(seconds, repeats, std::move(callback));
    ZKRunLoop::currentRunLoop()->add(timer);
    return timer;
}

void ZKTimer::setFireTime(HostTime fireTime)
{
    {
        std::scoped_lock lock(_mutex);
        _fireTime = fireTime;
    }
    wakeLoops();
}

HostTime ZKTimer::lastFireTime() const
{
    std::scoped_lock lock(_mutex);
    return _lastFireTime;
}

HostTime ZKTimer::dueTime() const
{
    std::scoped_lock lock(_mutex);
    return _fireTime;
}

bool ZKTimer::fireIfDue(HostTime now)
{
    {
        std::scoped_lock lock(_mutex);
        if (_fireTime > now)
            return false;
        _lastFireTime = _fireTime;
        _fireTime = _afterFiring == AfterFiring::Repeat ? nextHostTimeOnBeat(_fireTime, _interval, now) : noHostTime;
    }
    call();
    if (_afterFiring == AfterFiring::Invalidate)
        invalidate();
    return true;
}

SignalledSource::SignalledSource(std::function<void()> callback, int order)
    : RunLoopSource(std::move(callback), order)
{
}

void SignalledSource::signal()
{
    {
        std::scoped_lock lock(_mutex);
        if (std::exchange(_isSignalled, true))
            return;
    }
    wakeLoops();
}

HostTime SignalledSource::dueTime() const
{
    std::scoped_lock lock(_mutex);
    return _isSignalled ? 0 : noHostTime;
}

bool SignalledSource::fireIfDue(HostTime)
{
    {
        std::scoped_lock lock(_mutex);
        if (!std::exchange(_isSignalled, false))
            return false;
    }
    call();
    return true;
}

DescriptorSource::DescriptorSource(int descriptor, std::function<void()> callback, int order)
    : RunLoopSource(std::move(callback), order)
    , _descriptor(descriptor)
{
}

RunLoopObserver::RunLoopObserver(Activity activity, bool repeats, std::function<void()> callback, int order)
    : RunLoopSource(std::move(callback), order)
    , _activity(activity)
    , _repeats(repeats)
{
}

void RunLoopObserver::notify()
{
    {
        std::scoped_lock lock(_mutex);
        if (std::exchange(_isSpent, !_repeats))
            return;
    }
    call();
    if (!_repeats)
        invalidate();
}

} // namespace lumavex

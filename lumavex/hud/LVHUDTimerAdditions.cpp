/*
 * Makes timers that hold their target weakly, so that an object can own a timer that calls it
 * back. One helper builds the callback, and the public functions pass it a maker for the kind of
 * timer they want. At each firing the callback locks the timer, then the target, and either runs
 * the action or invalidates the timer.
 */
#include <lumavex/hud/LVHUDTimerAdditions.h>

#include <lumavex/platform/base/ZKRunLoop.h>

namespace lumavex {
namespace {

using TimerMaker = std::function<std::shared_ptr<ZKTimer>(std::function<void()> callback)>;

std::shared_ptr<ZKTimer> nonRetainingTimer(
    const TimerMaker& make, const std::weak_ptr<ZKObject>& nonRetainedTarget, LVHUDTimerAction action)
{
    // The callback finds its timer through a weak reference, so that the timer doesn't own itself.
    auto self = std::make_shared<std::weak_ptr<ZKTimer>>();
    // The callback shares the holder and not a copy of the weak pointer, because the pointer is
    // still empty while `make` runs and is filled in afterwards.
    auto timer = make([self, target = nonRetainedTarget, action = std::move(action)] {
        auto timer = self->lock();
        if (!timer)
            return;
        // The lock keeps the target alive until the action returns, even if the action drops its
        // last other owner.
        if (auto strong = target.lock())
            action(*strong, *timer);
        else
            timer->invalidate();
    });
    *self = timer;
    return timer;
}

} // namespace

std::shared_ptr<ZKTimer> timerWithTimeInterval(
    double seconds, const std::weak_ptr<ZKObject>& nonRetainedTarget, LVHUDTimerAction action, bool repeats)
{
    // The maker may capture by reference because it is called before nonRetainingTimer returns.
    return nonRetainingTimer(
        [&](std::function<void()> callback) {
            return ZKTimer::timerWithTimeInterval(seconds, repeats, std::move(callback));
        },
        nonRetainedTarget, std::move(action));
}

std::shared_ptr<ZKTimer> scheduledTimerWithTimeInterval(
    double seconds, const std::weak_ptr<ZKObject>& nonRetainedTarget, LVHUDTimerAction action, bool repeats)
{
    auto timer = timerWithTimeInterval(seconds, nonRetainedTarget, std::move(action), repeats);
    ZKRunLoop::currentRunLoop()->add(timer);
    return timer;
}

std::shared_ptr<ZKTimer> timerWithFireDate(HostTime fireDate, double seconds,
    const std::weak_ptr<ZKObject>& nonRetainedTarget, LVHUDTimerAction action, bool repeats)
{
    using enum ZKTimer::AfterFiring;
    return nonRetainingTimer(
        [&](std::function<void()> callback) {
            return std::make_shared<ZKTimer>(fireDate, repeats ? Repeat : Invalidate, seconds, std::move(callback));
        },
        nonRetainedTarget, std::move(action));
}

} // namespace lumavex

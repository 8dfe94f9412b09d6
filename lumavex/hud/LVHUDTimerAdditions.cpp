#include <lumavex/hud/LVHUDTimerAdditions.h>

#include <lumavex/platform/base/ZKRunLoop.h>

namespace lumavex {

std::shared_ptr<ZKTimer> timerWithTimeInterval(
    double seconds, const std::weak_ptr<ZKObject>& nonRetainedTarget, LVHUDTimerAction action, bool repeats)
{
    // The callback finds its timer through a weak reference, so that the timer doesn't own itself.
    auto self = std::make_shared<std::weak_ptr<ZKTimer>>();
    auto timer = ZKTimer::timerWithTimeInterval(
        seconds, repeats, [self, target = nonRetainedTarget, action = std::move(action)] {
            auto timer = self->lock();
            if (!timer)
                return;
            if (auto strong = target.lock())
                action(*strong, *timer);
            else
                timer->invalidate();
        });
    *self = timer;
    return timer;
}

std::shared_ptr<ZKTimer> scheduledTimerWithTimeInterval(
    double seconds, const std::weak_ptr<ZKObject>& nonRetainedTarget, LVHUDTimerAction action, bool repeats)
{
    auto timer = timerWithTimeInterval(seconds, nonRetainedTarget, std::move(action), repeats);
    ZKRunLoop::currentRunLoop()->add(timer);
    return timer;
}

} // namespace lumavex

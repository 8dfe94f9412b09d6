#pragma once

#include <lumavex/platform/base/RunLoopSource.h>
#include <lumavex/platform/base/ZKObject.h>

namespace lumavex {

/// What a timer made below does when it fires, with the target that it found alive.
using LVHUDTimerAction = std::function<void(ZKObject& target, ZKTimer& timer)>;

/// A timer that doesn't keep its target alive, for an owner that keeps the timer. It is not yet in a run loop. Each
/// firing calls `action` with the target; once the target is gone, the timer invalidates itself instead. An expired
/// target gives a timer that does nothing but that.
[[nodiscard]] std::shared_ptr<ZKTimer> timerWithTimeInterval(
    double seconds, const std::weak_ptr<ZKObject>& nonRetainedTarget, LVHUDTimerAction action, bool repeats);
/// The same, added to the calling thread's run loop in the default mode.
std::shared_ptr<ZKTimer> scheduledTimerWithTimeInterval(
    double seconds, const std::weak_ptr<ZKObject>& nonRetainedTarget, LVHUDTimerAction action, bool repeats);

/// The same, first firing at a host time, and then, if it repeats, every `seconds` after it.
[[nodiscard]] std::shared_ptr<ZKTimer> timerWithFireDate(HostTime fireDate, double seconds,
    const std::weak_ptr<ZKObject>& nonRetainedTarget, LVHUDTimerAction action, bool repeats);

/// A member function of the target as the action: `timerWithTimeInterval(0.1, weak(this), &Clock::tick, true)`.
template <class T>
[[nodiscard]] std::shared_ptr<ZKTimer> timerWithTimeInterval(
    double seconds, const std::weak_ptr<T>& nonRetainedTarget, void (T::*method)(ZKTimer&), bool repeats)
{
    return timerWithTimeInterval(
        seconds, std::weak_ptr<ZKObject>(nonRetainedTarget),
        [method](ZKObject& target, ZKTimer& timer) { (static_cast<T&>(target).*method)(timer); }, repeats);
}

} // namespace lumavex

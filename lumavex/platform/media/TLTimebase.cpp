/*
 * Keeps a movie's time as an anchor, which pairs a time with a host time and a rate, and works out
 * other moments from it instead of counting. Readers copy the anchor under the lock and calculate
 * outside it; change replaces it and then posts what became different. The timer asks hostTimeOf
 * when its time is due, schedules a dispatch timer for that moment, and does so again when the
 * timebase posts a change.
 */
#include <lumavex/platform/media/TLTimebase.h>

#include <lumavex/platform/base/ZKNotificationCenter.h>

#include <cmath>

namespace lumavex {
namespace {

constexpr auto nanoseconds = std::int32_t(hostTicksPerSecond);

/// In the direction of play, so that a time on a frame's boundary doesn't fall back into the frame before.
TLTime roundedOnward(TLTime time, double rate)
{
    return TLTimeConvertScale(time, nanoseconds, rate > 0 ? TLTimeRounding::Up : TLTimeRounding::Down);
}

} // namespace

TLTimebase::TLTimebase(std::shared_ptr<const HostClock> clock)
    : _clock(std::move(clock))
{
}

TLTime TLTimebase::Anchor::timeAt(HostTime when) const
{
    if (rate == 0 || when == hostTime)
        return time;
    return roundedOnward(time, rate)
        + TLTimeMultiplyByFloat(TLTimeMake(std::int64_t(when - hostTime), nanoseconds), rate);
}

TLTimebase::Anchor TLTimebase::anchor() const
{
    std::scoped_lock lock(_mutex);
    return _anchor;
}

double TLTimebase::rate() const { return anchor().rate; }
TLTime TLTimebase::timeAt(HostTime hostTime) const { return anchor().timeAt(hostTime); }

std::optional<HostTime> TLTimebase::hostTimeOf(TLTime time) const
{
    Anchor from = anchor();
    if (from.rate == 0 || !time.isNumeric())
        return std::nullopt;
    // Both ends are rounded the way timeAt rounds its anchor, so that the two methods agree.
    TLTime distance = roundedOnward(time, from.rate) - roundedOnward(from.time, from.rate);
    // Rounding up finds the first host tick at which the time has been reached: a distance of 7 at
    // rate 2 is 3.5 ticks, so 4. In reverse play both numbers are negative for a time still to
    // come, and the quotient is positive.
    double ticks = std::ceil(double(distance.ticks(nanoseconds)) / from.rate);
    if (ticks < 0)
        return from.hostTime - std::min(saturatingCast<HostTime>(-ticks), from.hostTime);
    return from.hostTime + std::min(saturatingCast<HostTime>(ticks), noHostTime - from.hostTime);
}

void TLTimebase::setRate(double rate) { change(rate, std::nullopt, _clock->now()); }
void TLTimebase::setTime(TLTime time) { change(std::nullopt, time, _clock->now()); }
void TLTimebase::setRateAndAnchorTime(double rate, TLTime time, HostTime hostTime) { change(rate, time, hostTime); }

void TLTimebase::nudge(TLTime time, HostTime hostTime)
{
    // No observer hears of this, so a timer keeps its old schedule; that is why fire checks the
    // time again.
    std::scoped_lock lock(_mutex);
    _anchor = {time, hostTime, _anchor.rate};
}

void TLTimebase::change(std::optional<double> rate, std::optional<TLTime> time, HostTime hostTime)
{
    std::unique_lock lock(_mutex);
    Anchor old = _anchor;
    // A missing time is taken from the old anchor at hostTime, so a change of rate alone goes on
    // from there and posts no jump.
    Anchor next = _anchor = {time.value_or(old.timeAt(hostTime)), hostTime, rate.value_or(old.rate)};
    // Observers may read the timebase, as a timer's rearm does through hostTimeOf, and would block
    // on this mutex if it were still held.
    lock.unlock();

    auto& center = ZKNotificationCenter::defaultCenter();
    if (next.time != old.timeAt(hostTime))
        center.postNotificationName(kTLTimebaseNotification_TimeJumped, shared(this));
    if (next.rate != old.rate)
        center.postNotificationName(kTLTimebaseNotification_EffectiveRateChanged, shared(this));
}

struct TLTimebaseTimer::State : ZKObject {
    std::shared_ptr<TLTimebase> timebase;
    DispatchQueue::Work handler;
    std::optional<DispatchTimer> timer;
    Subscription changes;
    std::mutex mutex;
    TLTime fireTime;

    /// Seconds until the timebase reaches the fire time.
    double remaining() const
    {
        // A moment that has passed gives 0. A stopped timebase or an invalid fire time has no
        // moment, and the wait is forever.
        auto due = timebase->hostTimeOf(fireTime);
        return due ? secondsFromHostTicks(*due - std::min(*due, timebase->clock().now())) : ZKRunLoop::forever;
    }

    void rearm()
    {
        std::scoped_lock lock(mutex);
        timer->schedule(hostTimeAfter(remaining()));
    }

    void fire()
    {
        std::unique_lock lock(mutex);
        if (double seconds = remaining(); seconds > 0) // The timebase was nudged back.
            return timer->schedule(hostTimeAfter(seconds));
        // Clearing the time makes it fire once, and unlocking lets the handler set the next time,
        // which takes this mutex.
        fireTime = kTLTimeInvalid;
        lock.unlock();
        handler();
    }
};

TLTimebaseTimer::TLTimebaseTimer(
    std::shared_ptr<TLTimebase> timebase, std::shared_ptr<DispatchQueue> queue, DispatchQueue::Work handler)
    : _state(std::make_shared<State>())
{
    _state->timebase = std::move(timebase);
    _state->handler = std::move(handler);
    _state->timer.emplace(std::move(queue), weakly(_state.get(), &State::fire));
    _state->changes
        = ZKNotificationCenter::defaultCenter().addObserver({}, _state->timebase, weakly(_state.get(), &State::rearm));
}

TLTimebaseTimer::~TLTimebaseTimer() { setNextFireTime(kTLTimeInvalid); }

void TLTimebaseTimer::setNextFireTime(TLTime time)
{
    {
        // The scope ends before rearm is called, since rearm locks the same mutex.
        std::scoped_lock lock(_state->mutex);
        _state->fireTime = time;
    }
    _state->rearm();
}

} // namespace lumavex

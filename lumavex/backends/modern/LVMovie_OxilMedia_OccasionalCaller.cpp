/*
 * Keeps a timer set for the nearest listed time in the direction of play and runs a block when it
 * is reached. A firing, a jump in time or a change of direction leads to _resetNextFireTime(),
 * which notes the rate and picks the next time from the sorted list.
 */
#include <lumavex/backends/modern/LVMovie_OxilMedia_OccasionalCaller.h>

namespace lumavex {

using OccasionalCaller = LVMovie_OxilMedia_OccasionalCaller;

std::shared_ptr<OccasionalCaller> OccasionalCaller::initWithOxilPlaybackItem(
    std::shared_ptr<OxilPlaybackItem> playbackItem, const std::vector<LVTime>& times,
    const std::shared_ptr<DispatchQueue>& queue, std::function<void()> block)
{
    std::shared_ptr<OccasionalCaller> caller(new OccasionalCaller(std::move(playbackItem), queue));
    require(!times.empty(), "[times count] > 0");
    require(block != nullptr, "block");
    std::ranges::transform(times, std::back_inserter(caller->_times), LVTimeToOxilTime);
    // Both searches below are binary and need this order.
    std::ranges::sort(caller->_times);
    caller->_block = std::move(block);
    // Starting comes last, since the callbacks on the queue read _times and _block.
    caller->start();
    return caller;
}

void OccasionalCaller::_timerDidFire(const TLTimebase& timebase)
{
    // A time that lay ahead is suddenly behind when play turns round, though it was never passed.
    if (timebase.rate() * _currentRate >= 0)
        _block();
    _resetNextFireTime(timebase);
}

void OccasionalCaller::_effectiveRateChanged(const TLTimebase& timebase)
{
    // Going from rate 1 to 2 keeps the same target. Going from 1 to -1, or from 0 to 1, needs a
    // new one, and a pause leaves the timer as it is.
    if (timebase.rate() != 0 && timebase.rate() * _currentRate <= 0)
        _resetNextFireTime(timebase);
}

void OccasionalCaller::_resetNextFireTime(const TLTimebase& timebase)
{
    _currentRate = timebase.rate();
    TLTime now = std::max(timebase.time(), kTLTimeZero);
    setNextFireTime(_currentRate > 0 ? _nextFiringTimeAfterTime(now)
            : _currentRate < 0       ? _previousFiringTimeBeforeTime(now)
                                     : kTLTimeInvalid);
}

// With times of 0, 10 and 20 s, a search from 10 s gives 20 here and 0 in the reverse one. Leaving
// out the time itself keeps a firing from arming the same time again.
TLTime OccasionalCaller::_nextFiringTimeAfterTime(TLTime time) const
{
    auto later = std::ranges::upper_bound(_times, time);
    return later == _times.end() ? kTLTimeInvalid : *later;
}

TLTime OccasionalCaller::_previousFiringTimeBeforeTime(TLTime time) const
{
    auto notEarlier = std::ranges::lower_bound(_times, time);
    return notEarlier == _times.begin() ? kTLTimeInvalid : *std::prev(notEarlier);
}

} // namespace lumavex

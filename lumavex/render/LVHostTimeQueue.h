#pragma once

#include <lumavex/platform/base/HostClock.h>

#include <set>
#include <string>
#include <vector>

namespace lumavex {

/// Host times in rising order, each once. A time is in force until the next. Where there is no time
/// to answer with, the answer is `noHostTime` unless noted. A value; its owner does the locking.
class LVHostTimeQueue {
public:
    [[nodiscard]] std::size_t count() const { return _times.size(); }
    /// Ignores 0 and `noHostTime`.
    void enqueueHostTime(HostTime time);

    [[nodiscard]] HostTime timeAtIndex(std::size_t index) const;
    [[nodiscard]] HostTime earliestHostTime() const { return timeAtIndex(0); }
    /// A tie goes to the earlier. An empty queue answers 0 or `noHostTime`, whichever is nearer.
    [[nodiscard]] HostTime nearestHostTime(HostTime time) const;
    /// Strictly earlier; 0 when there is none.
    [[nodiscard]] HostTime earlierHostTime(HostTime time) const;
    /// Strictly later.
    [[nodiscard]] HostTime laterHostTime(HostTime time) const;
    /// From `min` through `max`.
    [[nodiscard]] std::vector<HostTime> hostTimesInRange(
        HostTime min, HostTime max, std::size_t maxCount = SIZE_MAX) const;

    HostTime dequeueEarliestHostTime();
    /// Removes all times from the one in force at `min` through `max`, and answers the first `maxCount`.
    std::vector<HostTime> dequeueHostTimesInRange(HostTime min, HostTime max, std::size_t maxCount = SIZE_MAX);

    /// Keeps the time in force.
    void removeEarlierHostTimes(HostTime time);
    void removeLaterHostTimes(HostTime time);
    void removeAllHostTimes() { _times.clear(); }

    [[nodiscard]] std::string description() const;

private:
    std::set<HostTime> _times;
};

} // namespace lumavex

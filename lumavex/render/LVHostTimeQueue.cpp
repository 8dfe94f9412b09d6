/*
 * Keeps host times in a sorted set, which gives their order and drops duplicates. Plain queries
 * take a range from `min` itself, whereas dequeuing and removal of earlier times go by the time in
 * force, which may lie before it.
 */
#include <lumavex/render/LVHostTimeQueue.h>

#include <lumavex/render/QueueDescription.h>
#include <lumavex/render/TimeOrder.h>

namespace lumavex {
namespace {

std::vector<HostTime> firstTimes(const auto& range, std::size_t maxCount)
{
    std::vector<HostTime> times;
    for (auto time = range.begin(); time != range.end() && times.size() < maxCount; ++time)
        times.push_back(*time);
    return times;
}

} // namespace

void LVHostTimeQueue::enqueueHostTime(HostTime time)
{
    // Both values stand for "no time" in answers, so a stored one couldn't be told apart.
    if (time != 0 && time != noHostTime)
        _times.insert(time);
}

HostTime LVHostTimeQueue::timeAtIndex(std::size_t index) const
{
    return index < count() ? *std::next(_times.begin(), std::ptrdiff_t(index)) : noHostTime;
}

HostTime LVHostTimeQueue::nearestHostTime(HostTime time) const
{
    if (_times.empty())
        return time > noHostTime / 2 ? noHostTime : 0;
    auto later = _times.lower_bound(time);
    if (later == _times.begin())
        return *later;
    HostTime earlier = *std::prev(later);
    // The end is tested first, as there is no later time to read there. Between 100 and 200, 150
    // is a tie and gives 100, while 151 gives 200. Neither difference can fall below zero, since
    // `earlier` < `time` <= `*later`.
    return later == _times.end() || time - earlier <= *later - time ? earlier : *later;
}

HostTime LVHostTimeQueue::earlierHostTime(HostTime time) const
{
    auto notEarlier = _times.lower_bound(time);
    return notEarlier == _times.begin() ? 0 : *std::prev(notEarlier);
}

HostTime LVHostTimeQueue::laterHostTime(HostTime time) const
{
    auto later = _times.upper_bound(time);
    return later == _times.end() ? noHostTime : *later;
}

std::vector<HostTime> LVHostTimeQueue::hostTimesInRange(HostTime min, HostTime max, std::size_t maxCount) const
{
    return firstTimes(entriesThrough(_times, _times.lower_bound(min), max), maxCount);
}

HostTime LVHostTimeQueue::dequeueEarliestHostTime()
{
    return _times.empty() ? noHostTime : _times.extract(_times.begin()).value();
}

std::vector<HostTime> LVHostTimeQueue::dequeueHostTimesInRange(HostTime min, HostTime max, std::size_t maxCount)
{
    // With 100, 200 and 300 queued, a range from 150 through 300 starts at 100, which is in force
    // at 150. A `maxCount` of 1 answers 100, yet all three are removed.
    auto range = entriesThrough(_times, firstNeededAt(_times, min), max);
    // Has to come before the erasure, which ends the entries that the range refers to.
    auto times = firstTimes(range, maxCount);
    _times.erase(range.begin(), range.end());
    return times;
}

void LVHostTimeQueue::removeEarlierHostTimes(HostTime time)
{
    // For a time of 250 among 100, 200 and 300, this removes 100 and keeps 200.
    _times.erase(_times.begin(), firstNeededAt(_times, time));
}
void LVHostTimeQueue::removeLaterHostTimes(HostTime time) { _times.erase(_times.upper_bound(time), _times.end()); }

std::string LVHostTimeQueue::description() const
{
    std::vector<std::string> entries;
    entries.reserve(_times.size());
    for (HostTime time : _times)
        entries.push_back(std::to_string(time));
    return describeTimeQueue("LVHostTimeQueue", this, entries);
}

} // namespace lumavex

/*
 * Keeps media times sorted in a multimap, so that either end can be read or taken without a
 * search. Both dequeue methods go through one helper, which must be given an entry that exists, so
 * they test for an empty map first. The trimming methods cut a range off one end.
 */
#include <lumavex/render/LVOxilTimeQueue.h>

#include <lumavex/render/QueueDescription.h>
#include <lumavex/render/TimeOrder.h>

namespace lumavex {

void LVOxilTimeQueue::enqueueOxilTime(TLTime time, std::uint32_t flags)
{
    if (time.isValid())
        _entries.emplace(time, flags);
}

TLTime LVOxilTimeQueue::smallestOxilTime() const { return _entries.empty() ? kTLTimeInvalid : _entries.begin()->first; }
TLTime LVOxilTimeQueue::greatestOxilTime() const
{
    return _entries.empty() ? kTLTimeInvalid : _entries.rbegin()->first;
}

std::uint32_t LVOxilTimeQueue::flagsForOxilTime(TLTime time) const
{
    auto [first, end] = _entries.equal_range(time);
    return first == end ? 0 : first->second;
}

LVOxilTimeQueue::Entry LVOxilTimeQueue::take(Entries::const_iterator position)
{
    auto entry = _entries.extract(position);
    return {entry.key(), entry.mapped()};
}

LVOxilTimeQueue::Entry LVOxilTimeQueue::dequeueSmallestOxilTime()
{
    return _entries.empty() ? Entry {} : take(_entries.begin());
}

LVOxilTimeQueue::Entry LVOxilTimeQueue::dequeueGreatestOxilTime()
{
    // Of equal times this takes the one that arrived last, while dequeueSmallestOxilTime takes the
    // first.
    return _entries.empty() ? Entry {} : take(std::prev(_entries.end()));
}

void LVOxilTimeQueue::removeSmallerOxilTimes(TLTime time)
{
    _entries.erase(_entries.begin(), firstNeededAt(_entries, time));
}

void LVOxilTimeQueue::removeGreaterOxilTimes(TLTime time)
{
    // With 1, 2, 2 and 3 queued and a time of 2, only the 3 goes, as `upper_bound` points past the
    // equal ones.
    _entries.erase(_entries.upper_bound(time), _entries.end());
}

std::string LVOxilTimeQueue::description() const
{
    std::vector<std::string> entries;
    for (const auto& [time, flags] : _entries)
        entries.push_back(describeQueuedTime(time) + ", flags " + std::to_string(flags));
    return describeTimeQueue("LVOxilTimeQueue", this, entries);
}

} // namespace lumavex

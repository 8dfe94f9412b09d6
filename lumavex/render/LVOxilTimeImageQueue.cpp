/*
 * Keeps frames in a map sorted by media time, so the earliest and latest sit at its ends and
 * lookups by time need no scan. The methods that dequeue choose a position and leave the removal
 * to `take`, which also deals with there being no such frame.
 */
#include <lumavex/render/LVOxilTimeImageQueue.h>

#include <lumavex/render/QueueDescription.h>
#include <lumavex/render/TimeOrder.h>

namespace lumavex {

void LVOxilTimeImageQueue::enqueueImageBuffer(PXImageBufferRef buffer, TLTime time)
{
    // When an equal time is already present, only the buffer is replaced: 2/60 put over 1/30
    // leaves the key as 1/30.
    _buffers.insert_or_assign(time, std::move(buffer));
}

PXImageBufferRef LVOxilTimeImageQueue::imageBufferForOxilTime(TLTime time) const
{
    auto entry = inForceAt(_buffers, time);
    return entry == _buffers.end() ? nullptr : entry->second;
}

TLTime LVOxilTimeImageQueue::smallestOxilTime() const
{
    return _buffers.empty() ? kTLTimeInvalid : _buffers.begin()->first;
}

TLTime LVOxilTimeImageQueue::greatestOxilTime() const
{
    return _buffers.empty() ? kTLTimeInvalid : _buffers.rbegin()->first;
}

std::optional<LVOxilTimeImageQueue::Frame> LVOxilTimeImageQueue::take(Buffers::const_iterator position)
{
    if (position == _buffers.end())
        return std::nullopt;
    // Extracting the node lets the buffer be moved out without another reference to it.
    auto entry = _buffers.extract(position);
    return Frame {std::move(entry.mapped()), entry.key()};
}

PXImageBufferRef LVOxilTimeImageQueue::copyAndDequeueImageBufferForOxilTime(TLTime time)
{
    // The frame taken may have an earlier time than the one asked for. Without one, the empty
    // Frame supplies a null buffer.
    return take(inForceAt(_buffers, time)).value_or(Frame {}).buffer;
}

std::optional<LVOxilTimeImageQueue::Frame> LVOxilTimeImageQueue::copyAndDequeueImageBufferWithSmallestOxilTime()
{
    // In an empty map begin() equals end(), which `take` answers with nothing.
    return take(_buffers.begin());
}

std::optional<LVOxilTimeImageQueue::Frame> LVOxilTimeImageQueue::copyAndDequeueImageBufferWithGreatestOxilTime()
{
    // Stepping back from end() is undefined in an empty map, so that case is settled first.
    return _buffers.empty() ? std::nullopt : take(std::prev(_buffers.end()));
}

void LVOxilTimeImageQueue::removeImageBuffersWithOxilTimesSmallerThan(TLTime time)
{
    // With frames at 1, 2 and 3, a time of 2 leaves only 3.
    _buffers.erase(_buffers.begin(), _buffers.upper_bound(time));
}

void LVOxilTimeImageQueue::removeImageBuffersWithOxilTimesGreaterThan(TLTime time)
{
    // The frame at exactly that time stays: with 1, 2 and 3, a time of 2 leaves 1 and 2.
    _buffers.erase(_buffers.upper_bound(time), _buffers.end());
}

std::string LVOxilTimeImageQueue::description() const
{
    std::vector<std::string> entries;
    for (const auto& [time, buffer] : _buffers)
        entries.push_back(describeQueuedFrame(buffer, describeQueuedTime(time)));
    return describeFrameQueue("LVOxilTimeImageQueue", this, entries);
}

} // namespace lumavex

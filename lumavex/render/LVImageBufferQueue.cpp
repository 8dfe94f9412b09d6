/*
 * Keeps frames in a map sorted by the host time at which they fall due, each in force until the
 * next. Lookups and removals are searches by time, and the dequeuing methods take references to
 * the frames before erasing their entries. Nothing here locks, so the owner has to, as
 * `LVDWContextRenderer` does with its mutex.
 */
#include <lumavex/render/LVImageBufferQueue.h>

#include <lumavex/Utilities/LVExceptions.h>
#include <lumavex/render/LVImageConsumer.h>
#include <lumavex/render/QueueDescription.h>
#include <lumavex/render/TimeOrder.h>

namespace lumavex {
namespace {

LVImageBufferQueue::Frames firstFrames(const auto& entries, std::size_t maxCount)
{
    LVImageBufferQueue::Frames frames;
    for (auto entry = entries.begin(); entry != entries.end() && frames.size() < maxCount; ++entry)
        frames.push_back({entry->second, entry->first});
    return frames;
}

} // namespace

void LVImageBufferQueue::enqueueImageBuffer(PXImageBufferRef buffer, HostTime hostTime)
{
    // A frame for a time that is already queued replaces the old one, so the count stays the same.
    _buffers.insert_or_assign(hostTime, std::move(buffer));
}

PXImageBufferRef LVImageBufferQueue::imageBufferForHostTime(HostTime hostTime) const
{
    auto entry = inForceAt(_buffers, hostTime);
    return entry == _buffers.end() ? nullptr : entry->second;
}

LVImageBufferQueue::Frame LVImageBufferQueue::getImageBuffer(std::size_t index) const
{
    // Checked first, because stepping an iterator past the end is undefined.
    if (index >= count()) {
        LVRaiseOutOfBoundsException(
            "LVImageBufferQueue", "getImageBuffer:hostTime:atIndex:", std::int64_t(index), std::ssize(_buffers));
    }
    auto entry = std::next(_buffers.begin(), std::ptrdiff_t(index));
    return {entry->second, entry->first};
}

LVImageBufferQueue::Frames LVImageBufferQueue::getImageBuffers(HostTime min, HostTime max, std::size_t maxCount) const
{
    return firstFrames(entriesThrough(_buffers, _buffers.lower_bound(min), max), maxCount);
}

void LVImageBufferQueue::sendImageBuffersToConsumer(LVImageConsumer& consumer) const
{
    // Frames go out in rising order of time. The consumer must not change this queue during the
    // call, as that could invalidate the iteration.
    for (const auto& [hostTime, buffer] : _buffers)
        consumer.setImageBuffer(buffer, hostTime);
}

std::optional<LVImageBufferQueue::Frame> LVImageBufferQueue::copyAndDequeueEarliestImageBuffer()
{
    if (_buffers.empty())
        return std::nullopt;
    // Taking the whole node out lets the frame be moved, not copied, and keeps the key readable.
    auto entry = _buffers.extract(_buffers.begin());
    return Frame {std::move(entry.mapped()), entry.key()};
}

LVImageBufferQueue::Frames LVImageBufferQueue::copyAndDequeueImageBuffersBeforeHostTime(
    HostTime hostTime, std::size_t maxCount)
{
    // Unlike `removeImageBuffersBeforeHostTime`, this doesn't spare the frame in force. With
    // frames at 100, 200 and 300 and a time of 250, it takes 100 and 200.
    Frames frames = firstFrames(std::ranges::subrange(_buffers.begin(), _buffers.lower_bound(hostTime)), maxCount);
    // Erases as many as it returns: with a `maxCount` of 1, 100 goes and 200 stays queued.
    _buffers.erase(_buffers.begin(), std::next(_buffers.begin(), std::ssize(frames)));
    return frames;
}

LVImageBufferQueue::Frames LVImageBufferQueue::copyAndDequeueImageBuffers(
    HostTime min, HostTime max, std::size_t maxCount)
{
    // Starts at the frame in force at `min`, so 250 through 300 covers 200 and 300. Here
    // `maxCount` limits the answer but not the removal: with 1, the frame of 200 is returned and
    // that of 300 is dropped.
    auto range = entriesThrough(_buffers, firstNeededAt(_buffers, min), max);
    Frames frames = firstFrames(range, maxCount);
    _buffers.erase(range.begin(), range.end());
    return frames;
}

void LVImageBufferQueue::removeImageBuffersBeforeHostTime(HostTime hostTime)
{
    _buffers.erase(_buffers.begin(), firstNeededAt(_buffers, hostTime));
}

void LVImageBufferQueue::removeImageBuffersAfterHostTime(HostTime hostTime)
{
    // A frame due exactly at `hostTime` stays.
    _buffers.erase(_buffers.upper_bound(hostTime), _buffers.end());
}

std::string LVImageBufferQueue::description() const
{
    std::vector<std::string> entries;
    entries.reserve(_buffers.size());
    for (const auto& [hostTime, buffer] : _buffers)
        entries.push_back(describeQueuedFrame(buffer, std::to_string(hostTime)));
    return describeFrameQueue("LVImageBufferQueue", this, entries);
}

} // namespace lumavex

/*
 * Holds back requests to record, stop or pause until the media time at which they are due.
 * Enqueuing removes entries from the tail until the last one left is earlier than the new request,
 * so the times in the queue strictly increase and the front is always the next one due. For an
 * entry at the same time, the new request decides through its coalescing method which object
 * survives. The descriptors lock their own mutable state, but the queue relies on its owner for
 * locking.
 */
#include <lumavex/LumavexCapture/Classes/LVCaptureOperationDescriptorQueue.h>
#include <lumavex/platform/base/Format.h>

namespace lumavex {

// Both members are const from here on, so they can be read without the mutex, unlike the error and
// the paused flag.
LVCaptureFileOutputRecordingOperationDescriptor::LVCaptureFileOutputRecordingOperationDescriptor(
    std::optional<ZKURL> outputFileURL, std::uint64_t bufferDestination)
    : _outputFileURL(std::move(outputFileURL))
    , _bufferDestination(bufferDestination)
{
}

std::shared_ptr<LVCaptureFileOutputRecordingOperationDescriptor>
LVCaptureFileOutputRecordingOperationDescriptor::recordingOperationDescriptorWithOutputFileURL(
    std::optional<ZKURL> outputFileURL, std::uint64_t bufferDestination)
{
    return std::make_shared<LVCaptureFileOutputRecordingOperationDescriptor>(
        std::move(outputFileURL), bufferDestination);
}

std::shared_ptr<ZKError> LVCaptureFileOutputRecordingOperationDescriptor::stopError() const
{
    std::lock_guard lock(_mutex);
    return _stopError;
}

void LVCaptureFileOutputRecordingOperationDescriptor::setStopError(std::shared_ptr<ZKError> error)
{
    std::lock_guard lock(_mutex);
    _stopError = std::move(error);
}

bool LVCaptureFileOutputRecordingOperationDescriptor::isPaused() const
{
    std::lock_guard lock(_mutex);
    return _paused;
}

void LVCaptureFileOutputRecordingOperationDescriptor::setPaused(bool paused)
{
    std::lock_guard lock(_mutex);
    _paused = paused;
}

bool LVCaptureFileOutputRecordingOperationDescriptor::setDidStartWritingIfNotAlreadyStarted()
{
    // The exchange returns the previous value, so of several threads racing here exactly one sees
    // false and gets true back.
    return !_didStartWriting.exchange(true);
}

std::shared_ptr<LVCaptureOperationDescriptor>
LVCaptureFileOutputRecordingOperationDescriptor::operationDescriptorCoalescedWithExistingOperationDescriptor(
    const std::shared_ptr<LVCaptureOperationDescriptor>& existing)
{
    auto recording = std::dynamic_pointer_cast<LVCaptureFileOutputRecordingOperationDescriptor>(existing);
    if (!recording || recording->_bufferDestination != _bufferDestination)
        return nullptr;
    // Two stop requests both map to nullopt and so merge, while a stop never equals a request with
    // a path.
    auto pathOf = [](const std::optional<ZKURL>& url) { return url ? std::optional(url->path()) : std::nullopt; };
    return pathOf(recording->_outputFileURL) == pathOf(_outputFileURL) ? existing : nullptr;
}

std::string LVCaptureFileOutputRecordingOperationDescriptor::description() const
{
    return formatString("<%@: %@, destination %@>", className(),
        _outputFileURL ? _outputFileURL->path() : std::string("stop"), _bufferDestination);
}

std::shared_ptr<LVCaptureFileOutputPauseOperationDescriptor>
LVCaptureFileOutputPauseOperationDescriptor::operationThatShouldPause(bool shouldPause)
{
    return std::make_shared<LVCaptureFileOutputPauseOperationDescriptor>(shouldPause);
}

std::shared_ptr<LVCaptureOperationDescriptor>
LVCaptureFileOutputPauseOperationDescriptor::operationDescriptorCoalescedWithExistingOperationDescriptor(
    const std::shared_ptr<LVCaptureOperationDescriptor>& existing)
{
    if (std::dynamic_pointer_cast<LVCaptureFileOutputPauseOperationDescriptor>(existing))
        return shared(this);
    if (auto recording = std::dynamic_pointer_cast<LVCaptureFileOutputRecordingOperationDescriptor>(existing)) {
        // The pause becomes state of the queued recording object itself, so whoever already holds
        // that object sees the change.
        recording->setPaused(_shouldPause);
        return existing;
    }
    return nullptr;
}

void LVCaptureOperationDescriptorQueue::enqueueOperationDescriptor(
    std::shared_ptr<LVCaptureOperationDescriptor> descriptor, TLTime time, Descriptors* dequeued)
{
    // A rejected request leaves `dequeued` untouched; an accepted one overwrites it, even with an
    // empty list.
    if (!descriptor || !time.isValid() || time.isIndefinite())
        return;
    Descriptors cancelled;
    // With entries at 1, 2 and 3, a request at 2 cancels 3, merges with or cancels 2, and stops at
    // 1.
    while (!_items.empty()) {
        auto& last = _items.back();
        if (time > last.time)
            break;
        // Pointer and time comparison must be taken before pop_back, which destroys the entry that
        // `last` refers to.
        auto existing = std::move(last.descriptor);
        bool sameTime = time == last.time;
        _items.pop_back();
        if (sameTime)
            if (auto merged = descriptor->operationDescriptorCoalescedWithExistingOperationDescriptor(existing)) {
                // Whichever object loses a merge is dropped without appearing in `dequeued`.
                descriptor = std::move(merged);
                continue;
            }
        // Entries come off newest first, so inserting at the front restores queue order.
        cancelled.insert(cancelled.begin(), std::move(existing));
    }
    if (dequeued)
        *dequeued = std::move(cancelled);
    _items.push_back({std::move(descriptor), time});
}

std::shared_ptr<LVCaptureOperationDescriptor> LVCaptureOperationDescriptorQueue::operationDescriptorForTime(
    TLTime time, bool dequeue)
{
    // Only the front is examined; if several requests are due, each call with `dequeue` set yields
    // one.
    if (_items.empty() || time < _items.front().time)
        return nullptr;
    auto descriptor = _items.front().descriptor;
    if (dequeue)
        _items.erase(_items.begin());
    return descriptor;
}

LVCaptureOperationDescriptorQueue::Descriptors LVCaptureOperationDescriptorQueue::dequeueAllOperationDescriptors()
{
    Descriptors all;
    for (auto& item : _items)
        all.push_back(std::move(item.descriptor));
    _items.clear();
    return all;
}

} // namespace lumavex

#pragma once

#include <lumavex/platform/base/ZKError.h>
#include <lumavex/platform/base/ZKObject.h>
#include <lumavex/platform/base/ZKURL.h>
#include <lumavex/platform/media/TLTime.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

namespace lumavex {

/// A recording request that waits for the buffer at which it is to happen.
class LVCaptureOperationDescriptor : public ZKObject {
public:
    /// What remains when this request meets `existing` at the same time: `existing` itself when
    /// the two merge, this one when it replaces `existing`, or null when `existing` is cancelled.
    [[nodiscard]] virtual std::shared_ptr<LVCaptureOperationDescriptor>
    operationDescriptorCoalescedWithExistingOperationDescriptor(
        const std::shared_ptr<LVCaptureOperationDescriptor>& existing)
        = 0;
};

/// Which file the buffer at which the switch happens goes into.
enum class LVCaptureBufferDestination : std::uint64_t {
    /// The first buffer of the new file.
    NewFile = 1,
    /// The last buffer of the old one.
    OldFile = 2,
};

/// A request to record into a file, or to stop recording when there is no URL.
class LVCaptureFileOutputRecordingOperationDescriptor final : public LVCaptureOperationDescriptor {
public:
    LVCaptureFileOutputRecordingOperationDescriptor(
        std::optional<ZKURL> outputFileURL = std::nullopt, std::uint64_t bufferDestination = 2);
    [[nodiscard]] static std::shared_ptr<LVCaptureFileOutputRecordingOperationDescriptor>
    recordingOperationDescriptorWithOutputFileURL(std::optional<ZKURL> outputFileURL, std::uint64_t bufferDestination);

    [[nodiscard]] const std::optional<ZKURL>& outputFileURL() const { return _outputFileURL; }
    [[nodiscard]] std::uint64_t bufferDestination() const { return _bufferDestination; }

    // Any thread may use these.
    [[nodiscard]] std::shared_ptr<ZKError> stopError() const;
    void setStopError(std::shared_ptr<ZKError> error);
    [[nodiscard]] bool isPaused() const;
    void setPaused(bool paused);
    /// True the first time only: the delegate is told once that the recording started.
    [[nodiscard]] bool setDidStartWritingIfNotAlreadyStarted();

    /// Merges with a request for the same file and destination.
    [[nodiscard]] std::shared_ptr<LVCaptureOperationDescriptor>
    operationDescriptorCoalescedWithExistingOperationDescriptor(
        const std::shared_ptr<LVCaptureOperationDescriptor>& existing) override;
    [[nodiscard]] std::string description() const override;

private:
    const std::optional<ZKURL> _outputFileURL;
    const std::uint64_t _bufferDestination;
    mutable std::mutex _mutex;
    std::shared_ptr<ZKError> _stopError;
    bool _paused = false;
    std::atomic<bool> _didStartWriting = false;
};

/// A request to pause, or to resume.
class LVCaptureFileOutputPauseOperationDescriptor final : public LVCaptureOperationDescriptor {
public:
    explicit LVCaptureFileOutputPauseOperationDescriptor(bool shouldPause = false)
        : _shouldPause(shouldPause)
    {
    }
    [[nodiscard]] static std::shared_ptr<LVCaptureFileOutputPauseOperationDescriptor> operationThatShouldPause(
        bool shouldPause);

    [[nodiscard]] bool shouldPause() const { return _shouldPause; }

    /// Replaces an older pause request; a recording request absorbs it.
    [[nodiscard]] std::shared_ptr<LVCaptureOperationDescriptor>
    operationDescriptorCoalescedWithExistingOperationDescriptor(
        const std::shared_ptr<LVCaptureOperationDescriptor>& existing) override;

private:
    const bool _shouldPause;
};

/// Requests in the order of the media times at which they are due. A new request cancels those
/// stamped later than itself and merges with or cancels one stamped at the same time. It has no
/// lock: its owner guards it.
class LVCaptureOperationDescriptorQueue {
public:
    using Descriptors = std::vector<std::shared_ptr<LVCaptureOperationDescriptor>>;

    /// `time` must be valid and not indefinite; otherwise nothing is queued. The cancelled requests
    /// go to `dequeued`, in queue order, when it is given.
    void enqueueOperationDescriptor(
        std::shared_ptr<LVCaptureOperationDescriptor> descriptor, TLTime time, Descriptors* dequeued = nullptr);
    /// The first request, if it is due at `time`.
    [[nodiscard]] std::shared_ptr<LVCaptureOperationDescriptor> operationDescriptorForTime(TLTime time, bool dequeue);
    /// The one nearest the end that is a `T`, with its time.
    template <class T>
    [[nodiscard]] std::shared_ptr<T> newestOperationDescriptorOfClass(TLTime* time = nullptr) const
    {
        for (auto item = _items.rbegin(); item != _items.rend(); ++item)
            if (auto descriptor = std::dynamic_pointer_cast<T>(item->descriptor)) {
                if (time)
                    *time = item->time;
                return descriptor;
            }
        return nullptr;
    }
    [[nodiscard]] Descriptors dequeueAllOperationDescriptors();
    [[nodiscard]] std::size_t count() const { return _items.size(); }

private:
    struct Item {
        std::shared_ptr<LVCaptureOperationDescriptor> descriptor;
        TLTime time;
    };
    std::vector<Item> _items;
};

} // namespace lumavex

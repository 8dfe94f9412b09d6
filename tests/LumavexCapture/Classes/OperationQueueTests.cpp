/*
 * Puts recording, pause and resume requests with chosen start times into a queue, then checks
 * which stay, which are handed back as cancelled and which are due at a given time. Results are
 * compared as shared pointers, so a match means the very same descriptor object and not merely an
 * equal one.
 */
#include <lumavex/LumavexCapture/Classes/LVCaptureOperationDescriptorQueue.h>

#include <gtest/gtest.h>

using namespace lumavex;

namespace {

using Descriptors = LVCaptureOperationDescriptorQueue::Descriptors;

TLTime at(std::int64_t seconds) { return TLTimeMake(seconds, 1); }

// Two calls with the same path give separate objects with equal URL and destination, which the
// merging case below relies on.
std::shared_ptr<LVCaptureFileOutputRecordingOperationDescriptor> recording(
    std::string_view path, std::uint64_t destination = 1)
{
    return LVCaptureFileOutputRecordingOperationDescriptor::recordingOperationDescriptorWithOutputFileURL(
        ZKURL::fileURLWithPath(path), destination);
}

TEST(OperationQueue, ALaterRequestStaysAnEarlierOneCancelsAndOneAtTheSameTimeMergesOrCancels)
{
    auto earlier = recording("/tmp/a.mov");
    auto same = recording("/tmp/b.mov");
    auto later = recording("/tmp/c.mov");
    struct Case {
        std::shared_ptr<LVCaptureOperationDescriptor> request;
        std::size_t queued;
        std::vector<std::shared_ptr<LVCaptureOperationDescriptor>> reported;
    };
    auto merging = recording("/tmp/b.mov");
    auto other = recording("/tmp/d.mov");
    auto pause = LVCaptureFileOutputPauseOperationDescriptor::operationThatShouldPause(true);
    // The queue is new in each round but the descriptors are shared, so the pause, which changes
    // the state of one of them, comes last.
    for (auto& [request, queued, reported] : std::vector<Case> {
             {merging, 2, {later}},
             {other, 2, {same, later}},
             {pause, 2, {later}},
         }) {
        LVCaptureOperationDescriptorQueue queue;
        queue.enqueueOperationDescriptor(earlier, at(1));
        queue.enqueueOperationDescriptor(same, at(2));
        queue.enqueueOperationDescriptor(later, at(3));
        Descriptors dequeued;
        // With entries at 1, 2 and 3, a request at 2 leaves the first alone and drops the third,
        // so two remain whether the middle one is kept or replaced.
        queue.enqueueOperationDescriptor(request, at(2), &dequeued);
        EXPECT_EQ(queue.count(), queued);
        EXPECT_EQ(dequeued, reported);
        EXPECT_EQ(queue.operationDescriptorForTime(at(1), true), earlier);
        auto last = queue.operationDescriptorForTime(at(2), true);
        if (request == other)
            EXPECT_EQ(last, other);
        else
            // The older request absorbs a merging one, and a pause marks it paused.
            EXPECT_EQ(last, same);
    }
    EXPECT_TRUE(same->isPaused());
}

TEST(OperationQueue, PausesReplaceEachOtherAndARecordingCancelsAPause)
{
    LVCaptureOperationDescriptorQueue queue;
    auto pause = LVCaptureFileOutputPauseOperationDescriptor::operationThatShouldPause(true);
    auto resume = LVCaptureFileOutputPauseOperationDescriptor::operationThatShouldPause(false);
    Descriptors dequeued;
    queue.enqueueOperationDescriptor(pause, at(5));
    // A second pause request at the same time takes the first one's place without reporting it,
    // whereas the recording below does report the resume it cancels.
    queue.enqueueOperationDescriptor(resume, at(5), &dequeued);
    EXPECT_TRUE(dequeued.empty());
    EXPECT_EQ(queue.newestOperationDescriptorOfClass<LVCaptureFileOutputPauseOperationDescriptor>(), resume);

    auto file = recording("/tmp/a.mov");
    queue.enqueueOperationDescriptor(file, at(5), &dequeued);
    EXPECT_EQ(dequeued, Descriptors {resume});
    TLTime time;
    EXPECT_EQ(queue.newestOperationDescriptorOfClass<LVCaptureFileOutputRecordingOperationDescriptor>(&time), file);
    EXPECT_EQ(time, at(5));
}

TEST(OperationQueue, NegativeInfinityIsDueAtOnceAndCancelsEverythingQueued)
{
    LVCaptureOperationDescriptorQueue queue;
    auto first = recording("/tmp/a.mov");
    queue.enqueueOperationDescriptor(first, at(10));
    // Passing true takes a due entry out, while false only looks, so the count below is still 1.
    // An entry for 10 is not due at 9, so this call removes nothing.
    EXPECT_FALSE(queue.operationDescriptorForTime(at(9), true));
    EXPECT_EQ(queue.operationDescriptorForTime(at(10), false), first);
    EXPECT_EQ(queue.count(), 1u);

    auto now = recording("/tmp/b.mov");
    queue.enqueueOperationDescriptor(now, kTLTimeNegativeInfinity);
    EXPECT_EQ(queue.count(), 1u);
    EXPECT_EQ(queue.operationDescriptorForTime(at(-100), true), now);

    // Neither of these requests stays queued. The zero count also shows that the query at -100
    // took its entry out.
    queue.enqueueOperationDescriptor(recording("/tmp/c.mov"), kTLTimeIndefinite);
    queue.enqueueOperationDescriptor(recording("/tmp/c.mov"), kTLTimeInvalid);
    EXPECT_EQ(queue.count(), 0u);
}

TEST(OperationQueue, ARecordingIsToldOnceThatItStarted)
{
    auto file = recording("/tmp/a.mov");
    EXPECT_TRUE(file->setDidStartWritingIfNotAlreadyStarted());
    EXPECT_FALSE(file->setDidStartWritingIfNotAlreadyStarted());
    EXPECT_FALSE(LVCaptureFileOutputRecordingOperationDescriptor().outputFileURL());
}

} // namespace

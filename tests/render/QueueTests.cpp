/*
 * Pins down the ordering and boundary rules of four queues: two keyed by host time and two by
 * media time, each pair with one for bare times and one for images. The tests fill a queue out of
 * order or with duplicates, then query and dequeue, and compare what was returned with what is
 * left. One idea runs through most of them: an entry stays in force until the next one starts, so
 * an entry before the asked time can still be the answer.
 */
#include <lumavex/platform/base/ZKException.h>
#include <lumavex/platform/media/PXPixelBuffer.h>
#include <lumavex/render/LVHostTimeQueue.h>
#include <lumavex/render/LVImageBufferQueue.h>
#include <lumavex/render/LVOxilTimeImageQueue.h>
#include <lumavex/render/LVOxilTimeQueue.h>

#include <gmock/gmock.h>

namespace lumavex {
namespace {

using testing::ElementsAre;
using Times = std::vector<HostTime>;

PXImageBufferRef newFrame() { return PXPixelBuffer::create(2, 2, kPXPixelFormatType_32BGRA); }

Times timesOf(const LVImageBufferQueue::Frames& frames)
{
    Times times;
    std::ranges::transform(frames, std::back_inserter(times), &LVImageBufferQueue::Frame::hostTime);
    return times;
}

TEST(HostTimeQueue, FindsNeighbours)
{
    LVHostTimeQueue queue;
    EXPECT_EQ(queue.nearestHostTime(5), 0u);
    EXPECT_EQ(queue.nearestHostTime(noHostTime), noHostTime);
    EXPECT_EQ(queue.dequeueEarliestHostTime(), noHostTime);
    // Neither 0 nor noHostTime is stored, since both serve as answers for nothing found, and the
    // second 200 is merged with the first. That leaves a count of 2.
    for (HostTime time : Times {200, 0, 100, noHostTime, 200})
        queue.enqueueHostTime(time);
    EXPECT_THAT(queue.description(), testing::EndsWith("{count = 2, times = (\n\t0 : 100\n\t1 : 200\n)}"));

    // Each row holds the time asked for, then the earlier, nearest and later answers. Earlier and
    // later are strict, so 100 doesn't find itself. Halfway, at 150, the nearest is the earlier
    // 100; at 151 it is 200.
    std::array<HostTime, 4> cases[] = {{50, 0, 100, 100}, {100, 0, 100, 200}, {150, 100, 100, 200},
        {151, 100, 200, 200}, {200, 100, 200, noHostTime}, {900, 200, 200, noHostTime}};
    for (auto [time, earlier, nearest, later] : cases) {
        EXPECT_EQ(std::tuple(queue.earlierHostTime(time), queue.nearestHostTime(time), queue.laterHostTime(time)),
            std::tuple(earlier, nearest, later));
    }
}

TEST(HostTimeQueues, DequeueingARangeIncludesWhatIsInForceAtItsStart)
{
    struct Case {
        HostTime min, max;
        std::size_t maxCount;
        Times seen, taken, left;
    };
    // In the first row 20 is in force at 25, so dequeuing returns it although looking shows 30
    // alone. The count limits what is returned, not what is removed: with 1 or even 0, both 20 and
    // 30 are gone, while 10 stays. A range that runs backward, or ends before the first entry,
    // touches nothing.
    Case cases[] = {{25, 35, 1, {30}, {20}, {10, 40}}, {25, 35, 0, {}, {}, {10, 40}},
        {5, 20, 9, {10, 20}, {10, 20}, {30, 40}}, {35, 15, 9, {}, {}, {10, 20, 30, 40}},
        {50, 60, 9, {}, {40}, {10, 20, 30}}, {1, 5, 9, {}, {}, {10, 20, 30, 40}}};
    for (const auto& [min, max, maxCount, seen, taken, left] : cases) {
        SCOPED_TRACE(min);
        LVHostTimeQueue times;
        LVImageBufferQueue frames;
        for (HostTime time : {10, 20, 30, 40}) {
            times.enqueueHostTime(time);
            frames.enqueueImageBuffer(newFrame(), time);
        }
        // Looking comes before dequeuing, because dequeuing changes the queue that the last check
        // reads. Both kinds of queue must agree on every row.
        EXPECT_EQ(times.hostTimesInRange(min, max, maxCount), seen);
        EXPECT_EQ(times.dequeueHostTimesInRange(min, max, maxCount), taken);
        EXPECT_EQ(times.hostTimesInRange(0, noHostTime), left);
        EXPECT_EQ(timesOf(frames.getImageBuffers(min, max, maxCount)), seen);
        EXPECT_EQ(timesOf(frames.copyAndDequeueImageBuffers(min, max, maxCount)), taken);
        EXPECT_EQ(timesOf(frames.getImageBuffers(0, noHostTime)), left);
    }
}

TEST(ImageBufferQueue, KeepsOneFrameForEachTime)
{
    LVImageBufferQueue queue;
    EXPECT_THAT([&] { std::ignore = queue.getImageBuffer(0); },
        testing::ThrowsMessage<ZKException>(testing::EndsWith("atIndex:]: index (0) beyond bounds (0)")));
    auto replaced = newFrame(), shown = newFrame();
    for (HostTime time : {10, 20, 30, 40})
        queue.enqueueImageBuffer(time == 20 ? replaced : newFrame(), time);
    // A second frame for 20 takes the place of the first, and the count of 1 shows that the queue
    // let the old one go.
    queue.enqueueImageBuffer(shown, 20);
    EXPECT_EQ(replaced.use_count(), 1);
    // At 29 the frame from 20 is still in force; at 9 none has started.
    EXPECT_EQ(queue.imageBufferForHostTime(29), shown);
    EXPECT_FALSE(queue.imageBufferForHostTime(9));

    queue.removeImageBuffersBeforeHostTime(5);
    // Here the count does limit the removal: 10 is taken, and the later frames stay queued.
    EXPECT_THAT(timesOf(queue.copyAndDequeueImageBuffersBeforeHostTime(40, 1)), ElementsAre(10));
    // 20 goes, but 30 stays because it is in force at 35. The next call takes it and leaves 40,
    // since its bound is exclusive.
    queue.removeImageBuffersBeforeHostTime(35);
    EXPECT_THAT(timesOf(queue.copyAndDequeueImageBuffersBeforeHostTime(40)), ElementsAre(30));
    EXPECT_EQ(queue.copyAndDequeueEarliestImageBuffer()->hostTime, 40u);
    EXPECT_FALSE(queue.copyAndDequeueEarliestImageBuffer());
}

TEST(MediaTimeQueue, KeepsEqualTimesInOrderOfArrival)
{
    LVOxilTimeQueue queue;
    queue.enqueueOxilTime(kTLTimeInvalid, 9);
    EXPECT_FALSE(queue.dequeueGreatestOxilTime().time.isValid());
    // Adds 1/30, 2/60 and 3/90, which are the same moment written in three ways. All three are
    // kept, and the flags tell them apart.
    for (int flags : {1, 2, 3})
        queue.enqueueOxilTime(TLTimeMake(flags, 30 * flags), flags);
    EXPECT_EQ(queue.flagsForOxilTime(TLTimeMake(20, 600)), 1u);
    // Works on a copy so that the queue itself stays whole. Among equals, the greatest is the last
    // to arrive and the smallest the first.
    EXPECT_EQ(LVOxilTimeQueue(queue).dequeueGreatestOxilTime().flags, 3u);
    EXPECT_EQ(LVOxilTimeQueue(queue).dequeueSmallestOxilTime().flags, 1u);
    queue.enqueueOxilTime(TLTimeMake(1, 1), 4);
    // All three equal entries are smaller than 1/2, yet the last one stays because it is in force
    // there. The next line then removes 1/1, which leaves 3/90 alone.
    queue.removeSmallerOxilTimes(TLTimeMake(1, 2));
    queue.removeGreaterOxilTimes(TLTimeMake(1, 30));
    EXPECT_THAT(queue.description(), testing::EndsWith("count = 1, times = (\n\t0 : 3/90 = 0.033333, flags 3\n)}"));
}

TEST(MediaTimeImageQueue, TreatsEqualMomentsAsOne)
{
    LVOxilTimeImageQueue queue;
    auto shown = newFrame();
    for (int number : {0, 1, 2, 3})
        queue.enqueueImageBuffer(newFrame(), TLTimeMake(number, 30));
    // 2/60 equals 1/30, so this image replaces number 1, unlike the queue of bare times, which
    // keeps both.
    queue.enqueueImageBuffer(shown, TLTimeMake(2, 60));
    // 3/60 is 0.05, between 1/30 and 2/30, so the image in force is the one just added.
    EXPECT_EQ(queue.copyAndDequeueImageBufferForOxilTime(TLTimeMake(3, 60)), shown);
    queue.removeImageBuffersWithOxilTimesSmallerThan(TLTimeMake(2, 30));
    EXPECT_EQ(queue.copyAndDequeueImageBufferWithGreatestOxilTime()->time, TLTimeMake(3, 30));
    // Once the greatest has been taken nothing is left, not even the image for 2/30.
    EXPECT_FALSE(queue.copyAndDequeueImageBufferWithSmallestOxilTime());
}

} // namespace
} // namespace lumavex

/*
 * Exercises run loops, threads and dispatch queues, including the cases where one piece of work
 * removes, nests or outlives another. The loop tests run on the calling thread's own loop, which
 * later tests use too, so their lasting sources are invalidated before they end. Waits that could
 * go on for ever are mostly given a time limit or a way to finish, so that a fault shows as a
 * failed check.
 */
#include <lumavex/platform/base/DispatchQueue.h>
#include <lumavex/platform/base/ZKException.h>
#include <lumavex/platform/base/ZKNotificationCenter.h>
#include <lumavex/platform/base/ZKThread.h>
#include <tests/support/Wait.h>

#include <gmock/gmock.h>
#include <latch>
#include <numeric>
#include <sys/eventfd.h>

namespace lumavex {
namespace {

using test::drainRunLoop;
using test::waitUntil;

TEST(RunLoop, ServesOnlyItsModeAndRemembersAnEarlyStop)
{
    auto loop = ZKRunLoop::currentRunLoop();
    std::string ran;
    loop->perform([&] { ran += 'd'; }, {ZKDefaultRunLoopMode});
    loop->perform([&] { ran += 'c'; });
    // Nothing was added for this mode, so neither block runs. The tracking mode then serves 'c',
    // which named no modes, but not 'd', which asked for the default mode alone.
    loop->runInMode("Private", 0);
    loop->runInMode(ZKEventTrackingRunLoopMode, 0);
    // Comes before run, which must remember it: run still serves 'd' and then returns instead of
    // waiting for more.
    loop->stop();
    loop->run();
    EXPECT_EQ(ran, "cd");
}

TEST(RunLoop, SleepsUntilItsTimerIsDue)
{
    auto loop = ZKRunLoop::currentRunLoop();
    int passes = 0;
    auto counter = std::make_shared<RunLoopObserver>(RunLoopObserver::Activity::BeforeWaiting, true, [&] { ++passes; });
    loop->add(counter);
    // Read before the timer is made, so the timer can't properly be due any earlier than this.
    HostTime earliest = hostTimeAfter(0.05);
    auto timer = ZKTimer::scheduledTimerWithTimeInterval(0.05, false, [&] { loop->stop(); });
    loop->run();
    counter->invalidate();
    EXPECT_GE(currentHostTime(), earliest);
    // A loop that kept polling for 0.05 seconds would make far more passes. Up to four leaves room
    // for a few stray wake-ups.
    EXPECT_LE(passes, 4);
    EXPECT_FALSE(timer->isValid());
}

TEST(RunLoop, ASourceRemovedEarlierInThePassIsNotCalled)
{
    auto loop = ZKRunLoop::currentRunLoop();
    // Starts with a count of 1 that is never read, so it's ready in every pass.
    FileDescriptor readable(eventfd(1, 0));
    using Maker = std::function<std::shared_ptr<RunLoopSource>(std::function<void()>)>;
    Maker makers[] = {
        [](const auto& callback) { return std::make_shared<ZKTimer>(0, ZKTimer::AfterFiring::Disarm, 0, callback); },
        [&](const auto& callback) { return std::make_shared<DescriptorSource>(readable.get(), callback); },
        [](const auto& callback) {
            return std::make_shared<RunLoopObserver>(RunLoopObserver::Activity::Exit, false, callback);
        },
    };
    for (const Maker& make : makers) {
        std::string called;
        auto second = make([&] { called += '2'; });
        // Both sources are due in the same pass, and this one removes the other before its turn. A
        // loop that worked from a list made at the start of the pass without looking again would
        // still call second.
        auto first = make([&] {
            called += '1';
            loop->remove(second);
        });
        loop->add(first);
        loop->add(second);
        loop->runInMode(ZKDefaultRunLoopMode, 0);
        first->invalidate();
        EXPECT_EQ(called, "1");
    }
}

TEST(RunLoop, ADescriptorDrainedByANestedRunIsNotServedAgain)
{
    auto loop = ZKRunLoop::currentRunLoop();
    // Reading an empty descriptor that doesn't block fails at once, so a needless second call
    // shows as a failed check and doesn't hang the test.
    FileDescriptor first(eventfd(1, EFD_NONBLOCK)), second(eventfd(1, EFD_NONBLOCK));
    eventfd_t count = 0;
    auto nesting = std::make_shared<DescriptorSource>(first.get(), [&] {
        // Emptied before the nested run, which would otherwise find it ready and call this same
        // source again. That run serves second as well, so the outer pass has to notice that
        // second is no longer ready.
        eventfd_read(first.get(), &count);
        drainRunLoop();
    });
    auto reading
        = std::make_shared<DescriptorSource>(second.get(), [&] { EXPECT_EQ(eventfd_read(second.get(), &count), 0); });
    loop->add(nesting);
    loop->add(reading);
    drainRunLoop();
    nesting->invalidate();
    reading->invalidate();
}

TEST(Thread, WaitingPerformsRethrowAndNeverHangOnAnEndedThread)
{
    auto thread = ZKThread::start("A name too long for the kernel", [] { ZKRunLoop::currentRunLoop()->run(); });
    // The exception crosses to the waiting caller and must not end the thread, which is needed
    // below.
    EXPECT_THROW(thread->performAndWait([] { throw ZKException(ZKGenericException, "No"); }), ZKException);
    EXPECT_EQ(thread->name(), "A name too long for the kernel");
    thread->perform([&] { thread->runLoop()->stop(); });
    // The loop never runs in this mode, so the block can't be performed. The wait has to end with
    // false when the thread does, whether the thread ends before or after this call.
    EXPECT_FALSE(thread->performAndWait([] { }, {"NeverRun"}));
    thread->join();
    EXPECT_FALSE(thread->perform([] { }));
}

TEST(Thread, TenThousandPerformsArriveInOrderWhileObserversComeAndGo)
{
    constexpr int threadCount = 8, performsEach = 1250;
    auto& center = ZKNotificationCenter::defaultCenter();
    auto object = std::make_shared<ZKObject>();
    // Holds the serial expected next from each sender. This and posted are touched only on the
    // main thread, so they need no lock.
    std::array<int, threadCount> nextExpected {};
    int posted = 0;
    auto counter = center.addObserver("Tick", object, [&](auto&) { ++posted; });

    auto send = [&](int sender) {
        for (int serial = 0; serial < performsEach; ++serial) {
            // Registered and dropped again in each round while the main thread may be posting,
            // changing the key or running its loop, so all three lists of observers change under
            // use.
            auto observer = center.addObserver("Tick", object, [](auto&) { });
            auto observation = object->observe("key", {}, [](auto&) { });
            auto loopObserver
                = std::make_shared<RunLoopObserver>(RunLoopObserver::Activity::BeforeTimers, true, [] { });
            ZKRunLoop::mainRunLoop()->add(loopObserver);
            ZKThread::mainThread()->perform([&, sender, serial] {
                EXPECT_EQ(nextExpected[sender]++, serial);
                ChangingKey changing(*object, "key");
                center.postNotificationName("Tick", object);
            });
            loopObserver->invalidate();
        }
    };
    // Declared last, so its threads are joined before anything that send refers to is destroyed.
    std::vector<std::jthread> senders;
    senders.reserve(threadCount);
    for (int sender = 0; sender < threadCount; ++sender)
        senders.emplace_back(send, sender);
    EXPECT_TRUE(ZKRunLoop::mainRunLoop()->runUntil([&] { return posted == threadCount * performsEach; }, 120));
}

TEST(Dispatch, SerialQueuesKeepOrderAndConcurrentOnesOverlap)
{
    auto serial = DispatchQueue::serial("serial");
    std::vector<int> order, expected(500);
    std::iota(expected.begin(), expected.end(), 0);
    // The inner sync is called from a block already running on that queue. It must run in place,
    // since waiting for its turn would mean waiting for itself.
    for (int number : expected)
        serial->async([&, number] { serial->sync([&] { order.push_back(number); }); });
    // Waits for all the blocks queued before it, and reads order on the queue that wrote it.
    serial->sync([&] { EXPECT_EQ(order, expected); });

    std::latch meeting(4);
    DispatchGroup group;
    // Each block waits at the latch until all four have arrived, so the group finishes only if
    // they overlap. Run one at a time, the first would stay stuck and the wait would give up after
    // 60 seconds.
    for (int count = 0; count < 4; ++count)
        group.async(*DispatchQueue::global(), [&] { meeting.arrive_and_wait(); });
    EXPECT_TRUE(group.wait(60));
}

TEST(Dispatch, ATimerRepeatsUntilItIsCancelled)
{
    int firings = 0;
    DispatchTimer timer(DispatchQueue::main(), [&] { ++firings; });
    timer.schedule(currentHostTime(), 0.001);
    ASSERT_TRUE(waitUntil([&] { return firings >= 3; }));
    timer.cancel();
    int atCancellation = firings;
    bool isLater = false;
    // Leaves about twenty intervals of 0.001 seconds in which a timer that wasn't properly
    // cancelled would fire again.
    DispatchQueue::main()->after(0.02, [&] { isLater = true; });
    ASSERT_TRUE(waitUntil([&] { return isLater; }));
    EXPECT_EQ(firings, atCancellation);
}

} // namespace
} // namespace lumavex

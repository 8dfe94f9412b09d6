/*
 * Tests the ways in which work is put off until later: a queue with a thread of its own, a timer
 * source armed by host time, and a set of run loops that share one scheduled call. The tests steer
 * the threads with latches, promises and joins instead of sleeping, so the order of events that
 * they compare is fixed. Log lines are captured where an exception has to be swallowed and
 * reported.
 */
#include <lumavex/Utilities/LVBackgroundQueue.h>
#include <lumavex/Utilities/LVHostTimeRunLoopSource.h>
#include <lumavex/Utilities/LVRunLoopSchedulingSet.h>
#include <lumavex/platform/base/Log.h>
#include <lumavex/platform/base/ZKException.h>
#include <lumavex/platform/base/ZKThread.h>
#include <tests/support/Wait.h>

#include <future>
#include <gmock/gmock.h>
#include <latch>

namespace lumavex {
namespace {

using test::drainRunLoop;
using testing::ElementsAre;

TEST(BackgroundQueue, DropsTheOldestBeyondItsLimitAndCancelsTheRestWhenDestroyed)
{
    auto queue = std::make_unique<LVBackgroundQueue>();
    queue->setQueueLimit(2);
    std::promise<std::shared_ptr<ZKThread>> started;
    std::latch gate(1);
    std::string events;
    // The first work holds the worker at the gate, so the next four have to queue. With a limit of
    // 2, `c` pushes out `a` and `d` pushes out `b`. Handlers of dropped work get the queue, those
    // ended by its destruction get null.
    queue->enqueueInvocation({[&] {
        started.set_value(ZKThread::currentThread());
        gate.wait();
        events += "finished ";
    }});
    auto worker = started.get_future().get();
    for (std::string name : {"a", "b", "c", "d"}) {
        queue->enqueueInvocation({[&, name] { events += name + ":ran "; },
            [&, name](LVBackgroundQueue* from) { events += name + (from ? ":dropped " : ":ended "); }});
    }
    // The destructor mustn't wait for the running work, as the gate opens only after it returns.
    queue.reset();
    gate.count_down();
    worker->join();
    EXPECT_EQ(events, "a:dropped b:dropped finished c:ended d:ended ");
    EXPECT_EQ(worker->name(), "Lumavex: LVBackgroundQueueRun");
}

TEST(BackgroundQueue, RunsInOrderPastExceptionsAndMayBeDestroyedByItsOwnWork)
{
    auto events = std::make_shared<std::vector<std::string>>();
    auto log = captureLog([&](std::string_view line) { events->emplace_back(line); });
    auto queue = std::make_shared<LVBackgroundQueue>();
    std::promise<std::shared_ptr<ZKThread>> ran;
    std::latch released(1);
    queue->enqueueWithTarget(events, [](auto& list) { list.push_back("first"); });
    // A null target makes the queue skip the work.
    queue->enqueueWithTarget(decltype(events)(), [](auto&) { FAIL(); });
    queue->enqueueWithTarget(events, [](auto&) { throw ZKException(ZKGenericException, "No"); });
    // This work targets the queue itself and waits until the test has dropped its own reference,
    // so the queue's last reference goes away on its own worker thread.
    queue->enqueueWithTarget(queue, [&](auto&) {
        released.wait();
        ran.set_value(ZKThread::currentThread());
    });
    queue.reset();
    released.count_down();
    ran.get_future().get()->join();
    EXPECT_THAT(*events, ElementsAre("first", "*** Ignoring exception: No"));
}

TEST(HostTimeSource, FiresOnceForItsLatestArming)
{
    std::vector<HostTime> fired;
    auto source = LVHostTimeRunLoopSourceCreate(noHostTime, false, 0, [&](ZKTimer&, HostTime time) {
        EXPECT_GE(currentHostTime(), time);
        fired.push_back(time);
    });
    ZKRunLoop::currentRunLoop()->add(source);
    LVHostTimeRunLoopSourceSetHostTime(*source, 0);
    // Disarming replaces the time 0 set just before, so the run loop finds nothing to fire.
    LVHostTimeRunLoopSourceSetHostTime(*source, noHostTime);
    drainRunLoop();

    HostTime soon = hostTimeAfter(0.02);
    LVHostTimeRunLoopSourceSetHostTime(*source, 0);
    std::jthread rearming([&] { LVHostTimeRunLoopSourceSetHostTime(*source, soon); });
    rearming.join();
    ASSERT_TRUE(test::waitUntil([&] { return !fired.empty(); }));
    // A time long past fires at once, and the callback is given the armed time, 5, not the time at
    // which it runs.
    LVHostTimeRunLoopSourceSetHostTime(*source, 5);
    drainRunLoop();
    source->invalidate();
    EXPECT_THAT(fired, ElementsAre(soon, 5));
}

TEST(SchedulingSet, PerformsOnceOnAnyOfItsLoopsAndLogsExceptions)
{
    std::vector<std::string> lines;
    auto log = captureLog([&](std::string_view line) { lines.emplace_back(line); });
    auto loop = ZKRunLoop::currentRunLoop();
    LVRunLoopSchedulingSet set;
    // The set has no loop yet, so this call is dropped and isn't kept for the loops added next.
    set.scheduleSelector([] { FAIL(); });
    set.addRunLoop(loop, ZKDefaultRunLoopMode);
    set.addRunLoop(loop, "Private");
    set.scheduleSelector([] { throw ZKException(ZKGenericException, "No"); });
    // The call waits in both modes. Running it in "Private" uses it up, so draining the loop
    // afterwards adds no second line.
    loop->runInMode("Private", 0);
    drainRunLoop();
    EXPECT_THAT(lines, ElementsAre("*** Caught exception during scheduled perform: No"));

    set.removeRunLoop(loop, "Private");
    EXPECT_FALSE(set.containsRunLoop(loop, "Private"));
    EXPECT_THROW(set.addRunLoop(nullptr, "Private"), ZKException);
}

} // namespace
} // namespace lumavex

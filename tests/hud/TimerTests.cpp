/*
 * Checks run-loop timers that hold their target weakly: ticks reach the target while it lives, and
 * a repeating timer becomes invalid once it is gone. Each wait runs the current run loop, to which
 * the timer must have been added first.
 */
#include <lumavex/hud/LVHUDTimerAdditions.h>
#include <lumavex/platform/base/HostClock.h>
#include <lumavex/platform/base/ZKRunLoop.h>

#include <gtest/gtest.h>

namespace lumavex::test {
namespace {

struct Ticking final : ZKObject {
    void tick(ZKTimer&) { ++ticks; }
    int ticks = 0;
};

TEST(NonRetainingTimer, CallsItsTargetWhileItLivesAndThenStops)
{
    auto target = std::make_shared<Ticking>();
    std::weak_ptr<Ticking> held = target;
    auto timer = timerWithTimeInterval(0.001, held, &Ticking::tick, true);
    ZKRunLoop::currentRunLoop()->add(timer);
    EXPECT_TRUE(ZKRunLoop::currentRunLoop()->runUntil([&] { return target->ticks >= 2; }, 5));

    // This drops the last strong reference, so the pointer expires only if the timer holds none.
    target.reset();
    EXPECT_TRUE(held.expired());
    EXPECT_TRUE(ZKRunLoop::currentRunLoop()->runUntil([&] { return !timer->isValid(); }, 5));
}

TEST(NonRetainingTimer, FiresFirstAtItsDateAndOnlyForALiveTarget)
{
    auto target = std::make_shared<Ticking>();
    auto tick = [](ZKObject& ticking, ZKTimer&) { ++static_cast<Ticking&>(ticking).ticks; };
    // The date is due at once, so this single shot does not wait for its interval of 3600.
    const auto once = timerWithFireDate(hostTimeAfter(0), 3600, target, tick, false);
    EXPECT_EQ(once->timeInterval(), 3600);
    ZKRunLoop::currentRunLoop()->add(once);
    EXPECT_TRUE(ZKRunLoop::currentRunLoop()->runUntil([&] { return !once->isValid(); }, 5));
    EXPECT_EQ(target->ticks, 1);

    // With no target from the start, the timer stops and the count stays at 1.
    const auto orphan = timerWithFireDate(hostTimeAfter(0), 0.001, std::weak_ptr<Ticking>(), tick, true);
    ZKRunLoop::currentRunLoop()->add(orphan);
    EXPECT_TRUE(ZKRunLoop::currentRunLoop()->runUntil([&] { return !orphan->isValid(); }, 5));
    EXPECT_EQ(target->ticks, 1);
}

} // namespace
} // namespace lumavex::test

#include <lumavex/hud/LVHUDTimerAdditions.h>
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

    target.reset();
    EXPECT_TRUE(held.expired());
    EXPECT_TRUE(ZKRunLoop::currentRunLoop()->runUntil([&] { return !timer->isValid(); }, 5));
}

} // namespace
} // namespace lumavex::test

#include <lumavex/platform/base/ZKNotificationCenter.h>
#include <lumavex/platform/media/TLTimebase.h>
#include <tests/support/Wait.h>

#include <gmock/gmock.h>

namespace lumavex::test {
namespace {

using enum TLTimeRounding;

TEST(TLTime, IsExactUntilNoScaleCanHoldIt)
{
    TLTime sum = kTLTimeZero;
    for (int frame = 0; frame < 30000; ++frame)
        sum += TLTimeMake(1001, 30000);
    EXPECT_EQ(sum + TLTimeMake(1, 44100) - TLTimeMake(1001, 1), TLTimeMake(1, 44100));
    EXPECT_EQ(TLTimeMultiplyByRatio(TLTimeMake(1, 30), 2, -7), TLTimeMake(-1, 105));
    EXPECT_EQ(TLTimeRescale(TLTimeMake(1, 3), TLTimeMake(2, 1), TLTimeMake(5, 7)), TLTimeMake(5, 42));
    EXPECT_LT(TLTimeMake(INT64_MAX - 1, INT32_MAX), TLTimeMake(INT64_MAX, INT32_MAX));

    TLTime rounded = TLTimeMake(1'000'000, 1'000'003) + TLTimeMake(1'000'000, 1'000'033);
    EXPECT_TRUE(rounded.flags & kTLTimeFlags_HasBeenRounded);
    EXPECT_NEAR(rounded.seconds(), 1e6 / 1'000'003 + 1e6 / 1'000'033, 1e-9);
    EXPECT_TRUE((TLTimeMake(INT64_MAX, 1) + TLTimeMake(1, 1)).isPositiveInfinity());
    EXPECT_FALSE((kTLTimePositiveInfinity + kTLTimeNegativeInfinity).isValid());
    EXPECT_FALSE(TLTimeMakeWithSeconds(NAN, 600).isValid());
    EXPECT_TRUE(std::ranges::is_sorted(
        std::array {kTLTimeNegativeInfinity, kTLTimeZero, kTLTimeIndefinite, kTLTimePositiveInfinity, kTLTimeInvalid}));
}

TEST(TLTime, RoundsAsItIsAsked)
{
    for (auto [rounding, positive, negative] :
        {std::tuple(HalfAwayFromZero, 3, -3), {TowardZero, 2, -2}, {AwayFromZero, 3, -3}, {Up, 3, -2}, {Down, 2, -3}}) {
        EXPECT_EQ(TLTimeMake(25, 100).ticks(10, rounding), positive);
        EXPECT_EQ(TLTimeMake(-25, 100).ticks(10, rounding), negative);
    }
    for (int value = -30; value < 30; ++value)
        EXPECT_EQ(TLTimeConvertScale(TLTimeMake(value, 30), 1000, Reversible).ticks(30, Reversible), value);
}

struct ManualClock final : HostClock {
    HostTime time = 100 * hostTicksPerSecond;
    HostTime now() const override { return time; }
};

TEST(Timebase, MovesAtItsRateAndAnnouncesChanges)
{
    auto clock = std::make_shared<ManualClock>();
    auto timebase = std::make_shared<TLTimebase>(clock);
    std::vector<std::string> posted;
    auto observation = ZKNotificationCenter::defaultCenter().addObserver(
        {}, timebase, [&](const auto& note) { posted.emplace_back(note.name); });

    timebase->setTime(TLTimeMake(10, 1));
    EXPECT_FALSE(timebase->hostTimeOf(TLTimeMake(11, 1)));
    timebase->setRate(2);
    clock->time += hostTicksPerSecond;
    timebase->setRate(-0.5);
    timebase->setRate(-0.5);
    EXPECT_EQ(timebase->time(), TLTimeMake(12, 1));
    EXPECT_EQ(timebase->hostTimeOf(TLTimeMake(11, 1)), 103 * hostTicksPerSecond);
    EXPECT_EQ(timebase->hostTimeOf(TLTimeMake(13, 1)), 99 * hostTicksPerSecond);
    timebase->nudge(TLTimeMake(121, 10), clock->time);
    EXPECT_EQ(timebase->time(), TLTimeMake(121, 10));
    EXPECT_THAT(posted,
        testing::ElementsAre(kTLTimebaseNotification_TimeJumped, kTLTimebaseNotification_EffectiveRateChanged,
            kTLTimebaseNotification_EffectiveRateChanged));
}

TEST(Timebase, HasReachedAFrameAtTheHostTimeThatItGivesForIt)
{
    auto timebase = std::make_shared<TLTimebase>(std::make_shared<ManualClock>());
    for (double rate : {1.0, 0.3, 7.0, -1.0, -0.3}) {
        timebase->setRateAndAnchorTime(rate, TLTimeMake(3001, 30), timebase->clock().now());
        int earlyCount = 0;
        for (int step = 0; step < 1000; ++step) {
            TLTime frame = TLTimeMake(3001 + (rate > 0 ? step : -step), 30);
            TLTime shown = timebase->timeAt(*timebase->hostTimeOf(frame));
            earlyCount += rate > 0 ? shown < frame : shown > frame;
            ASSERT_NEAR(shown.seconds(), frame.seconds(), 1e-7);
        }
        EXPECT_EQ(earlyCount, 0) << rate;
    }
}

TEST(Timebase, TimersFollowChangesOfRateAndTime)
{
    auto timebase = std::make_shared<TLTimebase>();
    auto firings = std::make_shared<std::atomic<int>>();
    TLTimebaseTimer timer(timebase, DispatchQueue::serial("timers"), [firings] { ++*firings; });
    timer.setNextFireTime(TLTimeMake(3600, 1));
    timebase->setRate(1);
    timebase->setTime(TLTimeMake(359'998, 100));
    ASSERT_TRUE(waitUntil([&] { return *firings == 1; }));
    EXPECT_GE(timebase->time(), TLTimeMake(3600, 1));

    timebase->setRate(-1);
    timer.setNextFireTime(kTLTimeZero);
    timebase->setRate(-100'000);
    ASSERT_TRUE(waitUntil([&] { return *firings == 2; }));
    EXPECT_LE(timebase->time(), kTLTimeZero);
}

} // namespace

} // namespace lumavex::test

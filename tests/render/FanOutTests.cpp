/*
 * Checks how one fan-out passes frames, flushes and wishes between a producer and several
 * consumers. Recorders stand at the receiving end and note the times they are given, while a clock
 * stopped at 25 settles which queued frame counts as on screen. Wishes travel the other way: a
 * recorder announces a change, and the fan-out merges the wishes of its registered consumers and
 * announces the result. The last test runs all this from several threads at once.
 */
#include <lumavex/platform/media/PXPixelBuffer.h>
#include <lumavex/render/LVImageConsumerFanOut.h>

#include <gmock/gmock.h>

namespace lumavex {
namespace {

using testing::ElementsAre;

struct Recorder final : LVImageConsumer {
    std::vector<HostTime> frames;
    std::vector<HostTime> flushes;
    std::optional<Dictionary> wishes;

    void setImageBuffer(const PXImageBufferRef&, HostTime time) override { frames.push_back(time); }
    void flushImageBuffersAfterHostTime(HostTime time) override { flushes.push_back(time); }
    std::optional<Dictionary> preferredAttributes() const override { return wishes; }
    void wish(Dictionary attributes)
    {
        // The guard brackets the assignment and lives until the function returns, so observers are
        // told about the change after the new value is in place.
        ChangingKey changing(*this, preferredAttributesKey);
        wishes = std::move(attributes);
    }
};

struct FanOut : testing::Test {
    // With time standing still at 25, a frame timed 20 is on screen, 10 is past, and 30 is still
    // to come.
    struct StoppedClock final : HostClock {
        HostTime now() const override { return 25; }
    };

    std::shared_ptr<LVImageConsumerFanOut> fanOut
        = std::make_shared<LVImageConsumerFanOut>(std::make_shared<StoppedClock>());
    std::shared_ptr<Recorder> first = std::make_shared<Recorder>();
    std::shared_ptr<Recorder> second = std::make_shared<Recorder>();
    PXImageBufferRef frame = PXPixelBuffer::create(2, 2, kPXPixelFormatType_32BGRA);
};

Dictionary sized(double width, double height)
{
    return {{"dimensions", Dictionary {{"width", width}, {"height", height}}}};
}

TEST(ConsumerAttributes, MergeKeyByKey)
{
    auto one = [](const char* key, Value value) { return Dictionary {{key, value}}; };
    // Each key has its own rule. A frequency is dropped if a consumer lacks it, while a colorspace
    // survives an empty dictionary but not a conflict, even if a later consumer agrees with the
    // first. Latency takes the greatest value, skips NAN and never falls below 0. Masks are joined
    // bit by bit, 1 | 4 = 5. Widths 100 and 150 meet at their common multiple 300, but 640 and 720
    // give just the larger. Sizes lose their sign and round up, so 320.2 by -640 becomes 321 by
    // 640.
    std::pair<std::vector<Dictionary>, Dictionary> cases[] = {
        {{one("frequency", 60), one("frequency", 60)}, one("frequency", 60)},
        {{one("frequency", 60), one("other", 1)}, {}},
        {{one("colorspace", "a"), {}, one("colorspace", "a")}, one("colorspace", "a")},
        {{one("colorspace", "a"), one("colorspace", "b"), one("colorspace", "a")}, {}},
        {{one("latency", 0.1), one("latency", NAN), one("latency", 0.4)}, one("latency", 0.4)},
        {{one("latency", -1), one("latency", -2)}, one("latency", 0)},
        {{one("openGLDisplayMask", 1), one("openGLDisplayMask", 4)}, one("openGLDisplayMask", 5)},
        {{sized(640, 480), sized(720, 576)}, sized(720, 576)},
        {{sized(100, 100), sized(150, 100)}, sized(300, 100)},
        {{sized(320.2, -640), sized(0, 5), sized(5, NAN)}, sized(321, 640)},
        {{sized(4294967293, 1), sized(4294967291, 1), sized(7, 3)}, sized(4294967293, 3)},
        {{sized(4294967294, 1), {}}, {}},
        {{one("pixelBufferAttributes", one("Width", 8)), one("pixelBufferAttributes", one("Height", 6))},
            one("pixelBufferAttributes", Dictionary {{"Width", 8}, {"Height", 6}})},
    };
    for (const auto& [wishes, expected] : cases)
        EXPECT_EQ(Value(LVGetResolvedImageConsumerAttributes(wishes)), Value(expected));
}

TEST_F(FanOut, ANewcomerGetsTheFrameOnScreenAndThoseStillToCome)
{
    for (HostTime time : {10, 20, 40, 30, 50})
        fanOut->setImageBuffer(frame, time);
    // The flush removes 50 and keeps 40 itself. The newcomer then gets 20, which is on screen at
    // 25, followed by 30 and 40 in order of time, although 40 was queued before 30.
    fanOut->flushImageBuffersAfterHostTime(40);
    fanOut->addImageConsumer(first);
    fanOut->setImageBuffer(frame, 60);
    // Time 0 empties the whole queue, so the second consumer finds nothing to catch up on.
    fanOut->flushImageBuffersAfterHostTime(0);
    fanOut->addImageConsumer(second);
    EXPECT_THAT(first->frames, ElementsAre(20, 30, 40, 60));
    EXPECT_THAT(first->flushes, ElementsAre(0));
    EXPECT_THAT(second->frames, ElementsAre());
}

TEST_F(FanOut, CountsRegistrations)
{
    fanOut->addImageConsumer(first);
    fanOut->setImageBuffer(frame, 30);
    // A repeated registration raises a count: it replays no frame, and the consumer is listed once
    // and gets frame 40 once. It takes two removals to end it, which is why 50 no longer arrives.
    fanOut->addImageConsumer(first);
    fanOut->removeImageConsumer(first, false);
    fanOut->setImageBuffer(frame, 40);
    EXPECT_THAT(fanOut->imageConsumers(), ElementsAre(first));
    fanOut->removeImageConsumer(first, false);
    fanOut->setImageBuffer(frame, 50);
    // The consumer is already out by now, yet this call, the one given true, still accounts for
    // the single flush it records.
    fanOut->removeImageConsumer(first, true);
    EXPECT_THAT(first->frames, ElementsAre(30, 40));
    EXPECT_THAT(first->flushes, ElementsAre(0));
    EXPECT_EQ(first.use_count(), 1);
}

TEST_F(FanOut, AnnouncesTheMergedWishesOfItsConsumers)
{
    Array heard;
    auto observation = fanOut->observe("preferredAttributes", {.newValue = true, .initial = true},
        [&](const KeyChange& change) { heard.push_back(change.newValue); });
    fanOut->addImageConsumer(first);
    second->wish(sized(320, 240));
    fanOut->addImageConsumer(second);
    first->wish(sized(640, 480));
    fanOut->removeImageConsumer(first, false);
    first->wish(sized(1, 1));
    // In order: no consumers, one without wishes, the second's wish alone, both merged, and the
    // second's again. The final wish of the removed consumer adds no entry.
    EXPECT_EQ(heard, (Array {Dictionary(), Value(), sized(320, 240), sized(640, 480), sized(320, 240)}));
}

TEST_F(FanOut, RacingRegistrationsLoseNoFrameAndLeaveNobodyBehind)
{
    constexpr HostTime firstTime = 100, endTime = 600;
    first->wish(sized(8, 8));
    {
        // Two threads keep adding and removing the same consumer while a third produces 500
        // frames. The threads join at the closing brace, so the checks below see a finished state.
        auto churn = [&] {
            for (int round = 0; round < 200; ++round) {
                fanOut->addImageConsumer(first);
                fanOut->removeImageConsumer(first, true);
            }
        };
        std::jthread one(churn), other(churn), producer([&] {
            for (HostTime time = firstTime; time < endTime; ++time)
                fanOut->setImageBuffer(frame, time);
        });
        // Joining at an unknown moment must leave no gap: the frame times start at 100, beyond the
        // stopped clock, so those already queued are all still to come and are replayed.
        fanOut->addImageConsumer(second);
    }
    EXPECT_TRUE(std::ranges::equal(second->frames, std::views::iota(firstTime, endTime)));
    EXPECT_EQ(first.use_count(), 1);
    EXPECT_FALSE(fanOut->preferredAttributes());
}

} // namespace
} // namespace lumavex

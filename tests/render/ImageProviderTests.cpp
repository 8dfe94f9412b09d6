/*
 * Drives an image provider from a visual context and a timebase whose clock moves only when a test
 * sets it. Frames enter through announce with a media time; the provider turns that into a host
 * time and hands the frame to the recorder, which keeps it as text. Delivery may happen on another
 * thread, so tests wait in take and compare the exact sequence. Most tests begin with start or
 * playFourFrames, which leave the record empty before the interesting step.
 */
#include <lumavex/platform/base/ZKUserDefaults.h>
#include <lumavex/render/LVOxilVisualContextImageProvider.h>
#include <tests/support/Frames.h>
#include <tests/support/Wait.h>

#include <gmock/gmock.h>

namespace lumavex::test {
namespace {

using testing::ElementsAre;

/// Far enough from zero that times before it exist too.
constexpr HostTime epoch = 100 * hostTicksPerSecond;
constexpr HostTime millisecond = hostTicksPerSecond / 1000;

struct ManualClock final : HostClock {
    HostTime now() const override { return epoch + milliseconds * millisecond; }
    // Atomic because the test sets it while the provider may be reading the time elsewhere.
    std::atomic<HostTime> milliseconds = 0;
};

/// Keeps "frame@milliseconds" for each frame, and "flush@milliseconds" for each flush.
class Recorder final : public LVImageConsumer {
public:
    void setImageBuffer(const PXImageBufferRef& buffer, HostTime time) override
    {
        note(buffer->attachment("number").description(), time);
    }
    void flushImageBuffersAfterHostTime(HostTime time) override { note("flush", time); }
    std::optional<Dictionary> preferredAttributes() const override
    {
        return Dictionary {{LVImageConsumerLatencyKey, latency}};
    }

    // Waits until at least count events have arrived and hands over all there are. The result can
    // therefore be longer than count, and an unexpected extra event makes ElementsAre fail.
    std::vector<std::string> take(std::size_t count)
    {
        std::vector<std::string> taken;
        EXPECT_TRUE(waitUntil([&] {
            std::scoped_lock lock(_mutex);
            std::ranges::move(std::exchange(_events, {}), std::back_inserter(taken));
            return taken.size() >= count;
        }));
        return taken;
    }

    // Read without the lock, so it has to be set before the provider gets the consumer, as start
    // does.
    Value latency;

private:
    void note(const std::string& what, HostTime time)
    {
        std::scoped_lock lock(_mutex);
        // Half a millisecond is added because integer division cuts off: 49.6 ms would become 49,
        // but 50.1 gives 50.
        _events.push_back(what + "@" + std::to_string((time - epoch + millisecond / 2) / millisecond));
    }

    std::mutex _mutex;
    std::vector<std::string> _events;
};

struct ImageProvider : testing::Test {
    void start(double rate, Value latency = {})
    {
        timebase->setRate(rate);
        consumer->latency = std::move(latency);
        provider->setTimebase(timebase);
        // The flush for the new timebase may come before the consumer does, or after.
        provider->setImageConsumer(consumer);
        context->flush();
        announce(-1, OxilVisualContext::ShowAtOnce);
        // Frame -1 marks the end of the preparations. Events are thrown away until it turns up, so
        // flushes caused by the setup can't leak into a test.
        while (consumer->take(1).back() != "-1@0") { }
    }

    /// Frames last a tenth of a second.
    void announce(int number, std::uint32_t flags = 0, Dictionary baggage = {})
    {
        auto frame = PXPixelBuffer::create(2, 2, kPXPixelFormatType_32BGRA);
        frame->setAttachment("number", number);
        context->enqueueImage({frame, std::move(baggage)}, TLTimeMake(number, 10), flags);
    }

    void playFourFrames()
    {
        start(1);
        for (int number = 0; number < 4; ++number)
            announce(number);
        // Frame 3 leads by 300 ms, which is too early, so it stays with the provider.
        ASSERT_THAT(consumer->take(3), ElementsAre("0@0", "1@100", "2@200"));
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<TLTimebase> timebase = std::make_shared<TLTimebase>(clock);
    std::shared_ptr<OxilVisualContext> context = std::make_shared<OxilVisualContext>();
    std::shared_ptr<Recorder> consumer = std::make_shared<Recorder>();
    // Declared last because its initializer needs the context; it is also destroyed first.
    std::shared_ptr<LVOxilVisualContextImageProvider> provider
        = LVOxilVisualContextImageProvider::initWithVisualContext(context);
};

TEST_F(ImageProvider, HoldsAFrameUntilItsLeadFallsToTheLatency)
{
    playFourFrames();
    // The lead of frame 3 is now 300 - 60 = 240 ms, and it is let through.
    clock->milliseconds = 60;
    EXPECT_THAT(consumer->take(1), ElementsAre("3@300"));
}

TEST_F(ImageProvider, BoundsTheLatencyUnlessASettingOverridesIt)
{
    // Five seconds are asked for, but frame 20, two seconds ahead, must still wait while frame 9
    // at 900 ms passes.
    start(1, 5.0);
    announce(9);
    announce(20);
    // This frame is queued after 20, so its arrival gives some sign that 20 was held back and not
    // merely slow.
    announce(0, OxilVisualContext::ShowAtOnce);
    EXPECT_THAT(consumer->take(2), testing::UnorderedElementsAre("0@0", "9@900"));

    auto setting = ZKUserDefaults::libraryDefaults().overriding("TessilDecodeAheadInterval", "3");
    {
        // Nothing is changed inside the guard. It announces the key so that the provider works out
        // the latency again and finds the setting of 3 seconds.
        ChangingKey change(*consumer, LVImageConsumer::preferredAttributesKey);
    }
    EXPECT_THAT(consumer->take(1), ElementsAre("20@2000"));
}

TEST_F(ImageProvider, RetimesFramesInFlightWhenTheRateChanges)
{
    playFourFrames();
    timebase->setRate(2);
    // At double speed the media times 100, 200 and 300 ms are reached after 50, 100 and 150 ms.
    // Frames already handed over come again with their new times, and frame 3 now has a short
    // enough lead.
    EXPECT_THAT(consumer->take(4), ElementsAre("flush@0", "1@50", "2@100", "3@150"));
}

TEST_F(ImageProvider, PausingShowsTheDisplayedFrameAndResumingSkipsNone)
{
    playFourFrames();
    clock->milliseconds = 40;
    timebase->setRate(0);
    // At 40 ms frame 0 is on display, so it is sent again for the moment of the pause, after a
    // flush that takes back the later ones.
    EXPECT_THAT(consumer->take(2), ElementsAre("flush@40", "0@40"));
    clock->milliseconds = 1000;
    timebase->setRate(1);
    // Media time stood at 40 ms during the pause. Frame 1 at 100 ms is therefore 60 ms away and
    // lands at 1060.
    EXPECT_THAT(consumer->take(3), ElementsAre("flush@1000", "1@1060", "2@1160"));
}

TEST_F(ImageProvider, APauseSoonAfterASeekShowsTheFrameThatWasSought)
{
    playFourFrames();
    context->flush();
    timebase->setTime(TLTimeMake(5, 1));
    announce(50, OxilVisualContext::ShowAtOnce);
    EXPECT_THAT(consumer->take(2), ElementsAre("flush@0", "50@0"));
    // The pause has to repeat frame 50, the one sought, and not a frame from before the seek.
    timebase->setRate(0);
    EXPECT_THAT(consumer->take(2), ElementsAre("flush@0", "50@0"));
}

TEST_F(ImageProvider, PlaysBackwardFromTheGreatestTime)
{
    start(0);
    timebase->setTime(TLTimeMake(1, 1));
    for (int number : {6, 8, 9})
        announce(number);
    timebase->setRate(-1);
    // Running down from 1 second, frame 9 at 0.9 is reached after 100 ms and frame 8 after 200.
    // Frame 6 would be 400 ms ahead and is not among the frames expected yet.
    EXPECT_THAT(consumer->take(3), ElementsAre("flush@0", "9@100", "8@200"));
}

TEST_F(ImageProvider, ANewTimebaseTakesBackWhatTheOldOneTimed)
{
    playFourFrames();
    provider->setTimebase(std::make_shared<TLTimebase>(clock));
    // The old timebase no longer counts, so this change of rate must cause neither a flush nor a
    // retimed frame.
    timebase->setRate(4);
    announce(7, OxilVisualContext::ShowAtOnce);
    EXPECT_THAT(consumer->take(2), ElementsAre("flush@0", "7@0"));
    // Frame 3 was still waiting at the switch, and the context must not have an image for its time
    // afterwards.
    EXPECT_FALSE(context->copyImageForTime(TLTimeMake(3, 10)));
}

TEST_F(ImageProvider, TellsItsDelegateWhoMayInvalidateIt)
{
    std::atomic<int> baggage = 0;
    auto delegate = std::make_shared<LVOxilVisualContextImageProvider::Delegate>();
    delegate->willSendImageBuffer = [&](auto& sender, const auto&, const Dictionary& carried) {
        // Called from inside the provider's own callback. The value is stored after it, so the
        // wait below succeeds only if invalidate returned.
        sender.invalidate();
        baggage = carried["source"].intValue();
    };
    provider->setDelegate(delegate);
    announce(5, 0, {{"source", 42}});
    ASSERT_TRUE(waitUntil([&] { return baggage == 42; }));
    // A second call, this time from outside the callback, must be harmless.
    provider->invalidate();

    announce(6);
    EXPECT_FALSE(context->copyImageForTime(TLTimeMake(6, 10)));
    EXPECT_FALSE(LVOxilVisualContextImageProvider::initWithVisualContext(nullptr));
}

} // namespace

} // namespace lumavex::test

/*
 * Checks movie playback control from the bottom up: the boxed time, the generic key-value proxy,
 * the proxy around one movie, the selection that puts a movie's proxy behind bindable keys, and
 * the controller on top. Most movie tests run on a scripted movie ten seconds long: a test sets
 * the helper's fields directly, then posts the matching notification, as nothing else tells the
 * proxies of the change. Observers log notices and a recording inhibitor counts sleep requests, so
 * order and balance can be compared exactly. Three tests at the end remove the scripted backends
 * and play generated clips through the run loop.
 */
#include <lumavex/hud/CellSupport.h>
#include <lumavex/movie/LVMovieConstants.h>
#include <lumavex/platform/base/KeyTable.h>
#include <lumavex/platform/base/ZKArchiver.h>
#include <lumavex/platform/base/ZKException.h>
#include <lumavex/platform/base/ZKRunLoop.h>
#include <lumavex/platform/base/ZKUnarchiver.h>
#include <lumavex/platform/ui/ZKApplication.h>
#include <lumavex/platform/ui/ZKSlider.h>
#include <lumavex/platform/window/SleepInhibitor.h>
#include <lumavex/view/LVMoviePlaybackController.h>
#include <lumavex/view/LVMoviePlaybackControllerMovieProxy.h>
#include <lumavex/view/LVMoviePlaybackControllerSelection.h>
#include <lumavex/view/LVMoviePlaybackControllerTimeValue.h>

#include <tests/support/Clips.h>
#include <tests/support/ScriptedBackend.h>
#include <tests/support/Wait.h>

#include <gmock/gmock.h>

namespace lumavex::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

LVTime seconds(double value) { return LVMakeTimeWithTimeInterval(value); }
double secondsOf(const Value& value) { return value.doubleValue(); }

/// Notes each notice of the keys that it watches, as "will key" and "did key".
struct Notices {
    // Asking for the prior notice gives two log entries for a full change, one before and one
    // after. The handler keeps this object's address, so a Notices must not be moved or copied
    // while it is watching.
    void watch(ZKObject& object, const std::string& key)
    {
        observations.push_back(object.observe(key, {.prior = true},
            [this, key](const KeyChange& change) { log.push_back((change.isPrior ? "will " : "did ") + key); }));
    }
    std::vector<std::string> log;
    // Declared after the log so that it is destroyed first: no handler can then write to a log
    // that is gone. Clearing it ends the watching but keeps what was logged.
    std::vector<Subscription> observations;
};

/// Holds nothing, but notes what it is asked to hold.
struct RecordingInhibitor final : SleepInhibitor {
    // The returned subscription counts the kind down again when it ends, so held is the number of
    // requests alive at the moment, not the number ever made. It refers back to this recorder,
    // which therefore has to outlive it.
    Subscription prevent(Kind kind, const std::string& reason) override
    {
        ++held[kind];
        reasons.push_back(reason);
        return Subscription([this, kind] { --held[kind]; });
    }
    std::map<Kind, int> held;
    // Entries stay after their request has ended, which lets a test see how often and in what
    // order sleep was prevented.
    std::vector<std::string> reasons;
};

// The movie is the sender, so listeners registered for another movie stay out of it. Tests read
// the outcome on the next line, without running the loop in between.
void post(std::string_view name, const std::shared_ptr<LVMovie>& movie, Dictionary userInfo = {})
{
    ZKNotificationCenter::defaultCenter().postNotificationName(name, movie, std::move(userInfo));
}

// The event that went through the application last decides how some calls behave: a mouse-up makes
// a write to the time a plain move instead of a scrub, and the alternate key makes scanning go in
// small steps.
void sendEventOfType(ZKEventType type, std::uint32_t modifiers = 0)
{
    ZKEvent event;
    event.type = type;
    event.modifierFlags = modifiers;
    ZKApplication::sharedApplication().sendEvent(event);
}

struct PlaybackController : testing::Test, ScriptedBackends {
    // The application is shared by the tests, so its last event would carry over. A neutral one
    // replaces it here; without that, a mouse-up left by one test would keep the next one's write
    // from scrubbing.
    void SetUp() override { sendEventOfType(ZKEventType::KitDefined); }

    /// As the engine does when the rate changes.
    void playAt(const std::shared_ptr<LVMovie>& movie, float rate)
    {
        // The notification carries no rate, so a listener has to ask the movie for it. The speed
        // must be in place before the post, or the old rate would be read.
        helperOf(movie).speed = rate;
        post(LVMovieRateDidChangeNotification, movie);
    }

    // The order of these members matters. The recorder exists before it is installed, and the
    // movie is opened before its helper is looked up. Destruction runs the other way, so the movie
    // goes while the recorder is still installed and alive.
    RecordingInhibitor inhibitor;
    Subscription installed = SleepInhibitor::install(inhibitor);
    std::shared_ptr<LVMovie> movie = openForPlayback();
    ScriptedHelper& helper = helperOf(movie);
};

// The boxed time

TEST(PlaybackControllerTimeValue, ReadsAsSecondsAndAsATime)
{
    // A time is a count of units and the number of units in a second, so 600 units at 600 a second
    // make 1 second.
    const Value second = LVMoviePlaybackControllerTimeValue::valueWithLVTime({600, 600, 0});
    EXPECT_EQ(second.doubleValue(), 1.0);
    EXPECT_EQ(second.intValue(), 1);
    EXPECT_TRUE(second.boolValue());
    EXPECT_EQ(LVTimeValue(second), (LVTime {600, 600, 0}));
    // A third of a second has no whole second in it and comes out as 0.
    EXPECT_EQ(LVMoviePlaybackControllerTimeValue::valueWithLVTime({1, 3, 0}).intValue(), 0);
    // A scale of zero gives nothing to divide by, so such a time has to read like the indefinite
    // one: not a number as a double, and 0 as an integer, which has no way to say "not a number".
    for (LVTime timeless : {LVIndefiniteTime, LVTime {5, 0, 0}}) {
        const Value boxed = LVMoviePlaybackControllerTimeValue::valueWithLVTime(timeless);
        EXPECT_TRUE(std::isnan(boxed.doubleValue()));
        EXPECT_EQ(boxed.intValue(), 0);
    }
    // Integers saturate.
    EXPECT_EQ(LVMoviePlaybackControllerTimeValue::valueWithLVTime({INT64_MAX, 1, 0}).intValue(), INT32_MAX);
    // At a scale of 1 the value is the number of seconds. The largest 64-bit value above doesn't
    // fit into 32 bits and is held at the top of that range, while the smallest one fits the
    // 64-bit reading and has to arrive unchanged.
    EXPECT_EQ(LVMoviePlaybackControllerTimeValue::valueWithLVTime({INT64_MIN, 1, 0}).integerValue(), INT64_MIN);
}

// The generic proxy

/// Counts the observers that it gets, and says that "total" depends on "base".
struct CountingTarget final : ZKObject {
    // Counts the call, then registers as usual, so notices still arrive. The count shows whether a
    // proxy registers once for a key or once for each of its own observers.
    Subscription observe(std::string_view keyPath, ObservingOptions options, KeyChangeHandler handler) override
    {
        ++observeCalls[std::string(keyPath)];
        return ZKObject::observe(keyPath, options, std::move(handler));
    }
    const KeyTable& keyTable() const override
    {
        // Built on first use and chained to the parent's table. "total" reads the same number as
        // "rate"; what matters is that it depends on "base", a key that this target doesn't have
        // itself.
        static const KeyTable table(&ZKObject::keyTable(),
            {key("rate", &CountingTarget::rate), key("total", &CountingTarget::rate).dependingOn({"base"})});
        return table;
    }
    double rate() const { return 1.5; }
    std::map<std::string, int> observeCalls;
};

/// Serves "base" itself.
struct BaseProxy final : LVKeyValueProxy {
    // A key listed here is answered by the proxy itself and is not passed to the target. That
    // makes "base" the counterpart of the dependency that CountingTarget declares.
    const KeyTable& keyTable() const override
    {
        static const KeyTable table(&LVKeyValueProxy::keyTable(), {key("base", &BaseProxy::base)});
        return table;
    }
    int base() const { return 2; }
};

TEST(KeyValueProxy, PassesOnTheKeysThatItDoesntServe)
{
    auto proxy = std::make_shared<BaseProxy>();
    EXPECT_TRUE(proxy->shouldProxyValueForKey(""));
    EXPECT_FALSE(proxy->shouldProxyValueForKey("base"));
    // With no target, a key that the proxy doesn't serve has nowhere to go. Both reading and
    // writing must throw then, not quietly yield an empty value or lose the new one.
    EXPECT_THROW((void)proxy->valueForKey("rate"), ZKException);
    EXPECT_THROW(proxy->setValue(1, "rate"), ZKException);

    auto target = std::make_shared<CountingTarget>();
    proxy->setTarget(target);
    EXPECT_EQ(proxy->valueForKey("rate").doubleValue(), 1.5);
    EXPECT_EQ(proxy->valueForKey("base").intValue(), 2);
}

// Two observers of "rate" on the proxy must cost the target one registration, or a change would be
// passed on twice. The registration has to last as long as one of them is left.
TEST(KeyValueProxy, RegistersWithItsTargetOnceForEachObservedKey)
{
    auto proxy = std::make_shared<BaseProxy>();
    auto target = std::make_shared<CountingTarget>();
    proxy->setTarget(target);
    Notices first, second;
    first.watch(*proxy, "rate");
    second.watch(*proxy, "rate");
    // A path with a dot starts at the proxy's own key. It stays observed to the end of the test
    // and must not disturb the count for "rate".
    auto dotted = proxy->observe("base.value", {}, [](const KeyChange&) { });
    EXPECT_EQ(target->observeCalls["rate"], 1);

    target->willChangeValueForKey("rate");
    target->didChangeValueForKey("rate");
    EXPECT_THAT(first.log, ElementsAre("will rate", "did rate"));
    // With the first observer gone, the second must still hear the next change: its log grows from
    // two entries to four.
    first.observations.clear();
    target->willChangeValueForKey("rate");
    target->didChangeValueForKey("rate");
    EXPECT_THAT(second.log, ElementsAre("will rate", "did rate", "will rate", "did rate"));

    // Only the last observer's leaving ends the registration: a new one must register again.
    second.observations.clear();
    Notices third;
    third.watch(*proxy, "rate");
    // A count of 2 proves that the first registration was really given up when the last observer
    // left. Had it been kept, the third observer would have joined it and the count would still be
    // 1.
    EXPECT_EQ(target->observeCalls["rate"], 2);
}

// Observers of the proxy see a new target as a change of the value, wrapped in one pair of
// notices. Setting the same target again must be silent.
TEST(KeyValueProxy, ExchangingTheTargetIsOneChangeOfEachObservedKey)
{
    auto proxy = std::make_shared<BaseProxy>();
    auto target = std::make_shared<CountingTarget>();
    proxy->setTarget(target);
    Notices notices;
    notices.watch(*proxy, "rate");
    proxy->setTarget(target);
    EXPECT_THAT(notices.log, IsEmpty());

    auto other = std::make_shared<CountingTarget>();
    proxy->setTarget(other);
    EXPECT_THAT(notices.log, ElementsAre("will rate", "did rate"));
    // A lone "did" from each target tells which one the proxy listens to. The new target's adds
    // the third log entry; the old target's adds nothing, as the proxy has let go of it.
    other->didChangeValueForKey("rate");
    target->didChangeValueForKey("rate");
    EXPECT_THAT(notices.log, ElementsAre("will rate", "did rate", "did rate"));
}

// The dependency stands in the target's table but the key changes on the proxy, so the target
// never sees a change that it could announce. The proxy has to join the two.
TEST(KeyValueProxy, AChangeOfItsOwnKeyReachesTheTargetsKeysThatDependOnIt)
{
    auto proxy = std::make_shared<BaseProxy>();
    proxy->setTarget(std::make_shared<CountingTarget>());
    Notices notices;
    notices.watch(*proxy, "total");
    notices.watch(*proxy, "base");
    proxy->willChangeValueForKey("base");
    proxy->didChangeValueForKey("base");
    // The notices nest like brackets: "total" is told first before the change and last after it,
    // with the pair for "base" inside.
    EXPECT_THAT(notices.log, ElementsAre("will total", "will base", "did base", "did total"));
}

// The movie proxy

TEST_F(PlaybackController, SelectionsOfOneMovieShareItsProxyWhileTheyLive)
{
    auto first = std::make_shared<LVMoviePlaybackControllerSelection>();
    auto second = std::make_shared<LVMoviePlaybackControllerSelection>();
    first->setMovie(movie);
    second->setMovie(movie);
    EXPECT_EQ(first->target(), second->target());
    // A weak pointer, so that the test doesn't keep the proxy alive itself. It expires with the
    // second selection, which shows that whatever finds the shared proxy for a movie doesn't own
    // it.
    std::weak_ptr<ZKObject> shared = first->target();
    first.reset();
    second.reset();
    EXPECT_TRUE(shared.expired());
    EXPECT_EQ(LVMoviePlaybackControllerMovieProxy::proxyForMovie(nullptr), nullptr);
    // Unlike the generic proxy, this one is tied to its movie, and an attempt to take the target
    // away throws.
    EXPECT_THROW(LVMoviePlaybackControllerMovieProxy::proxyForMovie(movie)->setTarget(nullptr), ZKException);
}

// Muting must leave the volume as it was, so that unmuting can return to it. The two are separate
// keys with separate notices.
TEST_F(PlaybackController, KeepsTheVolumeApartFromMuting)
{
    movie->setVolume(0.75);
    movie->setMuted(true);
    auto proxy = LVMoviePlaybackControllerMovieProxy::proxyForMovie(movie);
    EXPECT_EQ(proxy->volume(), 0.75f);
    EXPECT_TRUE(proxy->isMuted());

    Notices notices;
    notices.watch(*proxy, "volume");
    notices.watch(*proxy, "muted");
    movie->setMuted(false);
    post(LVMovieMutedDidChangeNotification, movie);
    // The volume is announced without having changed. The log holds the pair for "muted" alone, so
    // the proxy compares with what it knew before and doesn't just repeat the notification.
    post(LVMovieVolumeDidChangeNotification, movie);
    EXPECT_THAT(notices.log, ElementsAre("will muted", "did muted"));

    // Volumes that aren't numbers never reach the movie.
    for (float hostile : {NAN, INFINITY}) {
        proxy->setVolume(hostile);
        EXPECT_EQ(movie->volume(), 0.75f);
    }

    // A negative volume is not muting.
    movie->setVolume(-0.5);
    post(LVMovieVolumeDidChangeNotification, movie);
    EXPECT_EQ(proxy->volume(), 0.5f);
    EXPECT_FALSE(proxy->isMuted());
}

TEST_F(PlaybackController, PlayingIsNormalPlayOrScanningFromRest)
{
    // The present rate alone doesn't give the answer; the way to it counts. A rate of 2 reached
    // from rest is playing, but reached from 1 it is scanning over normal play, and going on to 4
    // keeps it so. Coming down from 2 to 1 is normal play again. Even a rate that is not a number
    // counts as playing when it comes from rest.
    struct Case {
        std::vector<float> rates;
        bool isPlaying;
    };
    for (const Case& test : std::vector<Case> {{{1, 2}, false}, {{1, 2, 0}, false}, {{1}, true}, {{2}, true},
             {{2, 1}, true}, {{2, 4}, true}, {{1, 2, 4}, false}, {{NAN}, true}}) {
        // The movie is brought to rest before the new proxy is made, so that no case starts with
        // the rate or the history of the case before.
        playAt(movie, 0);
        auto proxy = LVMoviePlaybackControllerMovieProxy::initWithMovie(movie);
        for (float rate : test.rates)
            playAt(movie, rate);
        EXPECT_EQ(proxy->isPlaying(), test.isPlaying) << testing::PrintToString(test.rates);
    }
}

// While a scrub lasts, the movie stands still and the proxy goes on reporting the rate to resume
// at. Scrubs nest: the first begin pauses the movie and the last end resumes it.
TEST_F(PlaybackController, AScrubPausesTheMovieAndResumesItWhereThatMakesSense)
{
    auto proxy = LVMoviePlaybackControllerMovieProxy::proxyForMovie(movie);
    playAt(movie, 1.5);
    proxy->beginScrubbing();
    proxy->beginScrubbing();
    EXPECT_EQ(helper.speed, 0);
    // The engine's report of rate 0 is caused by the scrub itself. Were it taken at face value,
    // the 1.5 to resume at would be lost.
    post(LVMovieRateDidChangeNotification, movie);
    EXPECT_EQ(proxy->rate(), 1.5);
    // A rate set during a scrub replaces the one to resume at and doesn't start the movie, which
    // takes it up at the last end.
    proxy->setRate(2);
    EXPECT_EQ(helper.speed, 0);
    EXPECT_EQ(proxy->rate(), 2);
    proxy->endScrubbing();
    EXPECT_EQ(helper.speed, 0);
    proxy->endScrubbing();
    EXPECT_EQ(helper.speed, 2);
    // One end too many must do nothing. If it were counted, the next begin would no longer pause
    // the movie.
    proxy->endScrubbing();

    struct Case {
        float rate;
        LVTime time;
        float resumed;
    };
    // Playback resumes only where it has somewhere to go. In a movie of 10 s, rate 1 stays off at
    // 10 and beyond it at 12 but resumes at 5; rate -1 stays off at 0 and resumes at 5.
    for (const Case& test : {Case {1, seconds(10), 0}, Case {1, seconds(12), 0}, Case {1, seconds(5), 1},
             Case {-1, LVZeroTime, 0}, Case {-1, seconds(5), -1}}) {
        playAt(movie, test.rate);
        proxy->beginScrubbing();
        // The time moves between begin and end because the place where the scrub ends decides
        // whether to resume.
        helper.now = test.time;
        proxy->endScrubbing();
        EXPECT_EQ(helper.speed, test.resumed) << test.rate << " at " << test.time;
        // When playback isn't resumed, the remembered rate must go too, or the proxy would report
        // a rate for a movie at rest.
        EXPECT_EQ(proxy->rate(), test.resumed);
    }
}

// The proxies share one request for each kind of sleep. It begins with the first playing movie and
// ends with the last, and a proxy takes part only after it was told to prevent sleep.
TEST_F(PlaybackController, KeepsTheMachineAwakeWhileAMovieWithAPicturePlays)
{
    auto another = openForPlayback();
    auto first = LVMoviePlaybackControllerMovieProxy::proxyForMovie(movie);
    auto second = LVMoviePlaybackControllerMovieProxy::proxyForMovie(another);
    first->preventIdleSleepWhilePlaying();
    second->preventIdleSleepWhilePlaying();
    EXPECT_THAT(inhibitor.reasons, IsEmpty());

    playAt(movie, 1);
    playAt(another, 1);
    using Kind = SleepInhibitor::Kind;
    EXPECT_EQ(inhibitor.held[Kind::IdleSystemSleep], 1);
    EXPECT_EQ(inhibitor.held[Kind::IdleDisplaySleep], 1);
    // Two movies play, yet two reasons were noted in all: one for the system and one for the
    // display. The second movie joined the requests that the first had made.
    EXPECT_THAT(inhibitor.reasons,
        ElementsAre(
            "LVMoviePlaybackController playing a movie.", "LVMoviePlaybackController playing a movie with video."));
    // The other movie is still playing, so the shared request has to survive this stop.
    playAt(movie, 0);
    EXPECT_EQ(inhibitor.held[Kind::IdleSystemSleep], 1);
    playAt(another, 0);
    EXPECT_EQ(inhibitor.held[Kind::IdleSystemSleep], 0);
    EXPECT_EQ(inhibitor.held[Kind::IdleDisplaySleep], 0);

    // A proxy that goes while its movie plays gives its share back.
    playAt(another, 1);
    // Withdrawing the wish must work in mid-play, without waiting for the movie to stop.
    second->allowIdleSleepWhilePlaying();
    EXPECT_EQ(inhibitor.held[Kind::IdleSystemSleep], 0);
    playAt(movie, 1);
    first.reset();
    EXPECT_EQ(inhibitor.held[Kind::IdleSystemSleep], 0);
}

TEST_F(PlaybackController, KeepsAMovieAwakeThatLearnsItsLengthAndPictureWhilePlaying)
{
    using Kind = SleepInhibitor::Kind;
    // Without a length there is nothing to play, so a rate of 1 alone requests nothing. The proxy
    // has to look again when the load state or the size changes, as the rate won't be announced a
    // second time.
    helper.length = LVZeroTime;
    helper.size = {};
    auto proxy = LVMoviePlaybackControllerMovieProxy::proxyForMovie(movie);
    proxy->preventIdleSleepWhilePlaying();
    playAt(movie, 1);
    EXPECT_EQ(inhibitor.held[Kind::IdleSystemSleep], 0) << "nothing to play yet";

    helper.length = seconds(10);
    post(LVMovieLoadStateDidChangeNotification, movie);
    EXPECT_EQ(inhibitor.held[Kind::IdleSystemSleep], 1);
    EXPECT_EQ(inhibitor.held[Kind::IdleDisplaySleep], 0);
    helper.size = {320, 240};
    post(LVMovieNaturalSizeDidChangeNotification, movie);
    EXPECT_EQ(inhibitor.held[Kind::IdleDisplaySleep], 1);
    // Losing the picture ends the display request alone; the movie still plays, so the system has
    // to stay awake.
    helper.size = {};
    post(LVMovieNaturalSizeDidChangeNotification, movie);
    EXPECT_EQ(inhibitor.held[Kind::IdleDisplaySleep], 0);
    EXPECT_EQ(inhibitor.held[Kind::IdleSystemSleep], 1);
}

TEST_F(PlaybackController, PassesOnAStatusOnlyWhenItChanges)
{
    auto proxy = LVMoviePlaybackControllerMovieProxy::proxyForMovie(movie);
    Notices notices;
    notices.watch(*proxy, "statusString");
    // Three posts give two pairs of notices, because the second "Buffering" equals the text
    // already known.
    for (auto text : {"Buffering", "Buffering", "Done"})
        post(LVMovieStatusStringPostedNotification, movie, {{LVMovieStatusStringNotificationParameter, text}});
    EXPECT_THAT(
        notices.log, ElementsAre("will statusString", "did statusString", "will statusString", "did statusString"));
    EXPECT_EQ(proxy->statusString(), "Done");
}

// The selection

TEST_F(PlaybackController, WithoutAMovieEveryKeyIsTheNoSelectionMarker)
{
    auto selection = std::make_shared<LVMoviePlaybackControllerSelection>();
    for (auto key : {"rate", "currentTime", "remainingTime"})
        EXPECT_TRUE(ZKIsControllerMarker(selection->valueForKey(key))) << key;
    // Without a movie this write is dropped, not kept for later. Had it been applied to the next
    // movie, the remaining time below would be 5 and not 10.
    selection->setCurrentTime(5.0);
    selection->setMovie(movie);
    EXPECT_EQ(selection->valueForKey("rate").doubleValue(), 0);
    EXPECT_EQ(secondsOf(selection->valueForKey("remainingTime")), 10);
}

// The remaining time is derived, so it has to be announced when either of its sources changes: 10
// - 2 = 8 after the move, and again when an edit changes the length.
TEST_F(PlaybackController, TheRemainingTimeFollowsTheTimeAndTheLength)
{
    auto selection = std::make_shared<LVMoviePlaybackControllerSelection>();
    selection->setMovie(movie);
    Notices remaining;
    remaining.watch(*selection, "remainingTime");
    movie->setCurrentTime(seconds(2));
    EXPECT_THAT(remaining.log, ElementsAre("will remainingTime", "did remainingTime"));
    EXPECT_EQ(secondsOf(selection->valueForKey("remainingTime")), 8);

    // An edit that changes the length, which the movie proxy hears of.
    remaining.log.clear();
    helper.length = seconds(30);
    post(LVMovieEditedNotification, movie);
    EXPECT_THAT(remaining.log, ElementsAre("will remainingTime", "did remainingTime"));
}

TEST_F(PlaybackController, RefreshesTheTimeAsOftenAsTheRateAndFrequencyAsk)
{
    auto selection = std::make_shared<LVMoviePlaybackControllerSelection>();
    selection->setMovie(movie);
    selection->setCurrentTimeUpdateFrequency(10);
    // The interval is one over the frequency times the size of the rate. At 10 updates for each
    // second of the movie, rate 1 gives 0.1 s, rate 2 gives 0.05 s, and rate -0.5 gives 0.2 s, the
    // direction being of no account.
    for (auto [rate, interval] : std::vector<std::pair<float, double>> {{1, 0.1}, {2, 0.05}, {-0.5, 0.2}}) {
        playAt(movie, rate);
        // A missing timer reads as 0 here, which fails the comparison where an empty optional
        // would have no value to compare.
        EXPECT_DOUBLE_EQ(selection->currentTimeTimerInterval().value_or(0), interval) << rate;
    }
    playAt(movie, 0);
    // At rest the time doesn't move by itself, so no timer runs.
    EXPECT_EQ(selection->currentTimeTimerInterval(), std::nullopt);

    // An unbounded frequency still leaves the run loop time to breathe.
    playAt(movie, 1);
    selection->setCurrentTimeUpdateFrequency(INFINITY);
    // One over infinity would be an interval of 0 and a timer that is always due, so the interval
    // has a lower bound.
    EXPECT_GE(selection->currentTimeTimerInterval().value_or(0), 0.005);
    selection->setMovie(nullptr);
    EXPECT_EQ(selection->currentTimeTimerInterval(), std::nullopt);
}

TEST_F(PlaybackController, PeriodicUpdatesPostOnePairForEachChange)
{
    auto selection = std::make_shared<LVMoviePlaybackControllerSelection>();
    selection->setMovie(movie);
    Notices live;
    live.watch(*selection, "currentTime");
    movie->setCurrentTime(seconds(2));
    EXPECT_THAT(live.log, ElementsAre("will currentTime", "did currentTime"));

    selection->setCurrentTimeUpdateFrequency(10);
    live.log.clear();
    // The time moves behind the selection's back, with no notification. With periodic updates on,
    // the selection still answers 2, the time it last announced, so that observers never find a
    // value that they weren't told of.
    helper.now = seconds(3);
    EXPECT_EQ(secondsOf(selection->currentTime()), 2);
    // A move made through the movie is announced at once, without waiting for the next periodic
    // update, and with one pair of notices.
    movie->setCurrentTime(seconds(4));
    EXPECT_THAT(live.log, ElementsAre("will currentTime", "did currentTime"));
    EXPECT_EQ(secondsOf(selection->currentTime()), 4);
}

// A move doesn't need to be finer than the display shows. At 10 updates a second the window is 1 /
// 10 = 0.1 s wide and centred on the wanted time, so for 5 s it begins at 4.95.
TEST_F(PlaybackController, MovesWithinAWindowAsWideAsOneRefresh)
{
    auto selection = std::make_shared<LVMoviePlaybackControllerSelection>();
    selection->setMovie(movie);
    selection->setCurrentTimeUpdateFrequency(10);
    selection->setCurrentTime(LVMoviePlaybackControllerTimeValue::valueWithLVTime(seconds(5)));
    ASSERT_TRUE(helper.window);
    EXPECT_NEAR(secondsOfLVTime(helper.window->time), 4.95, 1e-6);
    EXPECT_NEAR(secondsOfLVTime(helper.window->duration), 0.1, 1e-6);

    helper.window.reset();
    // The beginning is reached exactly. A window around 0 would start at -0.05, before the movie
    // does.
    selection->setCurrentTime(0.0);
    EXPECT_FALSE(helper.window);
    EXPECT_EQ(LVTimeCompare(helper.now, LVZeroTime), 0);
    // With a frequency of 0 there is no refresh to take a width from, so the move is exact again.
    selection->setCurrentTimeUpdateFrequency(0);
    selection->setCurrentTime(3.0);
    EXPECT_FALSE(helper.window);
    EXPECT_EQ(secondsOfLVTime(helper.now), 3);
}

// A write by key is taken as part of a drag, which has no explicit end. The selection therefore
// begins a scrub and ends it when the run loop is next in its default mode.
TEST_F(PlaybackController, AWriteThroughTheSelectionScrubsUntilTheRunLoopIsBack)
{
    auto selection = std::make_shared<LVMoviePlaybackControllerSelection>();
    selection->setMovie(movie);
    playAt(movie, 1);
    selection->setValue(3.0, "currentTime");
    EXPECT_EQ(helper.speed, 0);
    // Dragging keeps the loop in the event tracking mode, so a pass in that mode must leave the
    // movie paused. Otherwise it would start up between two movements of the mouse.
    ZKRunLoop::currentRunLoop()->runInMode(ZKEventTrackingRunLoopMode, 0);
    EXPECT_EQ(helper.speed, 0);
    ZKRunLoop::currentRunLoop()->runInMode(ZKDefaultRunLoopMode, 0);
    EXPECT_EQ(helper.speed, 1);

    // The value that a slider sends on its release is no drag.
    sendEventOfType(ZKEventType::LeftMouseUp);
    selection->setValue(4.0, "currentTime");
    EXPECT_EQ(helper.speed, 1);
}

// Changing the movie in mid-scrub must leave neither of them stuck: the old movie gets its rate
// back, and the new one is paused until the scrub ends.
TEST_F(PlaybackController, AScrubAndTheRequestsMoveWithTheMovie)
{
    auto another = openForPlayback();
    auto selection = std::make_shared<LVMoviePlaybackControllerSelection>();
    selection->setMovie(movie);
    playAt(movie, 1);
    playAt(another, 1);
    selection->setValue(3.0, "currentTime");
    selection->setMovie(another);
    EXPECT_EQ(helper.speed, 1);
    EXPECT_EQ(helperOf(another).speed, 0);
    // The new movie stands still for the scrub only and is due to resume, so the sleep request
    // stays in force.
    EXPECT_EQ(inhibitor.held[SleepInhibitor::Kind::IdleSystemSleep], 1);

    // Going, the selection gives back what it holds.
    selection.reset();
    EXPECT_EQ(helperOf(another).speed, 1);
    EXPECT_EQ(inhibitor.held[SleepInhibitor::Kind::IdleSystemSleep], 0);
}

// The controller

TEST_F(PlaybackController, RefreshesAsOftenAsItsSettingsSay)
{
    struct Case {
        bool isPeriodic;
        double interval;
        double resolution;
        bool hasMovie;
        double frequency;
    };
    // An interval of 0.5 s means 2 updates a second. A resolution of 50 over a movie of 10 s means
    // 50 / 10 = 5, which is used in place of the interval's figure, be that 2 or unbounded.
    // Without a movie there is no length to spread the resolution over, so the interval counts. An
    // endless interval, or periodic updates being off, gives 0; with interval and resolution both
    // 0 the frequency has no bound.
    for (const Case& test : {Case {true, 0.5, 0, true, 2}, Case {true, 0.5, 50, true, 5}, Case {true, 0, 50, true, 5},
             Case {true, 0.5, 50, false, 2}, Case {true, INFINITY, 0, true, 0}, Case {false, 0.5, 0, true, 0},
             Case {true, 0, 0, true, INFINITY}}) {
        auto controller = LVMoviePlaybackController::init();
        controller->setMovie(test.hasMovie ? movie : nullptr);
        controller->setUpdateInterval(test.interval);
        controller->setUpdateResolution(test.resolution);
        controller->setPeriodicallyUpdatesTime(test.isPeriodic);
        EXPECT_EQ(controller->selection()->currentTimeUpdateFrequency(), test.frequency)
            << test.interval << " s, " << test.resolution << " across";
    }
}

TEST_F(PlaybackController, ScansFasterInEachDirection)
{
    auto controller = LVMoviePlaybackController::init();
    controller->setMovie(movie);
    // Takes the direction as a member pointer and posts the rate notification by hand, so that the
    // next scan starts from the rate that this one set.
    auto scan = [&](void (LVMoviePlaybackController::*direction)()) {
        (controller.get()->*direction)();
        post(LVMovieRateDidChangeNotification, movie);
        return helper.speed;
    };
    using C = LVMoviePlaybackController;
    EXPECT_EQ(scan(&C::scanForward), 2);
    EXPECT_EQ(scan(&C::scanForward), 4);
    EXPECT_EQ(scan(&C::scanForward), 8);
    // After 8 the steps start over at 2, so the rate can't grow without end.
    EXPECT_EQ(scan(&C::scanForward), 2);
    // Turning round starts at the first step of the new direction: from -4 forward is 2, and from
    // 2 backward is -2. The speed already reached is not carried over.
    playAt(movie, -4);
    EXPECT_EQ(scan(&C::scanForward), 2);
    EXPECT_EQ(scan(&C::scanBackward), -2);
    playAt(movie, 1);
    // With the alternate key down a scan changes the rate by 0.1. Such steps have no exact binary
    // form, hence the comparison with a tolerance.
    sendEventOfType(ZKEventType::KeyDown, ZKAlternateKeyMask);
    EXPECT_FLOAT_EQ(scan(&C::scanForward), 1.1f);
    EXPECT_FLOAT_EQ(scan(&C::scanForward), 1.2f);
}

// The least that validation needs: an action's name. The tag is the same for each item, so it
// can't tell two of them apart.
struct Item final : ZKValidatedUserInterfaceItem {
    explicit Item(std::string action)
        : name(std::move(action))
    {
    }
    std::string action() const override { return name; }
    int tag() const override { return 0; }
    std::string name;
};

TEST_F(PlaybackController, WithoutAMovieItsActionsAreOffAndHarmless)
{
    auto controller = LVMoviePlaybackController::init();
    EXPECT_TRUE(LVTimeIsIndefinite(controller->duration()));
    EXPECT_TRUE(std::isnan(controller->rate()));
    EXPECT_TRUE(std::isnan(controller->volume()));
    EXPECT_FALSE(controller->isPlaying());
    EXPECT_FALSE(controller->isMuted());
    EXPECT_EQ(controller->naturalSize(), DWSize());
    EXPECT_TRUE(LVTimeIsIndefinite(controller->currentTime()));
    // Setting the time without a movie is ignored, whereas setting the rate, at the end of this
    // test, throws.
    controller->setCurrentTime(seconds(1));
    EXPECT_EQ(controller->statusString(), std::nullopt);
    for (auto action : {"stepForward:", "stepBackward:", "gotoEnd:", "gotoBeginning:", "gotoNextChapter:",
             "gotoPreviousChapter:", "scanForward:", "togglePlaying:", "toggleMuted:"})
        EXPECT_FALSE(controller->validateUserInterfaceItem(Item(action))) << action;
    // The actions are off but can still be sent. Each must be recognised, which is what the true
    // result says, and do nothing.
    for (auto action : {"stepForward:", "stepBackward:", "gotoEnd:", "gotoBeginning:", "gotoNextChapter:"})
        EXPECT_TRUE(controller->performAction(action, nullptr));
    // An action that the controller doesn't know is left on; it turns off only what it can judge.
    EXPECT_TRUE(controller->validateUserInterfaceItem(Item("somethingElse:")));
    EXPECT_THROW(controller->setRate(1), ZKException);
}

TEST_F(PlaybackController, StepsAreOffAtTheEndsUnlessTheMoviePlaysThatWay)
{
    auto controller = LVMoviePlaybackController::init();
    controller->setMovie(movie);
    // At 10 s, the end of the movie, there is no step forward but there is one back.
    helper.now = seconds(10);
    EXPECT_FALSE(controller->validateUserInterfaceItem(Item("stepForward:")));
    EXPECT_TRUE(controller->validateUserInterfaceItem(Item("stepBackward:")));
    // A movie playing backward is on its way from the end, so by the time a step arrives there is
    // room ahead of it again.
    playAt(movie, -1);
    EXPECT_TRUE(controller->validateUserInterfaceItem(Item("stepForward:")));
    helper.now = LVZeroTime;
    EXPECT_FALSE(controller->validateUserInterfaceItem(Item("gotoBeginning:")));
}

TEST_F(PlaybackController, KeepsADraggedTimeInsideTheAvailableRanges)
{
    auto controller = LVMoviePlaybackController::init();
    // Without a movie there are no ranges to keep to, and the answer is the indefinite time.
    EXPECT_TRUE(LVTimeIsIndefinite(controller->nearestAvailableTime(seconds(5))));
    // A range is a start and a duration, so these run from 0 to 10 and from 20 to 30. A time in
    // the gap goes to the nearer edge: 16 is 6 from 10 and 4 from 20, so it becomes 20. At 15 both
    // are 5 away and the earlier one is taken. 40 and -3 go to the outer edges, 30 and 0.
    helper.available = {{seconds(0), seconds(10)}, {seconds(20), seconds(10)}};
    controller->setMovie(movie);
    for (auto [dragged, kept] :
        std::vector<std::pair<double, double>> {{15, 10}, {16, 20}, {25, 25}, {40, 30}, {-3, 0}})
        EXPECT_EQ(secondsOfLVTime(controller->nearestAvailableTime(seconds(dragged))), kept) << dragged;
}

TEST_F(PlaybackController, SurvivesItsArchive)
{
    auto controller = LVMoviePlaybackController::init();
    controller->setMovie(movie);
    controller->setUpdateInterval(0.25);
    controller->setUpdateResolution(300);
    controller->setPeriodicallyUpdatesTime(true);
    const Data archive = ZKArchiver::archivedDataWithRootObject(controller);
    const ZKDecoder::Classes classes = {ArchivedClass::of<LVMoviePlaybackController>("LVMoviePlaybackController")};
    auto decoded = ZKUnarchiver::unarchiveObjectWithData(archive, classes).object<LVMoviePlaybackController>();
    ASSERT_TRUE(decoded);
    // The archive carries the settings but not the movie, which has to be set again after
    // decoding.
    EXPECT_EQ(decoded->movie(), nullptr);
    EXPECT_EQ(decoded->updateInterval(), 0.25);
    EXPECT_EQ(decoded->updateResolution(), 300);
    EXPECT_TRUE(decoded->periodicallyUpdatesTime());

    // Damaged: cut short, or with a text where a number belongs.
    auto decode = [&](std::string_view bytes) {
        return ZKUnarchiver::unarchiveObjectWithData(Data::copying(bytes), classes).object<LVMoviePlaybackController>();
    };
    const std::string text(archive.text());
    // Tries each possible cut, from nothing up to one byte short. A controller with some settings
    // read and others missing must never come out.
    for (std::size_t size = 0; size < text.size(); ++size)
        EXPECT_FALSE(decode(std::string_view(text).substr(0, size))) << size;
    const std::string key = "LVMoviePlaybackControllerUpdateIntervalKey";
    // The value follows its key directly, so the end of the key is where to damage it. The check
    // below makes sure of that layout before bytes are replaced.
    const std::size_t number = text.find(key) + key.size();
    ASSERT_EQ(text.at(number), '\x03') << "a real number of eight bytes follows its key";
    std::string worded = text;
    // Nine bytes are the mark and the eight bytes of the number. The replacement is nine long as
    // well, 5 + 4, so the rest of the archive keeps its place and the wrong kind of value is the
    // only damage. The count of 5 is needed because the literal contains zero bytes, at which a
    // plain string would stop.
    worded.replace(number, 9, std::string("\x04\0\0\0\x04", 5) + "soon");
    EXPECT_FALSE(decode(worded));
}

TEST_F(PlaybackController, ChangesChapterOnTheMovieItself)
{
    // With the scripted backends gone, a movie opened from here on is played for real. The
    // fixture's own movie was opened earlier and isn't used in this test.
    ScriptedBackends::installed[0].reset();
    ScriptedBackends::installed[1].reset();
    auto real = LVMovie::movieWithFile(clip({.frameCount = 90, .chapters = {"One", "Two", "Three"}}));
    ASSERT_TRUE(real);
    auto controller = LVMoviePlaybackController::init();
    controller->setMovie(real);
    // 1.5 s lies in the second of three chapters. Next goes to the start of the third at 2 s, and
    // previous to the start of the first at 0, not to the start of the chapter it is in.
    real->setCurrentTime(seconds(1.5));
    controller->gotoNextChapter();
    EXPECT_NEAR(secondsOfLVTime(real->currentTime()), 2, 0.05);
    EXPECT_FALSE(controller->validateUserInterfaceItem(Item("gotoNextChapter:")));
    // The action is off in the last chapter, but calling it anyway must leave the time where it
    // is.
    controller->gotoNextChapter();
    EXPECT_NEAR(secondsOfLVTime(real->currentTime()), 2, 0.05);
    real->setCurrentTime(seconds(1.5));
    controller->gotoPreviousChapter();
    EXPECT_NEAR(secondsOfLVTime(real->currentTime()), 0, 0.05);
    EXPECT_FALSE(controller->validateUserInterfaceItem(Item("gotoPreviousChapter:")));
}

TEST_F(PlaybackController, ABoundSliderFollowsAndDrivesARealMovie)
{
    ScriptedBackends::installed[0].reset();
    ScriptedBackends::installed[1].reset();
    auto real = LVMovie::movieWithFile(clip({.frameCount = 90}));
    ASSERT_TRUE(real);
    auto controller = LVMoviePlaybackController::init();
    controller->setMovie(real);
    controller->setUpdateInterval(0.05);
    controller->setPeriodicallyUpdatesTime(true);
    auto slider = std::make_shared<ZKSlider>(DWRect(0, 0, 200, 20));
    // The clip lasts about three seconds, so the slider's range matches it and its value can be
    // read as seconds.
    slider->setMaxValue(3);
    slider->bind(ZKValueBinding, controller, "currentTime");

    controller->togglePlaying();
    // The loop has to run for the timer to fire and the binding to move the slider. The limit of
    // 10 turns a movie that doesn't start into a failed test instead of a hang.
    EXPECT_TRUE(ZKRunLoop::currentRunLoop()->runUntil([&] { return slider->doubleValue() > 0.3; }, 10));
    EXPECT_TRUE(controller->isPlaying());
    controller->togglePlaying();
    EXPECT_TRUE(ZKRunLoop::currentRunLoop()->runUntil([&] { return !controller->isPlaying(); }, 10));

    // Setting the value changes the slider alone; committing the binding is what writes it to the
    // movie, as a user's drag would.
    slider->setDoubleValue(2);
    slider->commitBinding(ZKValueBinding);
    EXPECT_NEAR(secondsOfLVTime(real->currentTime()), 2, 0.05);
    EXPECT_NEAR(slider->doubleValue(), 2, 0.05);
}

TEST_F(PlaybackController, SwapsRealMoviesInMidPlayAndMidScrub)
{
    ScriptedBackends::installed[0].reset();
    ScriptedBackends::installed[1].reset();
    auto first = LVMovie::movieWithFile(clip({.frameCount = 90}));
    auto second = LVMovie::movieWithFile(clip({.frameCount = 60, .width = 96, .height = 64}));
    ASSERT_TRUE(first && second);
    auto controller = LVMoviePlaybackController::init();
    controller->setUpdateInterval(0.02);
    controller->setPeriodicallyUpdatesTime(true);
    auto slider = std::make_shared<ZKSlider>(DWRect(0, 0, 200, 20));
    slider->bind(ZKValueBinding, controller, "currentTime");
    const auto loop = ZKRunLoop::currentRunLoop();

    for (int round = 0; round < 3; ++round) {
        // Rewound in each round, so that the wait below needs real progress and isn't met by the
        // time left from the round before.
        first->setCurrentTime(LVZeroTime);
        controller->setMovie(first);
        controller->setPlaying(true);
        // The engine tells of its rate on a later pass, and the controller resumes at the rate it was told of.
        EXPECT_TRUE(
            loop->runUntil([&] { return controller->rate() == 1 && secondsOfLVTime(first->currentTime()) > 0.2; }, 10));
        // A drag is under way when the movie changes: the scrub moves with it, and ends with the drag.
        controller->selection()->setValue(1.0, "currentTime");
        EXPECT_EQ(first->rate(), 0);
        controller->setMovie(second);
        // The scrub has left the first movie, which plays on at the rate it had, and now holds the
        // second one at 0.
        EXPECT_EQ(first->rate(), 1);
        EXPECT_EQ(second->rate(), 0);
        // This pass in the default mode ends the scrub, so the second movie can be started without
        // the scrub holding it back.
        loop->runInMode(ZKDefaultRunLoopMode, 0);
        second->setCurrentTime(LVZeroTime);
        controller->setPlaying(true);
        EXPECT_TRUE(loop->runUntil([&] { return secondsOfLVTime(second->currentTime()) > 0.1; }, 10));
        // Both are stopped, since the first has been playing by itself from the moment it was
        // replaced.
        first->stop();
        second->stop();
    }
    // The controller goes in mid-play, with its timer running.
    controller->setPlaying(true);
    controller.reset();
    // At an interval of 0.02 s, a timer that outlived its controller would come due several times
    // in these 0.2 s and show itself. The bound slider is still there too, and has to bear that
    // the controller is gone.
    loop->runInMode(ZKDefaultRunLoopMode, 0.2);
    slider.reset();
}

} // namespace
} // namespace lumavex::test

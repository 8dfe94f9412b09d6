/*
 * Checks how the controller keeps a movie and its bar in step, in both directions. In one, a test
 * writes state into the movie's helper, attaches the movie or posts a notification, and reads the
 * bar. In the other, it sets a value on the bar, sends the matching action and reads what reached
 * the helper. The last test does without the helper and plays a clip in a window with clicks.
 */
#include <lumavex/StdMovieUI/LumavexMovieControllerView.h>
#include <lumavex/StdMovieUI/StdMovieUIChapterPopup.h>
#include <lumavex/StdMovieUI/StdMovieUIController.h>
#include <lumavex/StdMovieUI/StdMovieUIPlayPauseButton.h>
#include <lumavex/StdMovieUI/StdMovieUISlider.h>
#include <lumavex/StdMovieUI/StdMovieUIVolumeButton.h>
#include <lumavex/core/LVTimeRange.h>
#include <lumavex/platform/ui/ZKApplication.h>

#include <tests/StdMovieUI/BarMovie.h>
#include <tests/support/Clips.h>
#include <tests/support/Desktop.h>
#include <tests/support/Wait.h>

namespace lumavex::test {
namespace {

struct Controller : testing::Test, BarOnDesktop {
    /// Sends a bar action as a control would.
    void act(std::string_view action) const { ZKApp().sendAction(action, bar, bar->playOrPauseButton()); }
    // Dereferences the bar's controller unchecked, so the tests here call it once setMovie has
    // run.
    [[nodiscard]] StdMovieUIController& controller() const { return *bar->uiController(); }
};

TEST_F(Controller, ShowsTheMovieAsItIs)
{
    // These writes are not followed by a notification, so what the bar shows below was read by
    // setMovie itself.
    helper.now = LVMakeTime(25, 1);
    helper.speed = -1;
    helper.level = 0.5;
    helper.silenced = true;
    helper.chapterNames = {"A", "B", "C"};
    helper.selected = LVTimeRange {LVMakeTime(5, 1), LVMakeTime(10, 1)};
    bar->setMovie(movie);
    EXPECT_EQ(bar->movieSlider()->maxValue(), 60);
    EXPECT_EQ(bar->playHeadPosition(), 25);
    // Levels run to 255 on the bar and to 1 on the movie: 0.5 * 255 = 127.5.
    EXPECT_EQ(bar->volumeLevel(), 127.5);
    EXPECT_TRUE(bar->volumeMuted());
    // Chapters count from one: 25 s lies in the third, as 15 s lies in the second in the next
    // test.
    EXPECT_EQ(bar->chapterIndex(), 3u);
    // A negative rate counts as playing too, so the timer has to run for -1.
    EXPECT_TRUE(bar->playOrPauseButton()->isPlaying());
    EXPECT_TRUE(controller().isPlayHeadTimerRunning());
    // The second number is a length, not an end: the selection runs from 5 s to 15 s.
    EXPECT_EQ(bar->getSelectionStart(), (StdMovieUISelection {5, 10}));
    EXPECT_EQ(controller().updateFrequency(), 1 / bar->playHeadUpdateInterval());

    // A movie that is stopped and has no chapters leaves nothing of this one.
    const auto [other, otherHelper] = BarMovieBackend::open();
    bar->setMovie(other);
    EXPECT_FALSE(bar->playOrPauseButton()->isPlaying());
    EXPECT_FALSE(controller().isPlayHeadTimerRunning());
    EXPECT_FALSE(bar->chapterPopup());
    bar->setMovie(nullptr);
    EXPECT_FALSE(controller().movie());
}

TEST_F(Controller, FollowsTheMoviesNotifications)
{
    bar->setMovie(movie);
    helper.setRate(-1);
    EXPECT_TRUE(controller().isPlayHeadTimerRunning());
    EXPECT_EQ(bar->playOrPauseButton()->image(), barImage("pause_normal"));
    helper.setRate(0);
    EXPECT_FALSE(controller().isPlayHeadTimerRunning());
    EXPECT_EQ(bar->playOrPauseButton()->image(), barImage("play_normal"));

    helper.now = LVMakeTime(33, 1);
    helper.post(LVMovieTimeDidChangeNotification);
    EXPECT_EQ(bar->playHeadPosition(), 33);
    controller().suspendPlayHeadUpdates(true);
    helper.now = LVMakeTime(34, 1);
    helper.post(LVMovieTimeDidChangeNotification);
    EXPECT_EQ(bar->playHeadPosition(), 33);
    controller().suspendPlayHeadUpdates(false);

    helper.post(LVMovieStatusStringPostedNotification, {{LVMovieStatusStringNotificationParameter, "Buffering"}});
    ASSERT_TRUE(bar->statusMessage());
    EXPECT_EQ(bar->statusMessage()->titleString(), "Buffering");
    // Posted without a string, this takes the status message away again.
    helper.post(LVMovieMessageStringPostedNotification);
    EXPECT_FALSE(bar->statusMessage());

    helper.isEditable = false;
    helper.post(LVMovieEditabilityDidChangeNotification);
    EXPECT_FALSE(bar->isEditable());

    helper.chapterNames = {"A", "B"};
    helper.post(LVMovieChapterListDidChangeNotification);
    helper.now = LVMakeTime(15, 1);
    helper.post(LVMovieChapterDidChangeNotification);
    EXPECT_EQ(bar->chapterIndex(), 2u);
}

TEST_F(Controller, MovesThePlayheadOnceAFrameAtMostAndAtLeastAPixelAtATime)
{
    struct Case {
        float framesPerSecond;
        LVTime length;
        double interval;
    };
    const double pixel = 1 / bar->movieSlider()->frame().width();
    // The interval is the longer of two times: a frame's duration held between 1/60 s and 1/30 s,
    // and the time for one point of the slider. So 24 fps (1/24 s) is cut to 1/30, 120 fps is
    // raised to 1/60, and 50 fps stays. On a slider 200 wide, 7200 s give 36 s a point, while 1 s
    // gives 0.005 s and has no effect. A frame rate of 0 gets 1/60.
    const Case cases[] = {
        {0, LVMakeTime(1, 1), 1.0 / 60},
        {24, LVMakeTime(1, 1), 1.0 / 30},
        {30, LVMakeTime(1, 1), 1.0 / 30},
        {50, LVMakeTime(1, 1), 1.0 / 50},
        {120, LVMakeTime(1, 1), 1.0 / 60},
        // A long movie moves its playhead a pixel at a time.
        {30, LVMakeTime(7200, 1), 7200 * pixel},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(testing::Message() << each.framesPerSecond << " fps, " << each.length.timeValue << " s");
        const auto [other, otherHelper] = BarMovieBackend::open();
        otherHelper->framesPerSecond = each.framesPerSecond;
        otherHelper->length = each.length;
        bar->setMovie(other);
        EXPECT_FALSE(controller().playHeadTimerInterval());
        otherHelper->setRate(1);
        // value_or(0) turns a missing timer into a failed comparison, since no case expects 0.
        EXPECT_NEAR(controller().playHeadTimerInterval().value_or(0), each.interval, 1e-9);
        bar->setMovie(nullptr);
    }
}

TEST_F(Controller, MovesThePlayheadWhilePlaying)
{
    bar->setMovie(movie);
    const auto window = desktop.show(bar);
    helper.setRate(1);
    const auto start = currentHostTime();
    // Nothing posts a time change here, so the bar moves because the controller's timer reads the
    // time. The helper's clock follows the host's in whole milliseconds: 0.3456 s becomes
    // 345/1000.
    EXPECT_TRUE(waitUntil(
        [&] {
            helper.now = LVMakeTime(std::int64_t(secondsFromHostTicks(currentHostTime() - start) * 1000), 1000);
            return bar->playHeadPosition() > 0.3;
        },
        5));
}

TEST_F(Controller, SeeksWithinOneSliderPoint)
{
    bar->setMovie(movie);
    bar->setPlayHeadPosition(0);
    act("_doPlayheadMovement:");
    EXPECT_FALSE(helper.seekRange) << "the start, exactly";

    helper.setRate(1.5);
    bar->setPlayHeadPosition(30);
    helper.calls.clear();
    act("_doPlayheadMovement:");
    ASSERT_TRUE(helper.seekRange);
    const double point = bar->playHeadUpdateInterval();
    // The seek may land within one slider point centred on the target: if a point were 0.3 s, from
    // 29.85 to 30.15.
    EXPECT_NEAR(secondsOfLVTime(helper.seekRange->duration), point, 1e-6);
    EXPECT_NEAR(secondsOfLVTime(helper.seekRange->time), 30 - point / 2, 1e-6);
    // The movie is stopped for the seek and then gets back the rate it had.
    EXPECT_THAT(helper.calls, testing::ElementsAre("rate 0.000000", "seek", "rate 1.500000"));

    // A slider that has no width gives no tolerance to speak of.
    for (const double frequency : {0.0, double(NAN), 1e-300}) {
        // The reciprocals are infinite, not a number and about 1e300 s, none of them usable as a
        // range. The seek must then be exact and also clear the range left by the one before.
        controller().setUpdateFrequency(frequency);
        act("_doPlayheadMovement:");
        EXPECT_FALSE(helper.seekRange) << frequency;
        EXPECT_EQ(LVTimeCompare(helper.now, LVMakeTime(30, 1)), 0) << frequency;
    }
}

TEST_F(Controller, ShowsHowMuchHasLoaded)
{
    bar->setMovie(movie);
    struct Case {
        std::vector<LVTimeRange> loaded;
        LVTime duration;
        double fraction;
    };
    auto seconds = [](double from, double to) {
        return LVTimeRange {
            LVMakeTime(std::int64_t(from * 100), 100), LVMakeTime(std::int64_t((to - from) * 100), 100)};
    };
    // The fraction is the end of the last range over the length, with gaps ignored: 10 s to 20 s
    // is missing in the first case, yet 30 / 60 = 0.5. An end just short of the length counts as
    // fully loaded, although 59.95 / 60 is 0.9992. A zero or indefinite length gives 0.
    const Case cases[] = {
        {{seconds(0, 10), seconds(20, 30)}, LVMakeTime(60, 1), 0.5},
        {{seconds(0, 59.95)}, LVMakeTime(60, 1), 1},
        {{}, LVMakeTime(60, 1), 0},
        {{seconds(0, 10)}, LVZeroTime, 0},
        {{seconds(0, 10)}, LVIndefiniteTime, 0},
        {{seconds(0, 60)}, LVMakeTime(60, 1), 1},
    };
    for (const auto& [loaded, duration, fraction] : cases) {
        helper.loaded = loaded;
        helper.length = duration;
        helper.post(LVMovieLoadedRangesDidChangeNotification);
        EXPECT_DOUBLE_EQ(bar->loadedPercentage(), fraction) << fraction;
    }
}

TEST_F(Controller, TurnsTheBarsActionsIntoMovieCalls)
{
    helper.preferred = 1.5;
    helper.chapterNames = {"A", "B", "C"};
    bar->setMovie(movie);
    act("_doPlayReverse:");
    EXPECT_EQ(helper.speed, -1.5f);
    // Fast means twice the preferred rate in either direction: 2 * 1.5 = 3.
    act("_doFastReverse:");
    EXPECT_EQ(helper.speed, -3.0f);
    act("_doFastForward:");
    EXPECT_EQ(helper.speed, 3.0f);
    act("_doPause:");
    EXPECT_EQ(helper.speed, 0);

    bar->setVolumeLevel(255);
    act("_doVolumeChange:");
    EXPECT_EQ(helper.level, 1);
    act("_doToggleMute:");
    EXPECT_TRUE(helper.silenced);

    act("_doGotoNext:");
    EXPECT_EQ(LVTimeCompare(helper.now, helper.length), 0) << "without a selection, to the end";
    EXPECT_EQ(bar->playHeadPosition(), 60);

    bar->setChapterIndex(1);
    helper.now = LVMakeTime(50, 1);
    act("_doChapter:");
    EXPECT_EQ(LVTimeCompare(helper.now, LVZeroTime), 0);

    // A movie for playback only takes the selection of the bar, and stays restricted.
    movie->setRestrictedToPlaybackAPI(true);
    bar->setSelectionStart(5, 2);
    act("_doSelectionChange:");
    ASSERT_TRUE(helper.selected);
    EXPECT_NEAR(secondsOfLVTime(helper.selected->duration), 2, 1e-6);
    EXPECT_TRUE(movie->restrictedToPlaybackAPI());
}

TEST_F(Controller, GoesToTheStartWithoutAMovie)
{
    const auto controller = StdMovieUIController::initWithMovieUI(bar);
    bar->setPlayHeadPosition(0.5);
    // Without a movie to seek, the playhead itself is set back to 0.
    controller->gotoStart();
    EXPECT_EQ(bar->playHeadPosition(), 0);
    EXPECT_EQ(bar->uiController(), controller);
}

/// A real movie, played through the bar on screen.
TEST(ControllerBar, PlaysARealMovie)
{
    // Declared first and so destroyed last, after the bar and window that use it.
    Desktop desktop;
    const auto movie = LVMovie::movieWithAttributes({{LVMovieFileNameAttribute, clip({.frameCount = 90})},
        {LVMovieOpenForPlaybackAttribute, true}, {LVMovieOpenAsyncOKAttribute, false}});
    ASSERT_TRUE(movie);
    const auto bar = std::make_shared<LumavexMovieControllerView>(DWRect(0, 0, 300, 16));
    bar->setMovie(movie);
    const auto window = desktop.show(bar);
    EXPECT_NEAR(bar->movieSlider()->maxValue(), 3, 0.05);
    desktop.click(*bar->playOrPauseButton());
    ASSERT_TRUE(waitUntil([&] { return bar->playHeadPosition() > 0.5; }, 20));
    EXPECT_TRUE(bar->playOrPauseButton()->isPlaying());
    desktop.click(*bar->playOrPauseButton());
    ASSERT_TRUE(waitUntil([&] { return movie->rate() == 0 && !bar->playOrPauseButton()->isPlaying(); }, 10));

    // Scrubbing to the middle shows the frame there.
    const auto& slider = *bar->movieSlider();
    // The track, not the whole slider, maps to the movie's length, so its middle is 3 / 2 = 1.5 s.
    const DWRect track = slider.sliderCell().trackRect();
    desktop.click(slider, {track.midX(), track.midY()});
    EXPECT_NEAR(secondsOfLVTime(movie->currentTime()), 1.5, 0.1);
    EXPECT_EQ(movie->rate(), 0);
}

} // namespace
} // namespace lumavex::test

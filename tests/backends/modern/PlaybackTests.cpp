/*
 * Plays generated clips on a live movie and checks the frame numbers, notifications and sound that
 * come out. A screen attached to the movie notes which frame was shown and when, and a recorder
 * takes the sound in place of an audio device. Playback goes on beside the test, so most checks
 * wait for a state instead of reading it at once. A notification listener has to be created before
 * the action whose notifications it is to count. Checks that depend on the machine keeping up are
 * run through inSomeTry.
 */
#include <lumavex/platform/base/ZKException.h>
#include <tests/backends/modern/Playback.h>
#include <tests/support/SoundRecorder.h>

namespace lumavex::test {
namespace {

using testing::ElementsAre;

struct Playing : testing::Test {
    /// Plays from one frame until the movie ends, and compares what was shown.
    testing::AssertionResult showsEveryFrame(int first, int last, float rate)
    {
        // Backwards, the start is the middle of the first frame: for 20 that is 41/60 s, half a
        // frame after 40/60 s, so there is still time of frame 20 left to play. Forwards, it is
        // the frame's beginning.
        movie->setCurrentTime(rate > 0 ? frames(first) : LVMakeTime(first * 2 + 1, 60));
        EXPECT_TRUE(screen->comesToShow(first));
        Heard ends(movie, LVMovieDidEndNotification);
        // Taken after the first frame is up and before the rate is set, so that frames from
        // earlier seeks stay out of the list.
        HostTime start = currentHostTime();
        movie->setRate(rate);
        EXPECT_TRUE(ends.comesTo(1) && screen->comesToShow(last));
        auto shown = screen->shown(start);
        return testing::AssertionResult(shown == numbers(first, last)) << testing::PrintToString(shown);
    }

    // The movie has to be declared before the screen, which is made from it and is destroyed
    // first.
    std::shared_ptr<LVMovie> movie = openForPlayback(clip());
    std::shared_ptr<Screen> screen = Screen::showing(*movie);
};

TEST_F(Playing, ShowsEveryFrameInBothDirections)
{
    Heard rates(movie, LVMovieRateDidChangeNotification);
    EXPECT_TRUE(inSomeTry([&] { return showsEveryFrame(40, 59, 1); }));
    ASSERT_TRUE(rates.comesTo(2));
    // The first try gives both values: 1 when playing starts and 0 when the movie stops at its
    // end.
    EXPECT_EQ(rates[0][LVMovieRateDidChangeNotificationParameter], Value(1));
    EXPECT_EQ(rates[1][LVMovieRateDidChangeNotificationParameter], Value(0));
    EXPECT_TRUE(inSomeTry([&] { return showsEveryFrame(20, 0, -1); }));
}

TEST_F(Playing, StepsAndSeeksExactly)
{
    Heard jumps(movie, LVMovieTimeDidChangeNotification);
    movie->setCurrentTime(frames(13));
    for (int number : {14, 15, 16, 15, 14, 13}) {
        // Neighbouring numbers differ by one, so comparing the current frame with the wanted one
        // picks the direction: 13 < 14 steps forward, 16 < 15 is false and steps back.
        secondsOf(movie->currentTime()) * 30 < number ? movie->stepForward() : movie->stepBackward();
        ASSERT_TRUE(screen->comesToShow(number));
    }
    movie->step(20);
    EXPECT_TRUE(screen->comesToShow(33));
    // One seek, six single steps and the step by 20 make eight time changes.
    EXPECT_TRUE(jumps.comesTo(8));
    EXPECT_DOUBLE_EQ(secondsOf(movie->keyframeStartTime(frames(33))), 1);
    // With a range, the seek may end on another frame than the one asked for: 45 instead of 44,
    // still within 40 to 50.
    movie->mediaHelper()->setCurrentTime(frames(44), LVMakeTimeRange(frames(40), frames(10)));
    EXPECT_TRUE(screen->comesToShow(45));
}

TEST_F(Playing, APauseLeavesTheFrameOfItsTimeOnScreen)
{
    for (float rate : {1.0f, 2.0f, -1.0f}) {
        movie->setCurrentTime(frames(30));
        movie->setRate(rate);
        // More than three frames away from frame 30, in either direction.
        ASSERT_TRUE(waitUntil([&] { return std::abs(secondsOf(movie->currentTime()) - 1) > 0.11; }));
        movie->stop();
        // The time may have reached the end of the movie, which would count as frame 60, while the
        // last picture is 59.
        EXPECT_TRUE(screen->comesToShow(std::min(int(secondsOf(movie->currentTime()) * 30), 59)));
    }
}

TEST_F(Playing, KeepsToItsRange)
{
    const LVTimeRange range = LVMakeTimeRange(frames(10), frames(6));
    movie->setPlaybackRange(range);
    EXPECT_TRUE(screen->comesToShow(10));
    // A range wholly behind the end of the movie is ignored and the old one stays.
    movie->setPlaybackRange(LVMakeTimeRange(frames(100), frames(10)));
    EXPECT_TRUE(LVEqualTimeRanges(movie->playbackRange(), range));
    movie->step(-3);
    EXPECT_EQ(LVTimeCompare(movie->currentTime(), frames(10)), 0);
    // The range ends where frame 16 begins, so steps are held between times 10 and 16 although 15
    // is its last frame.
    movie->step(30);
    EXPECT_EQ(LVTimeCompare(movie->currentTime(), frames(16)), 0);

    // From the end, playing starts over.
    Heard ends(movie, LVMovieDidEndNotification);
    Heard jumps(movie, LVMovieTimeDidChangeNotification);
    movie->play();
    ASSERT_TRUE(ends.comesTo(1) && jumps.comesTo(2));
    EXPECT_EQ(LVTimeCompare(movie->currentTime(), frames(16)), 0);
    EXPECT_EQ(movie->rate(), 0);

    // A range that begins inside the movie but is too long is cut to the duration.
    movie->setPlaybackRange(LVMakeTimeRange(LVZeroTime, frames(1000)));
    EXPECT_TRUE(LVEqualTimeRanges(movie->playbackRange(), LVMakeTimeRange(LVZeroTime, movie->duration())));
}

TEST_F(Playing, LoopsInEitherMode)
{
    movie->setPlaybackRange(LVMakeTimeRange(frames(10), frames(6)));
    Heard ends(movie, LVMovieDidEndNotification);
    Heard rates(movie, LVMovieRateDidChangeNotification);
    movie->setAttribute(true, LVMovieLoopsAttribute);
    movie->setRate(2);
    ASSERT_TRUE(ends.comesTo(3));
    // Looping forwards doesn't touch the rate, so three ends leave just the notification from
    // setRate.
    EXPECT_EQ(rates.size(), 1u);

    movie->setAttribute(true, LVMovieLoopsBackAndForthAttribute);
    // The two loop modes exclude each other: setting one clears the other.
    EXPECT_FALSE(movie->attributeForKey(LVMovieLoopsAttribute).boolValue());
    ASSERT_TRUE(rates.comesTo(3));
    EXPECT_EQ(rates[1][LVMovieRateDidChangeNotificationParameter], Value(-2));
    EXPECT_EQ(rates[2][LVMovieRateDidChangeNotificationParameter], Value(2));

    // With no mode left, the movie stops at the next end it reaches.
    movie->setAttribute(false, LVMovieLoopsBackAndForthAttribute);
    EXPECT_TRUE(waitUntil([&] { return movie->rate() == 0; }));
}

TEST_F(Playing, NeedsToBeActive)
{
    movie->play();
    movie->setAttribute(false, LVMovieIsActiveAttribute);
    EXPECT_EQ(movie->loadState(), LVMovieLoadStatePlayable);
    movie->play();
    EXPECT_EQ(movie->rate(), 0);

    movie->setAttribute(true, LVMovieIsActiveAttribute);
    movie->autoplay(0.5);
    EXPECT_TRUE(waitUntil([&] { return movie->rate() == 0.5; }));
}

TEST_F(Playing, MutingKeepsTheVolume)
{
    Heard mutings(movie, LVMovieMutedDidChangeNotification);
    movie->setVolume(0.75);
    movie->setMuted(true);
    // Repeating the same state sends no notification, hence two in total.
    movie->setMuted(true);
    EXPECT_EQ(movie->volume(), 0.75);
    movie->setVolume(0.5);
    movie->setMuted(false);
    EXPECT_EQ(movie->volume(), 0.5);
    EXPECT_EQ(mutings.size(), 2u);
}

TEST(Sound, IsTheChosenTracksAndInStepWithThePicture)
{
    SoundRecorder recorder;
    auto movie = openForPlayback(clip({.frameCount = 90, .languages = {"eng", "fra"}}));
    auto screen = Screen::showing(*movie);
    auto& helper = *movie->mediaHelper();
    std::shared_ptr<ZKError> error;
    EXPECT_FALSE(helper.setAudioDevice("no such device", &error));
    EXPECT_TRUE(error);
    ASSERT_TRUE(helper.setAudioDevice(recorder.device(), nullptr));

    // The sound has a mark where frame 60 begins.
    auto soundAroundTheMark = [&](float rate) {
        movie->setCurrentTime(frames(42));
        movie->setRate(rate);
        // Waits a quarter of a second of real time past the mark at 2 s, whatever the rate, so
        // that the 0.2 s after it have been recorded before the movie stops.
        EXPECT_TRUE(waitUntil([&] { return secondsOf(movie->currentTime()) > 2 + 0.25 * rate; }));
        HostTime mark = screen->timeOf(60).value_or(currentHostTime());
        movie->stop();
        return recorder.heardBetween(mark - hostTicksFromSeconds(0.2), mark + hostTicksFromSeconds(0.2));
    };
    // A sanitized build on a busy machine keeps the sound in step only to a few of its buffers.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    constexpr double mostLag = 0.15;
#else
    constexpr double mostLag = 0.04;
#endif
    auto isHeard = [&](float rate, double pitch) {
        return inSomeTry([&] {
            auto heard = soundAroundTheMark(rate);
            // The window starts 0.2 s before the picture of frame 60, so a mark in step lies at
            // 0.2. Without a mark the lag is set to 1, which is over either limit.
            double lag = marksIn(heard).empty() ? 1 : marksIn(heard)[0] - 0.2;
            return testing::AssertionResult(std::abs(lag) < mostLag && std::abs(pitchOf(heard) - pitch) < 5)
                << lag << " s late at " << pitchOf(heard) << " Hz";
        });
    };
    EXPECT_TRUE(isHeard(1, tonePitch));
    movie->selectAlternateGroupTrack(movie->tracksOfMediaType(LVMediaTypeSound).at(1));
    // The second track's tone stays at twice tonePitch at rate 1.5; a pitch that followed the rate
    // would be three times as high.
    EXPECT_TRUE(isHeard(1.5, 2 * tonePitch));
    movie->setMuted(true);
    EXPECT_THAT(soundAroundTheMark(1), testing::Each(0));
}

TEST_F(Playing, MapsChannelsByALayout)
{
    auto& helper = *movie->mediaHelper();
    auto labels = [&] {
        std::vector<std::uint32_t> found;
        for (auto layout = helper.audioChannelLayout(); const auto& channel : layout->mChannelDescriptions)
            found.push_back(channel.mChannelLabel);
        return found;
    };
    EXPECT_THAT(labels(), ElementsAre(1, 2));
    EXPECT_TRUE(helper.setAudioChannelLayout({.mChannelDescriptions = {{2}, {42}}}, nullptr));
    EXPECT_THAT(labels(), ElementsAre(0xFFFFFFFF, 42));
    // One description for two channels throws, where an unknown device just returned false.
    EXPECT_THROW(helper.setAudioChannelLayout({.mChannelDescriptions = {{42}}}, nullptr), ZKException);
}

} // namespace

} // namespace lumavex::test

/*
 * Drives the bar on an X server with pointer and keys sent by xdotool, then waits until the movie
 * and the bar show the effect. The fixture connects a window server to a display of its own and
 * puts a bar with a three-chapter clip at a fixed place, so that clicks can be computed. Both
 * tests wait for the window to have the keyboard focus before they send input.
 */
#include <lumavex/StdMovieUI/LumavexMovieControllerView.h>
#include <lumavex/StdMovieUI/StdMovieUIChapterPopup.h>
#include <lumavex/StdMovieUI/StdMovieUIFastButton.h>
#include <lumavex/StdMovieUI/StdMovieUIPlayPauseButton.h>
#include <lumavex/StdMovieUI/StdMovieUISlider.h>
#include <lumavex/StdMovieUI/StdMovieUIVolumeButton.h>
#include <lumavex/StdMovieUI/StdMovieUIVolumeSliderPopupView.h>
#include <lumavex/movie/LVMovie.h>
#include <lumavex/platform/base/ZKRunLoop.h>
#include <lumavex/platform/graphics/ImageFile.h>
#include <lumavex/platform/ui/ZKApplication.h>
#include <lumavex/platform/ui/ZKWindow.h>
#include <lumavex/platform/window/WindowServer.h>
#include <lumavex/platform/window/x11/X11WindowServer.h>

#include <tests/support/Clips.h>
#include <tests/support/Wait.h>
#include <tests/support/XDisplay.h>

#include <fstream>
#include <gmock/gmock.h>

namespace lumavex::test {
namespace {

/// A bar 300 points wide at the top of a window on a private X server, driven by xdotool as a user would.
struct X11Bar : testing::Test {
    // ASSERT macros can't be used in a constructor, so the tests check the movie first.
    X11Bar()
    {
        bar->setMovie(movie);
        window->setContentView(bar);
        window->makeKeyAndOrderFront();
    }

    /// Clicks a point of the bar, in X's pixels from the bar's top left corner.
    void click(int x, int y = 8) const
    {
        display.xdotool("mousemove " + std::to_string(left + x) + " " + std::to_string(top + y) + " click 1");
    }

    static constexpr int left = 100;
    // Window frames count from the bottom and X from the top. The bar's top edge is 400 + 16 up,
    // which on a display 800 high would be y = 384.
    static constexpr int top = XDisplay::height - 400 - 16;

    // Order matters: the display must run before the connection is made, and the window needs the
    // installed server. Destruction goes the other way round.
    XDisplay display;
    Subscription installation = WindowServer::install(connectToXServer(display.name().c_str()));
    const std::shared_ptr<LVMovie> movie = LVMovie::movieWithAttributes(
        {{LVMovieFileNameAttribute, clip({.frameCount = 90, .chapters = {"One", "Two", "Three"}})},
            {LVMovieOpenForPlaybackAttribute, true}, {LVMovieOpenAsyncOKAttribute, false}});
    const std::shared_ptr<LumavexMovieControllerView> bar
        = std::make_shared<LumavexMovieControllerView>(DWRect(0, 0, 300, 16));
    const std::shared_ptr<ZKWindow> window = std::make_shared<ZKWindow>(DWRect(left, 400, 300, 16));
};

TEST_F(X11Bar, PlaysPausesAndSetsTheVolume)
{
    ASSERT_TRUE(movie);
    // Keys go to the focused window, so the space below needs this wait. xdotool ends the number
    // with a newline.
    ASSERT_TRUE(waitUntil(
        [&] { return display.xdotool("getwindowfocus -f") == std::to_string(window->windowNumber()) + "\n"; }));
    const int play = int(bar->playOrPauseButton()->frame().midX());
    click(play);
    ASSERT_TRUE(waitUntil([&] { return bar->playHeadPosition() > 0.5; }, 20));
    EXPECT_TRUE(bar->playOrPauseButton()->isPlaying());
    // Saves a picture of the bar if the variable names a folder, which must exist.
    if (const char* folder = std::getenv("LUMAVEX_SNAPSHOTS")) {
        const auto shot = display.screenshot(DWRect(left, top, 300, 16));
        std::ofstream(std::string(folder) + "/x11.png") << encodeImageFile(*shot, ImageFileType::PNG).text();
    }
    display.xdotool("key space");
    ASSERT_TRUE(waitUntil([&] { return movie->rate() == 0 && !bar->playOrPauseButton()->isPlaying(); }, 10));

    // A quick click opens the slider and leaves it open; a click near its bottom turns the sound down and closes it.
    // The slider takes the events while it is open, so the second click comes from a timer.
    std::shared_ptr<ZKWindow> popup;
    const auto second = ZKTimer::timerWithTimeInterval(0.05, true, [&] {
        const auto& slider = bar->volumeButton()->volumeSlider();
        if (popup || !slider || !slider->popupWindow() || !slider->popupWindow()->isVisible())
            return;
        // Doubles as the guard that sends the click once, and keeps the window for the checks
        // after it closes.
        popup = slider->popupWindow();
        const DWRect frame = popup->frame();
        // Turns the popup's bottom edge into X's y and goes 8 pixels above it: minY 300 on a
        // display 800 high gives 492.
        display.xdotool("sleep 0.3 mousemove " + std::to_string(int(frame.midX())) + " "
            + std::to_string(XDisplay::height - int(frame.minY()) - 8) + " click 1");
    });
    // The common modes let the timer fire while the popup tracks the mouse.
    ZKRunLoop::currentRunLoop()->add(second, ZKRunLoopCommonModes);
    click(10);
    ASSERT_TRUE(waitUntil([&] { return popup != nullptr; }, 10));
    second->invalidate();
    EXPECT_EQ(popup->frame().maxX(), left);
    ASSERT_TRUE(waitUntil([&] { return movie->volume() < 0.2f; }, 10));
    EXPECT_GT(movie->volume(), 0.f);
    EXPECT_TRUE(waitUntil([&] { return !popup->isVisible(); }, 10));
    EXPECT_EQ(bar->volumeButton()->currentImageIndex(), 0u);
}

TEST_F(X11Bar, StepsScrubsAndPicksAChapter)
{
    ASSERT_TRUE(movie);
    ASSERT_TRUE(waitUntil(
        [&] { return display.xdotool("getwindowfocus -f") == std::to_string(window->windowNumber()) + "\n"; }));
    // Gives -1 for a time that can't be converted, which satisfies none of the waits.
    auto seconds = [&] {
        double time = -1;
        return LVGetTimeInterval(&time, movie->currentTime()) ? time : -1;
    };
    click(int(bar->forwardButton()->frame().midX()));
    ASSERT_TRUE(waitUntil([&] { return seconds() > 0; }, 10));
    EXPECT_NEAR(seconds(), 1.0 / 30, 1e-3) << "one frame";

    click(int(bar->movieSlider()->frame().midX()));
    // Waits for more than 1, because the step has already left the time at 1/30 s.
    ASSERT_TRUE(waitUntil([&] { return seconds() > 1; }, 10));
    EXPECT_NEAR(seconds(), 1.5, 0.1);
    ASSERT_TRUE(waitUntil([&] { return bar->chapterIndex() == 2; }, 10)) << "the middle one of three";

    // The menu takes the events while it is open, so the keys that choose the last chapter come from a timer.
    const auto choose = ZKTimer::timerWithTimeInterval(0.05, true, [&, typed = false]() mutable {
        // A second window means the menu is open; typed makes sure the keys are sent once.
        if (!typed && ZKApp().windows().size() > 1) {
            typed = true;
            display.xdotool("key Down Down Down Return");
        }
    });
    ZKRunLoop::currentRunLoop()->add(choose, ZKRunLoopCommonModes);
    click(int(bar->chapterPopup()->frame().midX()));
    ASSERT_TRUE(waitUntil([&] { return bar->chapterIndex() == 3; }, 10));
    choose->invalidate();
    EXPECT_EQ(bar->chapterPopup()->titleString(), "Three");
    // The third chapter starts 2 s into the 3 s clip.
    EXPECT_NEAR(seconds(), 2, 0.05);
}

} // namespace
} // namespace lumavex::test

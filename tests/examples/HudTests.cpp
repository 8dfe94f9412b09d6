#include <tests/support/BarCode.h>
#include <tests/support/Clips.h>
#include <tests/support/Process.h>
#include <tests/support/TemporaryDirectory.h>
#include <tests/support/Wait.h>
#include <tests/support/XDisplay.h>

#include <filesystem>
#include <gmock/gmock.h>

namespace lumavex::test {
namespace {

std::string kit() { return builtFile("bin/lumavex-hud"); }

// Where the example puts things, in points from the top left of its window, which is 640 by 440.
constexpr DWPoint beginningButton {70, 295};
constexpr DWPoint playButton {102, 295};
constexpr DWPoint sliderStart {222, 293};
constexpr DWPoint sliderMiddle {331, 293};
constexpr DWPoint speedPopUp {96, 325};
constexpr double timelineMiddle = 400;

/// The example, driven from outside on a display of its own.
struct HudExample : testing::Test {
    void SetUp() override
    {
        window = display.visibleWindowNamed(std::filesystem::path(movie).filename().string());
        ASSERT_FALSE(window.empty()) << "the example's window didn't show";
        const std::string geometry = display.xdotool("getwindowgeometry --shell " + window);
        auto value = [&](std::string_view name) {
            const auto at = geometry.find(std::string(name) + "=");
            return std::stoi(geometry.substr(at + name.size() + 1));
        };
        origin = {double(value("X")), double(value("Y"))};
        // The movie plays as the window opens. The tests pause it while it is well inside, and start from its first
        // frame.
        ASSERT_TRUE(waitUntil([&] { return shownFrame() >= 10 && shownFrame() <= 60; })) << shownFrame();
        display.xdotool("mousemove " + at(playButton) + " click 1 mousemove " + at(beginningButton) + " click 1");
    }

    std::string at(DWPoint point) const
    {
        return std::to_string(int(origin.x + point.x)) + " " + std::to_string(int(origin.y + point.y));
    }
    void drag(DWPoint from, std::initializer_list<DWPoint> path) const
    {
        std::string words = "mousemove " + at(from) + " mousedown 1";
        for (DWPoint point : path)
            words += " sleep 0.05 mousemove " + at(point);
        display.xdotool(words + " sleep 0.05 mouseup 1 sleep 0.2");
    }
    /// The frame that the stage shows where the picture should be, read above the panel, which covers the
    /// picture's last quarter. At first the picture is 160 by 96 made 600 by 360 in the middle of the stage.
    int shownFrame(const DWRect& picture = {20, 0, 600, 360}) const
    {
        const auto shot = display.screenshot(
            {origin.x + picture.minX(), origin.y + picture.minY(), picture.width(), picture.height() * 0.75});
        if (!shot)
            return -1;
        const auto& image = shot->native();
        const auto& layout = image.layout();
        const Picture pixels
            = pictureOfPixels(image.data().bytes().data(), layout.width, layout.height, layout.bytesPerRow, "BGRA");
        return readBarCode([&](double x, double y) { return pixels(x, y / 0.75); });
    }
    bool isGold(DWPoint point) const
    {
        const auto shot = display.screenshot({origin.x + point.x, origin.y + point.y, 1, 1});
        const DWColor color = shot ? shot->colorAt(0, 0) : DWColor {};
        return color.red > 0.85 && color.green > 0.6 && color.blue < 0.6;
    }

    XDisplay display;
    const std::string movie = clip({.frameCount = 90, .keyFrameInterval = 5});
    Process program {{kit(), movie}, display.environment()};
    std::string window;
    DWPoint origin;
};

TEST_F(HudExample, TheSliderScrubsAndTheButtonsAndPopUpAct)
{
    ASSERT_TRUE(waitUntil([&] { return shownFrame() == 0; }));

    drag(sliderStart, {{260, 293}, sliderMiddle});
    EXPECT_TRUE(waitUntil([&] { return std::abs(shownFrame() - 45) <= 3; })) << shownFrame();

    display.xdotool("mousemove " + at(playButton) + " click 1");
    EXPECT_TRUE(waitUntil([&] { return shownFrame() > 55; })) << shownFrame();
    display.xdotool("mousemove " + at(playButton) + " click 1 sleep 0.3");
    const int paused = shownFrame();
    EXPECT_GT(paused, 55);
    EXPECT_TRUE(waitUntil([&] { return shownFrame() == paused; }));

    // Back to the start, then "Double speed" from the pop-up plays it.
    drag(sliderMiddle, {{260, 293}, {150, 293}});
    ASSERT_TRUE(waitUntil([&] { return shownFrame() == 0; }));
    const auto before = display.screenshot({origin.x + speedPopUp.x - 40, origin.y + speedPopUp.y - 8, 80, 16});
    display.xdotool(
        "mousemove " + at(speedPopUp) + " mousedown 1 sleep 0.3 mousemove " + at({96, 347}) + " sleep 0.2 mouseup 1");
    // The choice starts the movie, which plays on to its end. How fast it goes on a loaded machine isn't judged here.
    EXPECT_TRUE(waitUntil([&] { return shownFrame() >= 60; })) << shownFrame();
    const auto after = display.screenshot({origin.x + speedPopUp.x - 40, origin.y + speedPopUp.y - 8, 80, 16});
    ASSERT_TRUE(before && after);
    EXPECT_NE(before->data().text(), after->data().text()) << "The pop-up shows the same choice.";
}

TEST_F(HudExample, TrimHandlesSnapToDetents)
{
    ASSERT_TRUE(waitUntil([&] { return shownFrame() == 0; }));
    // The timeline's detents are at tenths of the movie, 60 points apart: 0 s at 12 points into it, 0.3 s at 72. The
    // start's handle is grabbed on the detent at 0 s, which it leaves only after 10 points; moved 65 points, it sticks
    // at 0.3 s, 80 points into the window, with the 11 points of its handle to the left.
    drag({14, timelineMiddle}, {{50, timelineMiddle}, {79, timelineMiddle}});
    EXPECT_TRUE(waitUntil([&] { return isGold({71, timelineMiddle}) && !isGold({81, timelineMiddle}); }));
}

TEST_F(HudExample, ThePanelNarrowsWithTheWindowAndKeepsEachControl)
{
    ASSERT_TRUE(waitUntil([&] { return shownFrame() == 0; }));
    // 420 points wide, the stage shows the picture 420 by 252 in its middle, and the panel narrows to 404 points
    // from 8 points in, its time slider shorter by 156: the buttons on the left move 32 points left, and the mute
    // button and volume on the right 188 points.
    display.xdotool("windowsize " + window + " 420 440");
    const DWRect picture {0, 54, 420, 252};
    constexpr DWPoint endButton {102, 295};
    constexpr DWPoint muteButton {337, 295};
    display.xdotool("sleep 0.3 mousemove " + at(endButton) + " click 1");
    EXPECT_TRUE(waitUntil([&] { return shownFrame(picture) >= 85; })) << shownFrame(picture);
    display.xdotool("mousemove " + at(beginningButton - DWPoint {32, 0}) + " click 1");
    EXPECT_TRUE(waitUntil([&] { return shownFrame(picture) == 0; })) << shownFrame(picture);

    const DWRect mute {origin.x + muteButton.x - 11, origin.y + muteButton.y - 11, 22, 22};
    const auto before = display.screenshot(mute);
    display.xdotool("mousemove " + at(muteButton) + " click 1 sleep 0.3");
    const auto after = display.screenshot(mute);
    ASSERT_TRUE(before && after);
    EXPECT_NE(before->data().text(), after->data().text()) << "The mute button shows the same glyph.";
}

TEST_F(HudExample, ThePictureAndTheTimelineFollowTheWindowsSize)
{
    ASSERT_TRUE(waitUntil([&] { return shownFrame() == 0; }));
    // As wide as the screen: the stage becomes 800 by 480, which the picture fills from side to side, and the
    // timeline below it runs from 8 to 792 points.
    display.xdotool("windowmove " + window + " 0 0 windowsize " + window + " 800 560");
    origin = {0, 0};
    EXPECT_TRUE(waitUntil([&] { return shownFrame({0, 0, 800, 480}) == 0; })) << shownFrame({0, 0, 800, 480});

    // The thumbnails share the longer row: each shows its frame's colour patches, the yellow one last, and the
    // eighth ends at the trim handle on the right, which starts at 779 points.
    constexpr double patchRow = 542;
    auto yellowPatches = [&] {
        std::vector<std::pair<int, int>> runs;
        const auto shot = display.screenshot({0, patchRow, 800, 1});
        for (int x = 0; shot && x < 800; ++x) {
            const DWColor pixel = shot->colorAt(x, 0);
            const Color color {int(pixel.red * 255), int(pixel.green * 255), int(pixel.blue * 255)};
            if (color.distanceTo(patchColors[3]) > 15)
                continue;
            if (runs.empty() || runs.back().second != x)
                runs.emplace_back(x, x);
            runs.back().second = x + 1;
        }
        return runs;
    };
    EXPECT_TRUE(waitUntil([&] {
        const auto runs = yellowPatches();
        return runs.size() == 8 && runs.back().second >= 770 && runs.back().second <= 779;
    })) << testing::PrintToString(yellowPatches());
}

} // namespace
} // namespace lumavex::test

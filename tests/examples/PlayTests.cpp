#include <lumavex/platform/base/Files.h>
#include <lumavex/platform/base/Text.h>
#include <lumavex/platform/container/Box.h>
#include <tests/render/Screenshots.h>
#include <tests/support/Clips.h>
#include <tests/support/Process.h>
#include <tests/support/TemporaryDirectory.h>
#include <tests/support/Wait.h>
#include <tests/support/XDisplay.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>

namespace lumavex::test {
namespace {

std::string player() { return builtFile("bin/lumavex-play"); }

TEST(Play, ShowsTheMovieInAWindowOfItsNameAndSize)
{
    // A display of the test's own, where no other window can cover the picture.
    Process server({"Xvfb", "-displayfd", "1", "-screen", "0", "640x480x24", "-nolisten", "tcp", "-noreset"});
    ASSERT_TRUE(waitUntil([&] { return server.outputSoFar().ends_with('\n'); }));
    const std::string display = ":" + std::to_string(std::stoi(server.outputSoFar()));

    // A movie too large for the screen shows at the size that fits it above the bar: here exactly half. Where
    // a window manager's panels take some of the screen, the window fits in what they leave, here with the
    // bar over the picture's foot.
    const struct {
        int width, height, shownWidth, shownHeight, barHeight;
        std::string workArea;
    } cases[] = {{160, 96, 160, 96, 16, ""}, {1280, 720, 640, 360, 16, ""}, {1280, 720, 640, 360, 0, "0,40,640,370"}};
    for (const auto& movie : cases) {
        const std::string shown = std::to_string(movie.shownWidth) + ":" + std::to_string(movie.shownHeight);
        SCOPED_TRACE(shown + " " + movie.workArea);
        if (!movie.workArea.empty()) {
            const auto setting
                = run({"xprop", "-root", "-f", "_NET_WORKAREA", "32c", "-set", "_NET_WORKAREA", movie.workArea},
                    {"DISPLAY=" + display});
            ASSERT_EQ(setting.status, 0);
        }
        const std::string path = clip({.frameCount = 20, .width = movie.width, .height = movie.height});
        Process play({player(), path}, {"DISPLAY=" + display});
        const ProcessResult found = run({"timeout", "60", "xdotool", "search", "--sync", "--onlyvisible", "--name",
                                            std::filesystem::path(path).filename()},
            {"DISPLAY=" + display});
        ASSERT_EQ(found.status, 0);

        TemporaryDirectory directory;
        const std::string shot = directory.file("shot.png");
        // The picture fills the window above the bar.
        const std::string picture = directory.file("picture.png");
        EXPECT_TRUE(waitUntil([&] {
            return run({"ffmpeg", "-y", "-f", "x11grab", "-draw_mouse", "0", "-window_id",
                           std::to_string(std::stol(found.output)), "-i", display, "-frames:v", "1", shot})
                       .status
                == 0
                && run({"ffmpeg", "-y", "-v", "error", "-i", shot, "-vf", "crop=" + shown + ":0:0", picture}).status
                == 0
                && decodedBarCodes(picture) == std::vector {19};
        }));
        EXPECT_THAT(probe(shot, "stream=width,height"),
            testing::ElementsAre(
                std::to_string(movie.shownWidth) + "," + std::to_string(movie.shownHeight + movie.barHeight)));
        play.stop(SIGTERM);
    }
    server.stop(SIGTERM);
}

/// The player on a display of the test's own, driven as a user would drive it, with the keyboard and the mouse.
class PlayerOnScreen {
public:
    static constexpr int width = 320;
    static constexpr int height = 192;
    static constexpr int frameCount = 90;

    explicit PlayerOnScreen(const std::vector<std::string>& options, const std::string& path)
        : _player(commandFor(options, path), _display.environment())
        , _name(std::filesystem::path(path).filename().string())
    {
        _window = _display.visibleWindowNamed(_name);
        if (_window.empty())
            return;
        std::istringstream geometry(_display.xdotool("getwindowgeometry --shell " + _window));
        for (std::string line; std::getline(geometry, line);) {
            if (line.starts_with("X="))
                _origin.x = std::stod(line.substr(2));
            if (line.starts_with("Y="))
                _origin.y = std::stod(line.substr(2));
        }
        _display.xdotool("windowfocus --sync " + _window);
    }

    [[nodiscard]] testing::AssertionResult isShowing() const
    {
        if (!_window.empty())
            return testing::AssertionSuccess();
        return testing::AssertionFailure()
            << "no window named " << _name << " showed; the player said: " << _player.errorsSoFar();
    }
    [[nodiscard]] const Process& process() const { return _player; }
    [[nodiscard]] const XDisplay& display() const { return _display; }
    /// The window's top left on the screen, as "x,y".
    [[nodiscard]] std::string originText() const
    {
        return std::to_string(int(_origin.x)) + "," + std::to_string(int(_origin.y));
    }
    void key(const std::string& keys) const { _display.xdotool("key --clearmodifiers " + keys); }
    /// Buttons 4 and 5 are the wheel's notches up and down.
    void scroll(const std::string& buttons) const
    {
        for (const auto& button : split(buttons, ' '))
            _display.xdotool("click " + std::string(button));
    }
    /// Points from the window's top left.
    void moveTo(double x, double y) const
    {
        _display.xdotool("mousemove " + std::to_string(int(_origin.x + x)) + " " + std::to_string(int(_origin.y + y)));
    }
    void click(double x, double y) const
    {
        moveTo(x, y);
        _display.xdotool("click 1");
    }
    /// With Shift held, from one place on the bar's track to another.
    void shiftDrag(double fromX, double toX) const
    {
        moveTo(fromX, barY);
        _display.xdotool("keydown shift mousedown 1");
        for (double x = fromX; x <= toX; x += 4)
            moveTo(x, barY);
        moveTo(toX, barY);
        _display.xdotool("mouseup 1 keyup shift");
    }
    /// Where the bar's track shows the start of a frame, of a movie of that many.
    [[nodiscard]] static double trackX(int frame, int count = frameCount)
    {
        constexpr double start = 38;
        constexpr double length = width - 32 - 6 - start;
        return start + length * frame / count;
    }
    static constexpr double barY = height + 8;

    /// In points from the window's top left.
    [[nodiscard]] testing::AssertionResult shows(int number, const DWRect& place = {0, 0, width, height}) const
    {
        return comesToShow(
            number, [&] { return pictureIn(_display.screenshot(place.offsetBy(_origin.x, _origin.y))); });
    }
    /// The colours of a part of the window, in points from its top left.
    [[nodiscard]] std::vector<DWColor> pixels(const DWRect& place) const
    {
        std::vector<DWColor> colors;
        if (const auto image = _display.screenshot(place.offsetBy(_origin.x, _origin.y))) {
            for (int y = 0; y < image->height(); ++y) {
                for (int x = 0; x < image->width(); ++x)
                    colors.push_back(image->colorAt(x, y));
            }
        }
        return colors;
    }
    void pressButton(int button) const { _display.xdotool("click " + std::to_string(button)); }
    /// Waits for the player to end, once its window has gone.
    [[nodiscard]] std::optional<int> statusOnceClosed()
    {
        if (!waitUntil([&] { return _display.xdotool("search --onlyvisible --name " + _name).empty(); }))
            return std::nullopt;
        return _player.wait().status;
    }
    [[nodiscard]] int visibleWindowCount() const
    {
        const auto found = _display.xdotool("search --onlyvisible --name .*");
        return int(std::ranges::count(found, '\n'));
    }
    void resize(int newWidth, int newHeight) const
    {
        _display.xdotool("windowsize " + _window + " " + std::to_string(newWidth) + " " + std::to_string(newHeight));
    }
    /// The frame on screen once it has stopped changing.
    /// The number of the frame that the window shows now, or -1 for none.
    [[nodiscard]] int frameNow() const
    {
        return readBarCode(pictureIn(_display.screenshot({_origin, {width, height}})));
    }
    [[nodiscard]] int settledFrame() const
    {
        int last = -2;
        for (int same = 0; same < 3;) {
            const int now = frameNow();
            same = now == last ? same + 1 : 0;
            last = now;
        }
        return last;
    }

private:
    static std::vector<std::string> commandFor(std::vector<std::string> options, const std::string& path)
    {
        options.insert(options.begin(), player());
        options.push_back(path);
        return options;
    }

    XDisplay _display;
    Process _player;
    std::string _name;
    std::string _window;
    DWPoint _origin;
};

TEST(Play, EditsWithTheKeyboardAndTheMouseAndSavesWhatWasEdited)
{
    TemporaryDirectory directory;
    const std::string path = directory.file("edited.mov");
    std::filesystem::copy_file(
        clip({.container = "mov", .frameCount = PlayerOnScreen::frameCount, .width = 320, .height = 192}), path);
    const PlayerOnScreen screen({"--editable"}, path);
    ASSERT_TRUE(screen.isShowing());

    // Pause, scrub and step.
    screen.key("space");
    screen.click(PlayerOnScreen::trackX(30) + 1, PlayerOnScreen::barY);
    EXPECT_TRUE(screen.shows(30));
    screen.key("Right");
    EXPECT_TRUE(screen.shows(31));
    screen.key("Left Left");
    EXPECT_TRUE(screen.shows(29));

    // Select frames 29 to 59 and cut them: frame 60 then follows 28.
    screen.shiftDrag(PlayerOnScreen::trackX(29) + 1, PlayerOnScreen::trackX(60) + 1);
    screen.key("ctrl+x");
    EXPECT_TRUE(screen.shows(60));
    screen.key("Left");
    EXPECT_TRUE(screen.shows(28));
    // Undoing brings back the time of the cut too, and the frames before it.
    screen.key("ctrl+z");
    EXPECT_TRUE(screen.shows(60));
    screen.key("Left");
    EXPECT_TRUE(screen.shows(59));
    screen.key("ctrl+shift+z");
    EXPECT_TRUE(screen.shows(28));
    screen.key("Right");
    EXPECT_TRUE(screen.shows(60));

    // Copy the first ten frames of the 59 that are left, and paste them after the twentieth.
    constexpr int left = 59;
    screen.shiftDrag(PlayerOnScreen::trackX(0, left) + 1, PlayerOnScreen::trackX(10, left) + 1);
    screen.key("ctrl+c");
    screen.click(PlayerOnScreen::trackX(20, left) + 1, PlayerOnScreen::barY);
    EXPECT_TRUE(screen.shows(20));
    screen.key("ctrl+v");
    screen.key("Left");
    EXPECT_TRUE(screen.shows(9));

    screen.key("ctrl+s");
    std::vector<int> kept = numbers(0, 19);
    for (const auto& run : {numbers(0, 9), numbers(20, 28), numbers(60, PlayerOnScreen::frameCount - 1)})
        kept.insert(kept.end(), run.begin(), run.end());
    EXPECT_TRUE(waitUntil([&] { return decodedBarCodes(path) == kept; }));
}

/// A ten-second movie of the test's own, paused in the player, on the engine that the test's parameter names.
struct OnEachEngine : testing::TestWithParam<bool> {
    void SetUp() override
    {
        std::filesystem::copy_file(clip({.container = "mov",
                                       .frameCount = 300,
                                       .width = PlayerOnScreen::width,
                                       .height = PlayerOnScreen::height}),
            path);
        const bool isLegacy = GetParam();
        screen = std::make_unique<PlayerOnScreen>(
            isLegacy ? std::vector<std::string> {"--editable"} : std::vector<std::string> {}, path);
        ASSERT_TRUE(screen->isShowing());
        // Paused once it has begun to play, so that there are frames on either side of the one shown.
        ASSERT_TRUE(waitUntil([&] { return screen->frameNow() > 0; }));
        screen->key("space");
    }

    TemporaryDirectory directory;
    const std::string path = directory.file("played.mov");
    std::unique_ptr<PlayerOnScreen> screen;
};

INSTANTIATE_TEST_SUITE_P(
    Play, OnEachEngine, testing::Bool(), [](const auto& row) { return row.param ? "Legacy" : "Modern"; });

TEST_P(OnEachEngine, PausesStepsAndScrollsWithTheKeysAndTheWheel)
{
    const int paused = screen->settledFrame();
    ASSERT_GT(paused, 0);
    ASSERT_LT(paused, 290);
    screen->key("Right");
    EXPECT_TRUE(screen->shows(paused + 1));
    screen->key("Left Left");
    EXPECT_TRUE(screen->shows(paused - 1));
    // Each notch of the wheel over the picture steps a frame: up is forward.
    screen->moveTo(PlayerOnScreen::width / 2.0, PlayerOnScreen::height / 2.0);
    screen->scroll("4 4 4");
    EXPECT_TRUE(screen->shows(paused + 2));
    screen->scroll("5");
    EXPECT_TRUE(screen->shows(paused + 1));
}

TEST_P(OnEachEngine, ScrubsWhereTheBarIsClicked)
{
    // The middle of the bar is the middle of the movie, give or take the buttons at either end.
    screen->click(PlayerOnScreen::width / 2.0, PlayerOnScreen::barY);
    EXPECT_TRUE(waitUntil([&] {
        const int frame = screen->settledFrame();
        return frame > 120 && frame < 180;
    })) << screen->settledFrame();
}

TEST(Play, ShowsTheVolumeThatTheArrowKeysSetOnTheClassicBar)
{
    TemporaryDirectory directory;
    const std::string path = directory.file("loud.mov");
    std::filesystem::copy_file(
        clip({.container = "mov", .frameCount = 300, .width = PlayerOnScreen::width, .height = PlayerOnScreen::height}),
        path);
    const PlayerOnScreen screen({"--editable"}, path);
    ASSERT_TRUE(screen.isShowing());
    screen.key("space");
    const DWRect volumeButton {0, PlayerOnScreen::height, 16, 16};
    const auto loud = screen.pixels(volumeButton);
    ASSERT_EQ(loud.size(), 16u * 16);
    screen.key("Down Down Down Down Down Down Down Down");
    EXPECT_TRUE(waitUntil([&] { return screen.pixels(volumeButton) != loud; }));
    screen.key("Up Up Up Up Up Up Up Up");
    EXPECT_TRUE(waitUntil([&] { return screen.pixels(volumeButton) == loud; }));
}

TEST_P(OnEachEngine, TurnsTheVolumeDownWithTheWheelTurnedRight)
{
    const DWRect volumeButton {0, PlayerOnScreen::height, 16, 16};
    const auto loud = screen->pixels(volumeButton);
    ASSERT_EQ(loud.size(), 16u * 16);
    screen->moveTo(PlayerOnScreen::width / 2.0, PlayerOnScreen::height / 2.0);
    screen->scroll("7 7 7 7 7 7 7 7 7 7 7 7 7 7 7 7 7 7 7 7 7");
    EXPECT_TRUE(waitUntil([&] { return screen->pixels(volumeButton) != loud; }));
}

TEST(Play, ClosesAsDesktopProgramsDo)
{
    for (const std::string keys : {"ctrl+q", "ctrl+w", "Escape"}) {
        PlayerOnScreen screen({}, clip());
        ASSERT_TRUE(screen.isShowing());
        screen.key(keys);
        EXPECT_EQ(screen.statusOnceClosed(), 0) << keys;
    }
}

TEST(Play, PicksAChapterFromTheBar)
{
    TemporaryDirectory directory;
    const std::string path = directory.file("chapters.mp4");
    std::filesystem::copy_file(clip({.frameCount = 270,
                                   .width = PlayerOnScreen::width,
                                   .height = PlayerOnScreen::height,
                                   .chapters = {"One", "Two", "Three"}}),
        path);
    const PlayerOnScreen screen({}, path);
    ASSERT_TRUE(screen.isShowing());
    screen.key("space");
    ASSERT_LT(screen.settledFrame(), 90);
    // The pop-up is at the bar's right end; the keys go down its menu from the top.
    screen.click(PlayerOnScreen::width - 12, PlayerOnScreen::barY);
    screen.key("Down Down Return");
    EXPECT_TRUE(screen.shows(90));
}

TEST_P(OnEachEngine, OpensItsContextMenuAndFillsTheWindowWhenResized)
{
    const int paused = screen->settledFrame();

    const int windows = screen->visibleWindowCount();
    screen->moveTo(PlayerOnScreen::width / 2.0, PlayerOnScreen::height / 2.0);
    screen->pressButton(3);
    EXPECT_TRUE(waitUntil([&] { return screen->visibleWindowCount() == windows + 1; }));
    screen->key("Escape");
    EXPECT_TRUE(waitUntil([&] { return screen->visibleWindowCount() == windows; }));

    // Half as large again, the picture keeps its shape above the bar.
    constexpr int width = PlayerOnScreen::width * 3 / 2;
    constexpr int height = PlayerOnScreen::height * 3 / 2;
    screen->resize(width, height + 16);
    EXPECT_TRUE(screen->shows(paused, {0, 0, width, height}));
}

/// A window of another toolkit at a place of the screen, which hands out the files that it names as a
/// `text/uri-list` when it is dragged from. It prints "ready" once it shows, "accepted" or "refused" each time the
/// window under the pointer answers whether it takes the drop, and "ended" when a drag is over.
constexpr std::string_view uriSender = R"(
import sys
import gi
gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, GLib, Gtk

uris = [GLib.filename_to_uri(path, None) for path in sys.argv[3:]]
window = Gtk.Window(title="uri-sender")
window.set_default_size(100, 100)
window.move(int(sys.argv[1]), int(sys.argv[2]))
box = Gtk.EventBox()
box.add(Gtk.Label(label="drag me"))
window.add(box)
box.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], Gdk.DragAction.COPY)
box.drag_source_add_uri_targets()
box.connect("drag-data-get", lambda widget, context, selection, info, time: selection.set_uris(uris))
box.connect("drag-begin", lambda widget, context: context.connect(
    "action-changed", lambda context, action: print("accepted" if action else "refused", flush=True)))
box.connect("drag-end", lambda widget, context: print("ended", flush=True))
window.connect("destroy", Gtk.main_quit)
window.show_all()
print("ready", flush=True)
Gtk.main()
)";

TEST(Play, InsertsAFileDroppedFromAnotherProgram)
{
    TemporaryDirectory directory;
    const std::string path = directory.file("dropped-on.mov");
    std::filesystem::copy_file(
        clip({.container = "mov", .frameCount = PlayerOnScreen::frameCount, .width = 320, .height = 192}), path);
    const std::string dropped
        = clip({.container = "mov", .frameCount = 30, .firstFrame = 500, .width = 320, .height = 192});
    const PlayerOnScreen screen({"--editable"}, path);
    ASSERT_TRUE(screen.isShowing());
    screen.key("space");
    screen.click(PlayerOnScreen::trackX(30) + 1, PlayerOnScreen::barY);
    ASSERT_TRUE(screen.shows(30));

    const std::string script = directory.file("sender.py");
    std::ofstream(script) << uriSender;
    // Below and right of the player, which the display centres.
    Process sender({"/usr/bin/python3", script, "600", "480", dropped}, screen.display().environment());
    ASSERT_TRUE(waitUntil([&] { return sender.outputSoFar().starts_with("ready"); })) << sender.outputSoFar();
    ASSERT_FALSE(screen.display().visibleWindowNamed("uri-sender").empty());
    screen.display().xdotool("mousemove 650 530 mousedown 1");
    for (int step = 0; step <= 10; ++step)
        screen.moveTo(PlayerOnScreen::width * (1.5 - 0.1 * step), PlayerOnScreen::height * (1.5 - 0.1 * step));
    // Released before the player's answer reaches the sender, the drag would be abandoned rather than dropped.
    ASSERT_TRUE(waitUntil([&] {
        const std::string said = sender.outputSoFar();
        return said.rfind("accepted") != std::string::npos
            && (said.rfind("refused") == std::string::npos || said.rfind("refused") < said.rfind("accepted"));
    })) << sender.outputSoFar();
    screen.display().xdotool("mouseup 1");
    ASSERT_TRUE(waitUntil([&] { return sender.outputSoFar().find("ended") != std::string::npos; }));

    // The dropped clip goes in where the movie stood, which then follows it. The picture is taken as other programs
    // see it.
    const std::string picture = directory.file("picture.png");
    const auto frameShown = [&] {
        return run({"ffmpeg", "-y", "-v", "error", "-f", "x11grab", "-draw_mouse", "0", "-video_size", "320x192", "-i",
                       screen.display().name() + "+" + screen.originText(), "-frames:v", "1", picture})
                    .status
                == 0
            ? decodedBarCodes(picture)
            : std::vector<int>();
    };
    screen.key("Left");
    EXPECT_TRUE(waitUntil([&] { return frameShown() == std::vector {529}; })) << testing::PrintToString(frameShown());
    screen.key("Right");
    EXPECT_TRUE(waitUntil([&] { return frameShown() == std::vector {30}; })) << testing::PrintToString(frameShown());
    sender.signal(SIGTERM);
    sender.wait();
}

TEST(Play, EndsWithTheRightStatus)
{
    const std::string path = clip({.frameCount = 20});
    const ProcessResult played = run({"timeout", "60", player(), "--quit-at-end", path});
    EXPECT_EQ(played.status, 0) << played.errors;

    const ProcessResult unseen = run({"timeout", "60", player(), path}, {"DISPLAY="});
    EXPECT_EQ(unseen.status, 0);
    EXPECT_THAT(unseen.errors, testing::HasSubstr("no display"));

    EXPECT_EQ(run({player(), "--help"}).status, 0);
    EXPECT_EQ(run({player(), "/no/such/file.mp4"}).status, 1);
    EXPECT_EQ(run({player()}).status, 2);
}

TEST(Play, BothPlayersEndAndSaySoWhenTheirDisplayGoes)
{
    const std::string path = clip({.frameCount = 600});
    for (const std::string program : {"lumavex-play", "lumavex-hud"}) {
        SCOPED_TRACE(program);
        XDisplay display;
        Process shown({"timeout", "60", builtFile("bin/" + program), path}, display.environment());
        const std::string window = display.visibleWindowNamed(std::filesystem::path(path).filename().string());
        ASSERT_FALSE(window.empty());
        // As xkill does: the X server closes the connection of the program whose window it is.
        display.xdotool("windowkill " + window);
        const ProcessResult ended = shown.wait();
        // Not the status of `timeout`, which would say that the program went on without its display.
        EXPECT_EQ(ended.status, 1) << ended.errors;
        EXPECT_THAT(ended.errors, testing::HasSubstr(program + ": lost the connection to the display :"));
    }
}

/// Kills the server of a player once the player has begun to play.
void killServer(const std::function<int()>& player, const std::function<bool()>& isPlaying)
{
    std::vector<int> servers;
    ASSERT_TRUE(waitUntil([&] {
        int found = player();
        servers = found ? childrenOf(found) : std::vector<int>();
        return !servers.empty() && isPlaying();
    }));
    ASSERT_EQ(kill(servers.front(), SIGKILL), 0);
}

TEST(Play, SaysSoAndEndsWhenTheServerDies)
{
    // Long, so that it can't end by itself while the test waits.
    const std::string path = clip({.frameCount = 600});
    Process bounded({"timeout", "60", player(), "--editable", "--quit-at-end", path}, {"DISPLAY="});
    killServer(
        [&] {
            auto players = childrenOf(bounded.pid());
            return players.empty() ? 0 : players.front();
        },
        [&] { return bounded.errorsSoFar().find("no display") != std::string::npos; });
    const ProcessResult played = bounded.wait();
    // Not the status of `timeout`, which would say that the player had to be stopped.
    EXPECT_EQ(played.status, 1) << played.errors;
    EXPECT_THAT(played.errors, testing::HasSubstr("The movie's server has died."));
}

TEST(Play, ShowsInTheBarThatTheServerHasDied)
{
    const std::string path
        = clip({.frameCount = 600, .width = PlayerOnScreen::width, .height = PlayerOnScreen::height});
    PlayerOnScreen screen({"--editable"}, path);
    ASSERT_TRUE(screen.isShowing());
    killServer([&] { return screen.process().pid(); }, [] { return true; });
    // The bar gives way to a plain strip with the reason on it.
    const DWRect bar {0, PlayerOnScreen::height, PlayerOnScreen::width, 16};
    EXPECT_TRUE(waitUntil([&] {
        auto colors = screen.pixels(bar);
        auto plain = std::ranges::count_if(colors, [](const DWColor& color) {
            return std::abs(color.red - 0.85) < 0.02 && color.red == color.green && color.green == color.blue;
        });
        auto dark = std::ranges::count_if(colors, [](const DWColor& color) { return color.red < 0.4; });
        return plain > std::ssize(colors) / 2 && dark > 20;
    }));
}

TEST(Play, SaysTheSameOfDamagedSamplesOnEitherEngine)
{
    // Every byte of the samples spoilt, and the index left as it was.
    TemporaryDirectory directory;
    const std::string path = directory.file("spoilt.mp4");
    Data file = contentsOfFile(clip()).value();
    std::vector<std::uint8_t> bytes(file.begin(), file.end());
    for (const Box& box : Box::sequence(file.bytes())) {
        if (box.is("mdat")) {
            auto start = box.contents().data() - file.data();
            std::fill_n(bytes.begin() + start, box.contents().size(), 0xFF);
        }
    }
    ASSERT_TRUE(writeFile(path, bytes));

    for (bool isEditable : {false, true}) {
        std::vector<std::string> command {"timeout", "60", player(), "--quit-at-end", path};
        if (isEditable)
            command.insert(command.begin() + 3, "--editable");
        const ProcessResult played = run(command, {"DISPLAY="});
        EXPECT_EQ(played.status, 1) << isEditable << played.errors;
        EXPECT_THAT(played.errors, testing::HasSubstr("The picture or sound data is damaged.")) << isEditable;
    }
}

} // namespace

} // namespace lumavex::test

/*
 * Opens short generated clips for editing and changes the settings of the movies and their tracks,
 * then checks what the changes did. A setting goes in through the movie or track object, or as a
 * server call on its proxy. What comes back is read from the same objects, from saved files that
 * are opened or probed again, or from pixels. Frames are told apart by the number in their bar
 * code, and colours by the patches near the bottom of the picture. Window tests need a display:
 * the plain window made here has an X connection of its own, so it sees what reached the screen.
 */
#include <lumavex/RenderingViews/LVMoviePenCanvasRendererView.h>
#include <lumavex/backends/legacy/ServerCalls.h>
#include <lumavex/core/ColorConversions.h>
#include <lumavex/platform/base/ByteWriter.h>
#include <lumavex/platform/container/OpenMovie.h>
#include <lumavex/platform/container/SaveMovie.h>
#include <lumavex/platform/graphics/DWColorSpace.h>
#include <lumavex/platform/media/PixelTransfer.h>
#include <lumavex/platform/ui/ZKWindow.h>
#include <lumavex/platform/window/WindowServer.h>
#include <lumavex/platform/window/x11/X11Connection.h>
#include <lumavex/platform/window/x11/X11WindowServer.h>
#include <lumavex/view/LVMoviePlaybackControllerMovieProxy.h>
#include <lumavex/view/LVMovieView.h>
#include <tests/backends/legacy/EditableMovies.h>
#include <tests/support/Clips.h>
#include <tests/support/TemporaryDirectory.h>
#include <tests/support/Wait.h>

#include <gmock/gmock.h>

#include <fstream>
#include <ranges>

namespace lumavex::test {
namespace {

// Keeps the order of the tracks given, so a comparison with {false, true} tells which track is on
// as well as how many are.
std::vector<bool> enabledFlags(const std::vector<std::shared_ptr<LVTrack>>& tracks)
{
    std::vector<bool> flags;
    flags.reserve(tracks.size());
    for (const auto& track : tracks)
        flags.push_back(track->isEnabled());
    return flags;
}

TEST(MovieServerSettings, ChoosesAmongAlternateLanguagesByEnablingOne)
{
    auto movie = openEditable(clip({.frameCount = 30, .languages = {"eng", "fra"}}));
    auto sounds = movie->audioLanguageTracks();
    ASSERT_EQ(sounds.size(), 2u);
    ASSERT_EQ(movie->alternateTracks().size(), 2u) << "both sounds belong to one group";
    EXPECT_TRUE(movie->hasLanguages());

    // Turning the second sound on must also turn the first off, which is why the flags of both are
    // compared.
    movie->setMovieLanguage(sounds[1], 1);
    EXPECT_EQ(enabledFlags(sounds), (std::vector {false, true}));
    ASSERT_TRUE(movie->alternateTrack());
    EXPECT_EQ(movie->alternateTrack()->trackID(), sounds[1]->trackID());

    movie->setMovieLanguage(sounds[0], 1);
    EXPECT_EQ(enabledFlags(sounds), (std::vector {true, false}));
    // State 0 turns the track off and puts no other in its place, so the group may be left with
    // none enabled. The movie then names no alternate track.
    movie->setMovieLanguage(sounds[0], 0);
    EXPECT_EQ(enabledFlags(sounds), (std::vector {false, false}));
    EXPECT_FALSE(movie->alternateTrack());

    auto other = openEditable(clip({.frameCount = 30, .languages = {"deu"}}));
    // Index 1 is the clip's sound, which follows the picture track; at() throws if the clip came
    // without it.
    movie->setMovieLanguage(other->tracks().at(1), 1);
    EXPECT_EQ(enabledFlags(sounds), (std::vector {false, false})) << "another movie's track changes nothing";
}

TEST(MovieServerSettings, ShowsAndHidesSubtitlesThroughTheirTracks)
{
    auto movie = openEditable(clip({.frameCount = 30, .subtitles = {"one", "two"}}));
    ASSERT_EQ(movie->subtitleTracks().size(), 1u);
    auto subtitles = movie->subtitleTracks().front();

    // The movie-wide switch and the track's own flag are read after each change, because they have
    // to tell the same state.
    movie->setSubtitlesVisible(false);
    EXPECT_FALSE(movie->areSubtitlesVisible());
    EXPECT_FALSE(subtitles->isEnabled());
    movie->setSubtitlesVisible(true);
    EXPECT_TRUE(movie->areSubtitlesVisible());
    EXPECT_TRUE(subtitles->isEnabled());
    EXPECT_EQ(subtitles->subtitlesLanguageString(), "eng");
    EXPECT_EQ(movie->tracks().front()->subtitlesLanguageString(), std::nullopt);
    // Here the change is made on the one subtitle track and read from the movie, the opposite way
    // to the lines above.
    movie->setSubtitles(subtitles, 0);
    EXPECT_FALSE(movie->areSubtitlesVisible());

    EXPECT_FALSE(movie->areClosedCaptionsVisible());
    movie->setClosedCaptionsVisible(true);
    EXPECT_FALSE(movie->areClosedCaptionsVisible()) << "a movie without captions shows none";
}

TEST(MovieServerSettings, KeepsTheClientsNotesAndStopsWhenPutAway)
{
    auto movie = openEditable(clip({.frameCount = 90}));
    EXPECT_FALSE(movie->preferredMuted());
    movie->setPreferredMuted(true);
    EXPECT_TRUE(movie->preferredMuted());
    movie->setAudioRenderQuality(0x20);
    EXPECT_EQ(movie->audioRenderQuality(), 0x20u);
    // The value is asked of the server by the movie's proxy, so the second reading shows that the
    // setter's change arrived there.
    EXPECT_TRUE(callServer(routine::getBOOL, movie->proxy(), selector::autoAlternates));
    movie->setAutoAlternates(false);
    EXPECT_FALSE(callServer(routine::getBOOL, movie->proxy(), selector::autoAlternates));

    movie->play();
    EXPECT_NE(movie->rate(), 0);
    // Putting the movie away sets its rate to 0, and while it is inactive play() leaves it there.
    // The test calls play() again after bringing it back and so doesn't depend on whether playing
    // resumes by itself.
    movie->setActiveAndVisible(false);
    EXPECT_EQ(movie->rate(), 0);
    EXPECT_FALSE(movie->isActive());
    movie->play();
    EXPECT_EQ(movie->rate(), 0) << "an inactive movie doesn't start";
    movie->setActiveAndVisible(true);
    EXPECT_TRUE(movie->isActive());
    movie->play();
    EXPECT_NE(movie->rate(), 0);

    EXPECT_FALSE(movie->isStreaming());
    EXPECT_TRUE(movie->usesVisualContext());
}

/// The movie header's preferred volume, as 8.8 fixed point with its sign.
std::int16_t storedPreferredVolume(const std::string& path)
{
    // Reads the whole file into memory as bytes. The tests call this after writeToFile has
    // returned true.
    std::ifstream file(path, std::ios::binary);
    const std::string bytes {std::istreambuf_iterator<char>(file), {}};
    // Finds the first place where these four letters stand, without walking the boxes. The
    // position is that of the type, four bytes into the box, and the offsets below count from
    // there.
    const auto header = bytes.find("mvhd");
    // Zero means no header was found; neither test value, 0x80 or -0x80, can be mistaken for it.
    if (header == std::string::npos)
        return 0;
    // The byte after the type is the version. In version 0 the volume follows 4 bytes of type, 4
    // of version and flags, 16 of times, scale and duration, and 4 of rate: 28. Version 1 has
    // 8-byte times and duration, 12 bytes more in all, which gives 40.
    const std::size_t at = header + (bytes.at(header + 4) == 1 ? 40 : 28);
    // The high byte comes first. Each char goes through uint8_t, since a signed char would smear
    // its sign over the other byte; the outer cast then brings back the sign of the whole, so FF
    // 80 gives -128.
    return std::int16_t(std::uint8_t(bytes.at(at)) << 8 | std::uint8_t(bytes.at(at + 1)));
}

TEST(MovieServerSettings, SavesThePreferenceToBeMutedAndOpensSilent)
{
    TemporaryDirectory directory;
    auto movie = openEditable(clip({.frameCount = 30}));
    movie->setPreferredVolume(0.5);
    movie->setPreferredMuted(true);
    // Half volume is 0.5 * 256 = 128, or 0x80, and the wish to be muted is stored as the minus
    // sign, so one field carries both settings.
    ASSERT_TRUE(movie->writeToFile(directory.file("muted.mov"), {{LVMovieFlatten, true}}));
    EXPECT_EQ(storedPreferredVolume(directory.file("muted.mov")), -0x80) << "muted, at half volume";

    auto reopened = openEditable(directory.file("muted.mov"));
    EXPECT_TRUE(reopened->preferredMuted());
    EXPECT_FLOAT_EQ(reopened->preferredVolume(), 0.5f);
    EXPECT_TRUE(reopened->isMuted()) << "a movie that prefers silence opens muted";
    // Unmuting the open movie shows that the volume behind the silence survived the file. The
    // preference is a separate setting and is cleared on its own below.
    reopened->setMuted(false);
    EXPECT_FLOAT_EQ(reopened->volume(), 0.5f);

    // Unmuted again, the header holds the plain volume; a muted movie without volume stays muted.
    reopened->setPreferredMuted(false);
    ASSERT_TRUE(reopened->writeToFile(directory.file("unmuted.mov"), {{LVMovieFlatten, true}}));
    EXPECT_EQ(storedPreferredVolume(directory.file("unmuted.mov")), 0x80);
    EXPECT_FALSE(openEditable(directory.file("unmuted.mov"))->isMuted());
    // Zero has no sign, so the negated volume can't say that this movie is muted. The check
    // therefore reopens the file and asks for the preference instead of expecting a certain number
    // in the header.
    reopened->setPreferredVolume(0);
    reopened->setPreferredMuted(true);
    ASSERT_TRUE(reopened->writeToFile(directory.file("silent.mov"), {{LVMovieFlatten, true}}));
    EXPECT_TRUE(openEditable(directory.file("silent.mov"))->preferredMuted());
}

TEST(MovieServerSettings, SavesHowTheMovieWantsToBePresentedAndPlaysOnOpeningWhenItAsks)
{
    TemporaryDirectory directory;
    auto movie = openEditable(clip({.frameCount = 30}));
    EXPECT_FALSE(movie->isAutoPlay());
    movie->setAutoPlay(true);
    movie->setAutoCloseWhenDone(true);
    EXPECT_TRUE(movie->isAutoPlay());
    EXPECT_EQ(movie->rate(), 0) << "the wish is for the next opening";
    ASSERT_TRUE(movie->writeToFile(directory.file("autoplay.mov"), {{LVMovieFlatten, true}}));
    const std::string wishes
        = "format_tags=org.lumavex.presentation.autoplay,org.lumavex.presentation.autoclose,org.lumavex.presentation.autoquit";
    // Three tags are asked for and two values come back: the third wish was never set, and the
    // file holds no tag for it.
    EXPECT_EQ(probe(directory.file("autoplay.mov"), wishes), std::vector<std::string> {"1,1"});

    auto reopened = openEditable(directory.file("autoplay.mov"));
    EXPECT_TRUE(reopened->isAutoPlay());
    EXPECT_TRUE(reopened->autoCloseWhenDone());
    EXPECT_FALSE(reopened->autoQuitWhenDone());
    EXPECT_NE(reopened->rate(), 0) << "it plays once it is open";
    reopened->stop();

    reopened->setAutoPlay(false);
    reopened->setAutoCloseWhenDone(false);
    ASSERT_TRUE(reopened->writeToFile(directory.file("plain.mov"), {{LVMovieFlatten, true}}));
    // A wish that is turned off leaves no tag at all, rather than one with the value 0.
    EXPECT_THAT(probe(directory.file("plain.mov"), wishes), testing::IsEmpty());
    auto plain = openEditable(directory.file("plain.mov"));
    EXPECT_FALSE(plain->isAutoPlay());
    EXPECT_EQ(plain->rate(), 0);
}

TEST(MovieServerSettings, SaysItIsAFileSoThatControllersMayChangeItsRate)
{
    auto movie = openEditable(clip({.frameCount = 15}));
    EXPECT_EQ(movie->movieType(), LVMovieTypeLocalFile);
    auto proxy = LVMoviePlaybackControllerMovieProxy::proxyForMovie(movie);
    EXPECT_TRUE(proxy->canChangePlayingRate());
    // The rate is set on the controller's proxy and read from the movie. No play() is needed:
    // setting a rate of 2 is enough to make the movie report it.
    proxy->setRate(2);
    EXPECT_EQ(movie->rate(), 2);
}

/// A white window of the display, as another program would make it, whose pixels a test reads back.
class PlainWindow {
public:
    /// Another's window, only to be looked at.
    static PlainWindow of(std::uint32_t number) { return PlainWindow(number); }
    /// On the screen at once unless `isShown` is false; then it is only made, as a program makes a
    /// window before it puts it up.
    explicit PlainWindow(bool isShown = true)
        : _x(X11Connection::open(nullptr))
    {
        // Thrown before a window exists. A constructor that throws gets no destructor call, so the
        // destructor never meets an empty connection this way.
        if (!_x)
            throw std::runtime_error("no display");
        _number = xcb_generate_id(*_x);
        // The values must stand in the order of their mask bits, background before
        // override-redirect. The first makes the X server fill the window with white, which the
        // clip test compares against; the second keeps a window manager from moving or framing it.
        const std::uint32_t values[] {_x->screen().white_pixel, 1};
        // At the screen's top left corner, 300 by 200 and without a border. A rectangle to be read
        // must fit in that; the tests' place, from (20, 30) to (180, 126), does.
        xcb_create_window(*_x, XCB_COPY_FROM_PARENT, _number, _x->root(), 0, 0, 300, 200, 0,
            XCB_WINDOW_CLASS_INPUT_OUTPUT, _x->screen().root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT,
            values);
        if (isShown)
            show();
        // The number is handed to other connections, for which the window must already exist, so
        // the constructor waits for the server before it returns.
        _x->synchronize();
    }
    void show()
    {
        xcb_map_window(*_x, _number);
        _x->synchronize();
    }
    // Ownership moves along with the connection. The old object keeps the number but has neither
    // connection nor ownership, and the cleared flag is what stops its destructor from using the
    // empty pointer. The last picture's reply is left behind.
    PlainWindow(PlainWindow&& other) noexcept
        : _x(std::move(other._x))
        , _number(other._number)
        , _isOwn(std::exchange(other._isOwn, false))
    {
    }
    ~PlainWindow()
    {
        // A window that was only looked at belongs to someone else and must outlive this object.
        if (_isOwn)
            xcb_destroy_window(*_x, _number);
    }

    // Widened to the signed 64-bit type in which the server calls below take a window number,
    // where -1 can also be passed as a number of no window.
    [[nodiscard]] std::int64_t number() const { return _number; }

    /// What it shows of that rectangle, in pixels from its top left corner.
    [[nodiscard]] Picture picture(const DWRect& rect)
    {
        // X refuses this for a window that isn't viewable or a rectangle that reaches outside it,
        // and then there is no reply. The reply is kept in a member, so its bytes last until the
        // next call or the end of this object; don't count on a Picture for longer than that.
        _shown = _x->reply(xcb_get_image_reply,
            xcb_get_image(*_x, XCB_IMAGE_FORMAT_Z_PIXMAP, _number, std::int16_t(rect.minX()), std::int16_t(rect.minY()),
                std::uint16_t(rect.width()), std::uint16_t(rect.height()), ~0u));
        if (!_shown)
            throw std::runtime_error("no picture of the window");
        // Rows are taken as packed, four bytes to a pixel, so a row 160 pixels wide is 640 bytes.
        // A screen whose images have another layout would be misread.
        return pictureOfPixels(xcb_get_image_data(_shown.get()), int(rect.width()), int(rect.height()),
            std::size_t(rect.width()) * 4, "BGRA");
    }

private:
    // Chosen over the public constructor by the exact type uint32_t; a bool picks the other one. A
    // plain int would fit both equally badly and not compile, so keep the argument's type when you
    // change of().
    explicit PlainWindow(std::uint32_t number)
        : _x(X11Connection::open(nullptr))
        , _number(number)
        , _isOwn(false)
    {
        if (!_x)
            throw std::runtime_error("no display");
    }

    std::shared_ptr<X11Connection> _x;
    xcb_window_t _number = 0;
    // True for a window made here, false for another's window and for an object that was moved
    // from. The destructor goes by this alone.
    bool _isOwn = true;
    XcbPtr<xcb_get_image_reply_t> _shown;
};

TEST(MovieServerSettings, DrawsIntoAWindowWithinItsCornersAndThroughItsClip)
{
    PlainWindow window;
    auto movie = openEditable(clip({.frameCount = 15}));
    const auto proxy = movie->proxy();
    // The clip's own size, 160 by 96, from (20, 30) in the window.
    const DWRect place(20, 30, 160, 96);
    // Clockwise from the top left, with y growing downwards: 20 + 160 = 180 and 30 + 96 = 126.
    const std::array corners {DWPoint(20, 30), DWPoint(180, 30), DWPoint(180, 126), DWPoint(20, 126)};
    // Empty data means no clip. The corners stay the same in each call, so what differs between
    // calls is the region, the window and the drawing mode.
    auto placeAt = [&](const Data& region) {
        return callServerForStatus(
            routine::setCornersAndDisplayClipRgn, proxy, region, corners[0], corners[1], corners[2], corners[3])
            .status;
    };
    EXPECT_EQ(placeAt({}), -4) << "a movie that sends frames draws into no window";

    // From here on the order matters: first the mode that draws into windows, then the window,
    // then the place. Before the mode was set, the same placing gave -4.
    ASSERT_EQ(callServerForStatus(routine::setUsesPenCanvass, proxy, true).status, noErr);
    EXPECT_NE(callServerForStatus(routine::displayInWindowWithID, proxy, std::int64_t(-1)).status, noErr);
    ASSERT_EQ(callServerForStatus(routine::displayInWindowWithID, proxy, window.number()).status, noErr);
    ASSERT_EQ(placeAt({}), noErr);
    // Read without waiting, so the first frame must be in the window by the time the placing call
    // returns.
    EXPECT_EQ(readBarCode(window.picture(place)), 0);
    // While it plays, it draws each frame as it is due.
    movie->play();
    // At least 5 and not exactly 5, since frames go by between two looks at the window. The clip
    // ends at frame 14, which leaves room to catch one.
    EXPECT_TRUE(waitUntil([&] { return readBarCode(window.picture(place)) >= 5; }));
    movie->stop();

    // Three bytes can't hold the four numbers of a region. The refused call must not disturb the
    // placing that follows.
    EXPECT_EQ(placeAt(Data::copying("bad")), errInvalidArgument);

    // Seen only through the left half of the place, and now in another window: the rest of that stays white.
    ByteWriter leftHalf;
    // Left, top, width and height, 32 bits each: 80 is half of the width 160, so x from 20 up to
    // 100 stays visible.
    for (std::uint32_t figure : {20, 30, 80, 96})
        leftHalf.u32(figure);
    ASSERT_EQ(placeAt(leftHalf.take()), noErr);
    PlainWindow other;
    ASSERT_EQ(callServerForStatus(routine::displayInWindowWithID, proxy, other.number()).status, noErr);
    // One line of pixels at y = 120, through the patches. 0.2 across is x = 20 + 32 = 52, inside
    // the clip and in the first patch; 0.8 is x = 148, outside it. The patch went through a codec
    // and gets a tolerance, whereas the untouched background must be exactly white.
    Picture bottom = other.picture({20, 120, 160, 1});
    EXPECT_LT(bottom(0.2, 0.5).distanceTo(patchColors[0]), 40);
    EXPECT_EQ(bottom(0.8, 0.5).distanceTo({255, 255, 255}), 0);

    // A paused movie given a window before that is on the screen is seen once the window comes up, though
    // what was drawn before then was lost.
    PlainWindow later(false);
    movie->setCurrentTime(frames(3));
    ASSERT_EQ(callServerForStatus(routine::displayInWindowWithID, proxy, later.number()).status, noErr);
    ASSERT_EQ(placeAt({}), noErr);
    // The window must be up before the first picture of it is taken, because reading one that
    // isn't on the screen throws.
    later.show();
    EXPECT_TRUE(waitUntil([&] { return readBarCode(later.picture(place)) == 3; }, 10));

    // Turning the mode off brings back the state of the test's start, with the same refusal and
    // the visual context in use again.
    EXPECT_EQ(callServerForStatus(routine::setUsesPenCanvass, proxy, false).status, noErr);
    EXPECT_EQ(placeAt({}), -4);
    EXPECT_TRUE(movie->usesVisualContext());
}

/// A view of this process's own windows, whose window repaints itself whenever the screen loses its pixels.
TEST(MovieServerSettings, DrawsAPausedMovieIntoAViewAndKeepsItThroughTheWindowsOwnDrawing)
{
    // Kept in a named variable to the end of the test, as the view and window of both rounds need
    // the installed server.
    const Subscription installation = WindowServer::install(connectToXServer());
    auto movie = openEditable(clip({.frameCount = 15}));
    // One movie at one time serves both rounds, so the same frame number is expected whichever
    // order the view and the window come in.
    movie->setCurrentTime(frames(4));
    for (const bool isMovieFirst : {true, false}) {
        SCOPED_TRACE(isMovieFirst ? "the movie set before the window is up" : "the movie set after");
        auto view = std::make_shared<LVMovieView>(DWRect(0, 0, 160, 96));
        // Without the controller the movie has the whole view, which is as large as the window, so
        // the frame can be read from (0, 0, 160, 96).
        view->setControllerVisible(false);
        view->setImagingModeForcedToPenCanvas(true);
        auto window = std::make_shared<ZKWindow>(DWRect(50, 50, 160, 96));
        window->setContentView(view);
        if (isMovieFirst)
            view->setMovie(movie);
        // The run loop is drained before the movie is set in the second round, so that the window
        // has already come up and drawn itself without one.
        window->orderFront();
        drainRunLoop();
        if (!isMovieFirst)
            view->setMovie(movie);
        // Makes sure that the forced mode took effect; with another renderer the checks below
        // would pass or fail for something else.
        ASSERT_TRUE(std::dynamic_pointer_cast<LVMoviePenCanvasRendererView>(view->_rendererView()));
        // Looks at the window over a second connection, which gives the pixels the X server has
        // and not what the view believes it drew.
        PlainWindow shown = PlainWindow::of(window->windowNumber());
        const DWRect place(0, 0, 160, 96);
        EXPECT_TRUE(waitUntil([&] { return readBarCode(shown.picture(place)) == 4; }, 10));
        // Once the window has drawn all that it had to, and again after it was covered and shows itself anew.
        drainRunLoop();
        EXPECT_EQ(readBarCode(shown.picture(place)), 4);
        {
            // Comes up over the window and is destroyed at the closing brace, which makes the
            // window show itself again.
            PlainWindow cover;
        }
        EXPECT_TRUE(waitUntil([&] { return readBarCode(shown.picture(place)) == 4; }, 10));
        drainRunLoop();
        // Looked at once more after the run loop has emptied: a late repaint by the window would
        // wipe out a frame that was right a moment ago.
        EXPECT_EQ(readBarCode(shown.picture(place)), 4);
        // Takes the movie out of this view before the next round gives it to a new one.
        view->setMovie(nullptr);
    }
}

TEST(MovieServerSettings, AnswersTrackGeometryAndKeepsHowItIsDrawn)
{
    auto movie = openEditable(clip({.frameCount = 15}));
    auto video = movie->tracks().front();
    // Taken before the transform is set, to show afterwards that the default matrix still is the
    // one the track was opened with.
    const MatrixRecord identity = video->matrix();
    video->setAffineTransform(DWAffineTransform::translation(10, 20));
    EXPECT_NE(video->matrix(), identity);
    EXPECT_EQ(video->defaultMatrix(), identity);
    EXPECT_EQ(video->defaultRect().right, 160);
    EXPECT_EQ(video->defaultRect().bottom, 96);
    // The translation moves the bounds by (10, 20) and leaves the size alone.
    EXPECT_EQ(video->scaledBounds(), DWRect(10, 20, 160, 96));
    EXPECT_EQ(video->currentWidth(0), 160);
    EXPECT_EQ(video->currentHeight(0), 96);
    EXPECT_EQ(video->sourcePosition(), DWPoint());
    EXPECT_FALSE(video->hasMask());

    // The file that ffmpeg wrote asks for a plain copy.
    EXPECT_EQ(video->transferMode(), 0);
    EXPECT_EQ(video->operationColor(), (RGBColor {0, 0, 0}));
    video->setTransferMode(0x24);
    video->setOperationColor({1, 2, 3});
    EXPECT_EQ(video->transferMode(), 0x24);
    EXPECT_EQ(video->operationColor(), (RGBColor {1, 2, 3}));
    // The colour makes the way through ZKColor and back. Components of 0 and 0xFFFF are the ends
    // of the range, so no rounding comes into the comparison.
    video->setOperationColorWithZKColor(ZKColorFromRGBColor({0xFFFF, 0, 0}));
    EXPECT_EQ(video->operationColor(), (RGBColor {0xFFFF, 0, 0}));
    EXPECT_EQ(movie->tracks().at(1)->transferMode(), 0x40) << "each track has its own";
    EXPECT_EQ(video->streamingBitsPerSecond(), 0);
    EXPECT_TRUE(video->streams().empty());
    EXPECT_EQ(callServerForStatus(routine::streamAtIndex, video->proxy(), 1u).status, noErr) << "none, not a failure";
    // Three letters are no profile, and the answer is false rather than an exception.
    EXPECT_FALSE(video->setColorProfile(Value(Data::copying("icc", 3)), Value(std::string("prof"))));

    // These settings are independent: asking for high quality must not turn deinterlacing on.
    video->setHighQualityVideo(true);
    video->setPreloadRange({frames(3), frames(6)});
    video->setHorizontalOffset(2.5);
    EXPECT_TRUE(video->highQualityVideo());
    EXPECT_FALSE(video->deinterlaceVideo());
    EXPECT_EQ(video->preloadRange(), (LVTimeRange {frames(3), frames(6)}));
    EXPECT_EQ(video->horizontalOffset(), 2.5);
}

TEST(MovieServerSettings, ShowsATracksPicturesInTheColoursOfTheProfileThatItIsGiven)
{
    auto movie = openEditable(clip({.audioCodec = ""}));
    auto track = movie->tracks().at(0);
    // Renders frame 5 anew at each call, so a changed profile shows. If no pixel buffer comes
    // back, the colour is -1 throughout, which lies too far from the red patch to pass the first
    // assertion.
    auto redPatch = [&] {
        auto pixels = std::dynamic_pointer_cast<PXPixelBuffer>(
            movie->frameImageAtTime(frames(5), {{LVMovieFrameImageType, LVMovieFrameImageTypePXPixelBufferRef}}));
        return pixels ? pictureOf(*pixels)(0.1, 0.9) : Color {-1, -1, -1};
    };
    const Color asStored = redPatch();
    ASSERT_LT(asStored.distanceTo(patchColors[0]), 20);

    // Light that is stored linearly, in the primaries of sRGB: the dark components come out much brighter.
    constexpr std::array<double, 3> white {0.9505, 1.0, 1.089};
    // Three numbers each for red, green and blue, as X, Y, Z. They add up to the white above, for
    // instance 0.4124 + 0.3576 + 0.1805 = 0.9505; keep that true if you change either.
    constexpr std::array<double, 9> primaries {0.4124, 0.2126, 0.0193, 0.3576, 0.7152, 0.1192, 0.1805, 0.0722, 0.9505};
    // The gamma of 1 is what makes the profile linear. A stored component of 0.1, about 26 of 255,
    // is then shown as about 0.35 in sRGB, or 89.
    const Data linear = DWColorSpace::createCalibratedRGB(white, 1, primaries)->ICCProfile();
    ASSERT_FALSE(linear.empty());
    EXPECT_TRUE(track->setColorProfile(linear, "prof"));
    const Color profiled = redPatch();
    // The gain shrinks towards full brightness, so the dark green component must rise by more than
    // 40 but the bright red one by only more than 10.
    EXPECT_GT(profiled.green, asStored.green + 40);
    EXPECT_GT(profiled.red, asStored.red + 10);

    // What isn't an RGB profile is refused, and changes nothing; no profile goes back to the stored colours.
    EXPECT_FALSE(track->setColorProfile(linear, "nclc"));
    EXPECT_FALSE(track->setColorProfile(Data::copying("not a profile"), "prof"));
    EXPECT_LT(redPatch().distanceTo(profiled), 3);
    // Empty data succeeds, unlike bad data: it is the request to drop the profile.
    EXPECT_TRUE(track->setColorProfile(Data(), "prof"));
    EXPECT_LT(redPatch().distanceTo(asStored), 3);
}

TEST(MovieServerSettings, LaysATracksPicturesOverThoseBelowInItsGraphicsMode)
{
    // A second picture track over the first, moved right by a quarter, so that the first's green patch
    // lies under the second's red one.
    Composition composition
        = openMovie(ZKURL::fileURLWithPath(clip({.frameCount = 30, .audioCodec = ""})))->composition;
    Track over = openMovie(ZKURL::fileURLWithPath(clip({.frameCount = 30, .firstFrame = 100, .audioCodec = ""})))
                     ->composition.tracks.at(0);
    // The number came from another movie and could clash with that of the track already there, so
    // it is cleared before the track is added.
    over.id = 0;
    // The lower layer lies in front, so -1 puts this track over the first one.
    over.layer = -1;
    // The clip is 160 wide with four patches of 40, so 40 is one patch.
    over.matrix = MovieMatrix::withTransform(DWAffineTransform::translation(40, 0));
    composition.addTrack(over);
    TemporaryDirectory directory;
    ASSERT_TRUE(saveMovie(composition, directory.file("layered.mov")));
    auto movie = openEditable(directory.file("layered.mov"));
    ASSERT_EQ(movie->tracks().size(), 2u);
    auto top = movie->tracks().at(1);

    auto colorAt = [&](const LVMovie& shown) {
        auto pixels = std::dynamic_pointer_cast<PXPixelBuffer>(
            shown.frameImageAtTime(frames(10), {{LVMovieFrameImageType, LVMovieFrameImageTypePXPixelBufferRef}}));
        // 0.3 across is x = 48 of 160, or x = 60 of the 200 that the two tracks span. Either way
        // it falls between 40 and 80, where the one's green lies under the other's red.
        return pictureOf(*pixels)(0.3, 0.9);
    };
    auto near = [](Color seen, Color wanted) {
        constexpr int tolerance = 8;
        return std::abs(seen.red - wanted.red) <= tolerance && std::abs(seen.green - wanted.green) <= tolerance
            && std::abs(seen.blue - wanted.blue) <= tolerance;
    };
    // The reference colours are taken from the movie itself, with the upper track on and then off,
    // so that losses from encoding don't enter the comparisons below.
    const Color red = colorAt(*movie);
    top->setEnabled(false);
    const Color green = colorAt(*movie);
    top->setEnabled(true);
    // If the two weren't clearly a red and a green, the expected mixes would prove nothing.
    ASSERT_GT(red.red, 150);
    ASSERT_GT(green.green, 150);

    struct Case {
        GraphicsMode::Mode mode;
        RGBColor color;
        Color wanted;
    };
    // Spreads 8 bits over 16 so that the ends meet: 255 * 257 = 65535.
    const auto sixteen = [](int component) { return std::uint16_t(component * 257); };
    const RGBColor key {sixteen(red.red), sixteen(red.green), sixteen(red.blue)};
    // Blend weighs each component on its own: 0x8000 gives the average, while {0xFFFF, 0, 0} takes
    // red from above and green and blue from below. Transparent drops those pixels of the upper
    // track that match the key, so its own red as key uncovers the green, and a pure green key,
    // which it doesn't have here, changes nothing.
    const Case cases[] {
        {GraphicsMode::DitherCopy, {}, red},
        {GraphicsMode::Blend, {0x8000, 0x8000, 0x8000},
            {(red.red + green.red) / 2, (red.green + green.green) / 2, (red.blue + green.blue) / 2}},
        {GraphicsMode::Blend, {0xFFFF, 0, 0}, {red.red, green.green, green.blue}},
        {GraphicsMode::Transparent, key, green},
        {GraphicsMode::Transparent, {0, 0xFFFF, 0}, red},
    };
    for (const auto& [mode, color, wanted] : cases) {
        // Mode and colour are both set in each round, because the track keeps what the case before
        // left.
        top->setTransferMode(mode);
        top->setOperationColor(color);
        const Color seen = colorAt(*movie);
        EXPECT_TRUE(near(seen, wanted)) << std::hex << mode << ": " << std::dec << seen.red << ", " << seen.green
                                        << ", " << seen.blue;
    }

    // The mode is the file's, and a save keeps it.
    top->setTransferMode(GraphicsMode::Transparent, ZKColorFromRGBColor(key));
    ASSERT_TRUE(movie->writeToFile(directory.file("saved.mov"), {{LVMovieFlatten, true}}));
    auto saved = openEditable(directory.file("saved.mov"));
    EXPECT_EQ(saved->tracks().at(1)->transferMode(), GraphicsMode::Transparent);
    // The right colour here shows that the key was saved too; the mode alone wouldn't uncover the
    // green.
    EXPECT_TRUE(near(colorAt(*saved), green));
}

TEST(MovieServerSettings, ShowsOnlyThePartOfATracksPicturesThatItsSourceRectangleChooses)
{
    auto movie = openEditable(clip({.frameCount = 30, .audioCodec = ""}));
    auto track = movie->tracks().at(0);
    const DWSize whole = track->sourceDimensions();
    ASSERT_FALSE(whole.isEmpty());
    EXPECT_EQ(track->sourcePosition(), DWPoint());
    // Noted before the crop, which must change what fills the track but not the size at which the
    // movie is shown.
    const DWSize shown = movie->naturalSize();
    auto frame = [&] {
        return std::dynamic_pointer_cast<PXPixelBuffer>(
            movie->frameImageAtTime(frames(10), {{LVMovieFrameImageType, LVMovieFrameImageTypePXPixelBufferRef}}));
    };
    ASSERT_EQ(readBarCode(*frame()), 10);

    // The right half of the patches, the bottom quarter of the picture, fills the track.
    track->setSourceDimensions({whole.width / 2, whole.height / 4});
    // The size goes first. For a picture of 160 by 96 it becomes 80 by 24, and from (80, 72) that
    // just reaches the corner; with the whole size still set, this position would run past the
    // edge.
    track->setSourcePosition({whole.width / 2, whole.height * 3 / 4});
    EXPECT_EQ(track->sourcePosition(), DWPoint(whole.width / 2, whole.height * 3 / 4));
    EXPECT_EQ(track->sourceDimensions(), DWSize(whole.width / 2, whole.height / 4));
    EXPECT_EQ(movie->naturalSize(), shown);
    auto cropped = frame();
    ASSERT_TRUE(cropped);
    EXPECT_EQ(DWSize(cropped->width(), cropped->height()), shown);
    const Picture picture = pictureOf(*cropped);
    // The same two colours at three heights show that the patches fill the track from top to
    // bottom and that nothing of the bars above is left.
    for (double y : {0.1, 0.5, 0.9}) {
        EXPECT_LT(picture(0.25, y).distanceTo(patchColors[2]), 24) << y;
        EXPECT_LT(picture(0.75, y).distanceTo(patchColors[3]), 24) << y;
    }

    // Parts outside the picture are refused and change nothing; the whole picture is no crop.
    auto proxy = track->proxy();
    // Sent as server calls because the track's own setters give no status. One rectangle starts
    // beyond the right edge, the other has no width.
    EXPECT_NE(callServerForStatus(routine::setSourcePosition, proxy, DWPoint(whole.width, 0)).status, noErr);
    EXPECT_NE(callServerForStatus(routine::setSourceDimensions, proxy, DWSize(0, 10)).status, noErr);
    EXPECT_EQ(track->sourcePosition(), DWPoint(whole.width / 2, whole.height * 3 / 4));
    // Undone in the opposite order: the position returns to the origin first, so that the whole
    // size fits again.
    track->setSourcePosition({});
    track->setSourceDimensions(whole);
    EXPECT_EQ(readBarCode(*frame()), 10);
}

/// How much neighbouring lines of the bars differ, from 0 to 255.
double combingOf(const PXPixelBuffer& pixels)
{
    const Picture picture = pictureOf(pixels);
    // Takes the upper half of the picture, which keeps the patches at the bottom out of the
    // figure. The height must be at least 4, or there is no pair of lines and the division at the
    // end is by zero.
    const int lines = pixels.height() / 2;
    double sum = 0;
    int count = 0;
    for (int line = 0; line + 1 < lines; ++line) {
        // About 50 columns for each pair of lines. With 96 rows that is 47 pairs, some 2350
        // differences in the average.
        for (double x = 0.01; x < 1; x += 0.02, ++count) {
            // Half a row is added to hit the middle of the pixel. Green alone stands for
            // brightness.
            auto at = [&](int row) { return picture(x, (row + 0.5) / pixels.height()).green; };
            sum += std::abs(at(line) - at(line + 1));
        }
    }
    return sum / count;
}

TEST(MovieServerSettings, JoinsOrDropsTheFieldsOfInterlacedPicturesAsItsHintsSay)
{
    // Each picture weaves two frames: its upper field is one, its lower field the next.
    auto movie = openEditable(clip({.frameCount = 30,
        .audioCodec = "",
        .options = {"-vf",
            "scale=160:96:flags=neighbor,format=rgb24,setsar=1,scale=out_color_matrix=bt601,tinterlace=mode=merge",
            "-r", "15"}}));
    auto track = movie->tracks().at(0);
    // The 30 frames become 15 pictures, each lasting 2/30 of a second. 7/30 lies in the middle of
    // the fourth, which runs from 6/30 to 8/30 and weaves frames 6 and 7.
    auto frame = [&] {
        return std::dynamic_pointer_cast<PXPixelBuffer>(movie->frameImageAtTime(
            LVMakeTime(7, 30), {{LVMovieFrameImageType, LVMovieFrameImageTypePXPixelBufferRef}}));
    };
    const double woven = combingOf(*frame());
    // The later checks compare with half of this value, so they mean something only if the
    // unprocessed picture really combs.
    ASSERT_GT(woven, 5);

    track->setDeinterlaceVideo(true);
    EXPECT_TRUE(track->deinterlaceVideo());
    const double joined = combingOf(*frame());
    EXPECT_LT(joined, woven / 2);

    // Deinterlacing is still on here. The code then reads 6, the earlier of the two woven frames,
    // without a trace of 7.
    track->setSingleFieldVideo(true);
    auto oneField = frame();
    EXPECT_EQ(readBarCode(*oneField), 6) << "the upper field alone";
    EXPECT_LT(combingOf(*oneField), woven / 2);

    track->setDeinterlaceVideo(false);
    track->setSingleFieldVideo(false);
    // With both hints off the combing returns, so they act on how a picture is shown and leave the
    // stored one as it was.
    EXPECT_NEAR(combingOf(*frame()), woven, 1);
    EXPECT_FALSE(movie->isChanged()) << "hints aren't saved, so they leave nothing to save";
}

/// How far the pixels of one line through the colour patches lie from the nearest patch's colour, in all.
int blurOf(const PXPixelBuffer& pixels)
{
    // Pixels within a patch lie near its colour and add little, while the mixed ones at the
    // borders between patches lie far from every patch. The sum therefore grows with the softness
    // of the edges, and with the width, so compare only pictures of the same width.
    const Picture picture = pictureOf(pixels);
    int sum = 0;
    for (int x = 0; x < pixels.width(); ++x) {
        const Color seen = picture((x + 0.5) / pixels.width(), 0.9);
        sum += std::ranges::min(
            patchColors | std::views::transform([&](Color patch) { return seen.distanceTo(patch); }));
    }
    return sum;
}

TEST(MovieServerSettings, ScalesATracksPicturesItselfWithTheSharperFilterWhenAskedForQuality)
{
    auto movie = openEditable(clip({.frameCount = 30, .audioCodec = ""}));
    auto track = movie->tracks().at(0);
    const DWSize stored = track->sourceDimensions();
    const DWSize enlarged {stored.width * 3, stored.height * 3};
    // Three times the size in each direction: 160 by 96 is shown as 480 by 288, while the stored
    // pictures stay as they are.
    track->setDimensions(enlarged);
    struct Consumer : LVImageConsumer {
        // Guards the latest frame, which the movie may deliver on another thread while the test
        // waits for it.
        std::mutex lock;
        std::shared_ptr<PXPixelBuffer> latest;
        void setImageBuffer(const PXImageBufferRef& frame, HostTime) override
        {
            std::lock_guard locked(lock);
            // A frame that isn't a pixel buffer makes this null, and the wait below then goes on.
            latest = std::dynamic_pointer_cast<PXPixelBuffer>(frame);
        }
        void flushImageBuffersAfterHostTime(HostTime) override { }
        std::shared_ptr<PXPixelBuffer> frameOfWidth(double width)
        {
            std::shared_ptr<PXPixelBuffer> found;
            (void)waitUntil([&] {
                std::lock_guard locked(lock);
                // The width tells which kind of frame arrived, as stored or enlarged, and a
                // readable bar code shows that it holds a real picture. A frame of the other width
                // left over from before is passed by.
                found = latest && latest->width() == int(width) && readBarCode(*latest) >= 0 ? latest : nullptr;
                return found != nullptr;
            });
            // Null if no such frame came in time, hence the assertion after each call. Otherwise
            // the caller holds the frame itself, and a newer one may replace the latest.
            return found;
        }
    };
    auto consumer = std::make_shared<Consumer>();
    movie->addImageConsumer(consumer);
    // As stored, to be enlarged where it is shown; then enlarged here.
    auto plain = consumer->frameOfWidth(stored.width);
    ASSERT_TRUE(plain);
    track->setHighQualityVideo(true);
    // Makes the movie deliver another frame under the new setting. It is one frame further than
    // the plain one, which does no harm, since the blur is measured on the patches and not on the
    // bar code.
    movie->stepForward();
    auto sharp = consumer->frameOfWidth(enlarged.width);
    ASSERT_TRUE(sharp);
    EXPECT_EQ(sharp->height(), int(enlarged.height));
    // The edges are those of the filter that the quality asks for, not of the one for frames that pass.
    auto quick = PixelTransfer(PixelTransfer::Quality::Fast).converted(*plain, kPXPixelFormatType_32BGRA, enlarged);
    auto best = PixelTransfer(PixelTransfer::Quality::Best).converted(*plain, kPXPixelFormatType_32BGRA, enlarged);
    ASSERT_TRUE(quick && best);
    // Asks which filter the edges come closer to, instead of comparing pixels, as the frames
    // differ by that one step.
    EXPECT_LT(std::abs(blurOf(*sharp) - blurOf(*best)), std::abs(blurOf(*sharp) - blurOf(*quick)));
}

TEST(MovieServerSettings, KeepsATracksMatteThroughSavesUntilItIsCleared)
{
    // Reads the tracks straight from the file, without the editable movie, so the test sees what a
    // save really wrote.
    auto boxesOf = [](const std::string& path) { return openMovie(ZKURL::fileURLWithPath(path))->composition; };
    auto hasMatte = [](const Composition& movie) {
        // A box starts with four bytes of size, followed by its four letters of type. A box
        // shorter than four bytes would make substr throw.
        return std::ranges::any_of(
            movie.tracks.at(0).otherBoxes, [](const Data& box) { return box.text().substr(4, 4) == "matt"; });
    };
    Composition composition = boxesOf(clip({.frameCount = 15, .audioCodec = ""}));
    // A matte box as a file may hold one; its contents are carried, not read.
    const std::string matte = std::string("\0\0\0\x10", 4) + "mattsomedata";
    // The size says 16: four bytes for itself, four for the type and eight of contents. The length
    // of the first part is given above because its zeros would otherwise end the string.
    composition.tracks.at(0).otherBoxes.push_back(Data::copying(matte));
    TemporaryDirectory directory;
    ASSERT_TRUE(saveMovie(composition, directory.file("matted.mov")));

    auto movie = openEditable(directory.file("matted.mov"));
    auto track = movie->tracks().at(0);
    EXPECT_TRUE(track->hasMask());
    ASSERT_TRUE(movie->writeToFile(directory.file("kept.mov"), {{LVMovieFlatten, true}}));
    EXPECT_TRUE(hasMatte(boxesOf(directory.file("kept.mov"))));

    track->clearMask();
    EXPECT_FALSE(track->hasMask());
    // Clearing is a change to be saved, unlike the field hints above.
    EXPECT_TRUE(movie->isChanged());
    ASSERT_TRUE(movie->writeToFile(directory.file("cleared.mov"), {{LVMovieFlatten, true}}));
    EXPECT_FALSE(hasMatte(boxesOf(directory.file("cleared.mov"))));
    // Frames 0 to 14 still decode, so taking out the matte left the pictures alone.
    EXPECT_THAT(decodedBarCodes(directory.file("cleared.mov")), testing::ElementsAreArray(numbers(0, 14)));
}

TEST(MovieServerSettings, ResizesATracksPicturesWhereTheMovieShowsThem)
{
    auto movie = openEditable(clip({.frameCount = 15}));
    auto video = movie->tracks().front();

    video->setScaledBounds(DWRect(5, 6, 320, 48));
    EXPECT_EQ(video->bounds(), DWRect(5, 6, 320, 48));
    // The movie's size is that of the track's rectangle; the offset (5, 6) isn't added to it.
    EXPECT_EQ(movie->naturalSize(), DWSize(320, 48));
    // True keeps the proportions: the width halves from 320 to 160, so the height follows from 48
    // to 24. The next call passes false, and the height goes back to 48 with the width still 160.
    video->setCurrentWidth(160, 0, true);
    EXPECT_EQ(video->bounds(), DWRect(5, 6, 160, 24));
    video->setCurrentHeight(48, 0, false);
    EXPECT_EQ(video->bounds(), DWRect(5, 6, 160, 48));
    video->setScaledBounds(DWRect(0, 0, 0, 10));
    EXPECT_EQ(video->bounds(), DWRect(5, 6, 160, 48)) << "an empty rectangle changes nothing";

    // The source still has its whole size, so starting at (4, 4) it would reach past the edge. The
    // setter returns nothing; the refusal shows in the unchanged position.
    video->setSourcePosition({4, 4});
    EXPECT_EQ(video->sourcePosition(), DWPoint()) << "no source is cropped";
}

TEST(MovieServerSettings, ShowsATracksOwnApertureSizesInTheirModes)
{
    auto movie = openEditable(clip({.frameCount = 15}));
    auto video = movie->tracks().front();
    EXPECT_FALSE(video->hasApertureModeDimensions());
    // Before it has sizes of its own, the track answers the clean mode with an empty size and the
    // classic mode with its plain dimensions.
    EXPECT_EQ(video->apertureModeDimensionsForMode(LVMovieApertureModeClean), DWSize());
    EXPECT_EQ(video->apertureModeDimensionsForMode(LVMovieApertureModeClassic), DWSize(160, 96));

    video->generateApertureModeDimensions();
    EXPECT_TRUE(video->hasApertureModeDimensions());
    EXPECT_EQ(video->apertureModeDimensionsForMode(LVMovieApertureModeEncodedPixels), DWSize(160, 96));
    // Replaces one of the generated sizes. It counts for the movie once the movie is put into that
    // mode, two lines below.
    video->setApertureModeDimensions({120, 80}, LVMovieApertureModeClean);
    EXPECT_EQ(video->apertureModeDimensionsForMode(LVMovieApertureModeClean), DWSize(120, 80));
    movie->setApertureMode(std::string(LVMovieApertureModeClean));
    EXPECT_EQ(movie->naturalSize(), DWSize(120, 80)) << "the movie is shown at the size it was given";

    video->removeApertureModeDimensions();
    EXPECT_FALSE(video->hasApertureModeDimensions());
    EXPECT_FALSE(movie->tracks().at(1)->hasApertureModeDimensions());
}

TEST(MovieServerSettings, KeepsATracksOwnUserData)
{
    auto movie = openEditable(clip({.frameCount = 15}));
    auto sound = movie->tracks().at(1);
    ASSERT_TRUE(sound->addUserData(Data::copying("ab", 2), fourCC("xtra")));
    sound->setAnnotation("Narrator", fourCC("name"));
    // This copy has to outlive the view of its bytes on the next line. value() throws if the track
    // has no user data.
    Data records = sound->userDataRef().value();
    std::string_view bytes(reinterpret_cast<const char*>(records.data()), records.size());
    // One record is its size, its type and the data: 4 + 4 + 2 = 10, or 0x0A. The view's length is
    // given because the record begins with zeros.
    EXPECT_THAT(bytes, testing::HasSubstr(std::string_view("\0\0\0\x0Axtraab", 10)));
    // Set under the code "name", the annotation is listed under the key that user data has for it.
    EXPECT_EQ(sound->userDataAnnotations()["©nam"], "Narrator");
    EXPECT_NE(movie->userDataAnnotations()["©nam"], "Narrator") << "the movie's are apart";
}

TEST(MovieServerSettings, ListsEachTextChapterTrackOnceFromAnyTrack)
{
    auto movie = openEditable(clip({.frameCount = 30, .chapters = {"One", "Two"}}));
    auto video = movie->tracks().front();
    auto sound = movie->tracks().at(1);
    auto chapters = video->chapterlist();
    ASSERT_TRUE(chapters);
    // Now both tracks point to the same chapter track. Each answer must still hold it once, not
    // once for each reference.
    sound->setChapterlist(chapters);
    EXPECT_EQ(video->textChapterTracks(), std::vector {chapters});
    EXPECT_EQ(sound->textChapterTracks(), std::vector {chapters});

    // The video now has the sound as its chapter list and the sound has none, so nothing refers to
    // the text track any more. The question is put to that track itself, since the answer covers
    // the whole movie.
    video->setChapterlist(sound);
    sound->setChapterlist(nullptr);
    EXPECT_TRUE(chapters->textChapterTracks().empty()) << "a chapter list of sound is no text";
}

TEST(MovieServerSettings, DescribesTracksAsTheModernEngineDoes)
{
    std::string path = clip({.frameCount = 15, .channelCount = 1});
    auto ours = openEditable(path);
    auto modern = LVMovie::movieWithAttributes({{LVMovieFileNameAttribute, path},
        {LVMovieOpenForPlaybackAttribute, true}, {LVMovieOpenAsyncOKAttribute, false}});
    ASSERT_TRUE(modern);
    // Without this, both movies might run on the same engine, and the comparison would hold by
    // itself.
    ASSERT_FALSE(modern->usesKestrane());
    // Index 0 is the picture track and 1 the sound, so values that apply to one kind only are
    // compared on the other kind as well.
    for (std::size_t index : {0u, 1u}) {
        auto track = ours->tracks().at(index);
        auto same = modern->tracks().at(index);
        SCOPED_TRACE(index);
        EXPECT_EQ(track->depthString(), same->depthString());
        EXPECT_EQ(track->channels(), same->channels());
        EXPECT_EQ(track->sampleRateString(), same->sampleRateString());
        EXPECT_EQ(track->sampleSizeString(), same->sampleSizeString());
        EXPECT_EQ(track->audioSampleSize(), same->audioSampleSize());
    }
    auto sound = ours->tracks().at(1);
    // Fixed values besides the comparison: two engines that both answered nothing would agree too.
    EXPECT_EQ(sound->channels(), "Mono");
    EXPECT_EQ(sound->dataFormat(), "mp4a");
    EXPECT_EQ(ours->tracks().front()->channels(), std::nullopt);
    EXPECT_TRUE(sound->isAudioVariableRate());
    EXPECT_FALSE(sound->isExcludedFromAutoSelection());
    EXPECT_FALSE(sound->hasMPEGCharacteristics());
    EXPECT_EQ(sound->metaDataDisplayName(), std::nullopt);
    sound->setDisplayName("Narration");
    EXPECT_EQ(sound->metaDataDisplayName(), "Narration");
}

TEST(MovieServerSettings, ReadsTheTimeCodeOfItsTimeCodeTrack)
{
    struct Case {
        std::string start;
        int framesPerSecond;
        std::string atFrame45;
        std::string duration;
        bool dropsFrames;
    };
    // Without dropping, 45 frames at 30 a second are 1 second and 15 frames. With dropping, two
    // frames after 00:00:59;28 comes 00:01:00;02, as the labels 00 and 01 are skipped at that
    // minute; the 43 frames still to go lead to 00:01:01;15.
    const Case cases[] = {{"01:00:00:00", 30, "01:00:01:15", "00:00:02:00", false},
        {"00:00:59;28", 30, "00:01:01;15", "00:00:02;00", true}};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.start);
        std::string rate = each.dropsFrames ? "30000/1001" : std::to_string(each.framesPerSecond);
        auto movie = openEditable(clip({.container = "mov", .options = {"-timecode", each.start, "-r", rate}}));
        auto track = movie->timeCodeTrack();
        ASSERT_TRUE(track);
        EXPECT_EQ(track->isTimeCodeDropFrame(), each.dropsFrames);
        EXPECT_EQ(track->timeCodeStringForTime(frames(0)), each.start);
        EXPECT_EQ(movie->currentTimeCodeForInfoPanel(), each.start);
        // Frame 45 either way: 45 * 1001 / 30000 seconds at the drop-frame rate, and 45 * 1001 /
        // (30 * 1001) = 1.5 seconds at the plain one.
        movie->setCurrentTime(LVMakeTime(45 * 1001, each.dropsFrames ? 30000 : 30 * 1001));
        EXPECT_EQ(movie->currentTimeCodeForInfoPanel(), each.atFrame45);
        EXPECT_EQ(movie->timeCodeDurationForInfoPanel(), each.duration);
    }
    auto without = openEditable(clip({.frameCount = 15}));
    // Without a time code track there is no string, rather than one that counts from zero.
    EXPECT_EQ(without->currentTimeCodeForInfoPanel(), std::nullopt);
    EXPECT_EQ(without->tracks().front()->timeCodeStringForTime(frames(0)), std::nullopt);
}

} // namespace
} // namespace lumavex::test

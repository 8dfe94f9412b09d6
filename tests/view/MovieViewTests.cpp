/*
 * Exercises the movie view in a window of an in-memory window server: its layout, controller bar,
 * renderers, delegate, printing, input, editing, archiving and dragging. The base fixture offers a
 * three-second movie opened for playback, which a test gives to the view when it is ready to. The
 * derived fixture puts an editable movie of the legacy engine there instead. Much of the work
 * finishes on the run loop, so tests wait on a condition before they look, and drain the loop
 * before they check that nothing was left behind.
 */
#include <lumavex/RenderingViews/LVMoviePenCanvasRendererView.h>
#include <lumavex/RenderingViews/LVMovieViewDWContextRendererView.h>
#include <lumavex/RenderingViews/LVMovieViewRZLayerRendererView.h>
#include <lumavex/RenderingViews/LVMovieViewSurfaceRendererView.h>
#include <lumavex/StdMovieUI/StdMovieUIFastButton.h>
#include <lumavex/StdMovieUI/StdMovieUIPlayPauseButton.h>
#include <lumavex/StdMovieUI/StdMovieUISlider.h>
#include <lumavex/StdMovieUI/StdMovieUIVolumeButton.h>
#include <lumavex/backends/legacy/LVClassicMovieControllerView.h>
#include <lumavex/backends/legacy/LVMovieUndoOperation.h>
#include <lumavex/core/LVLocalizedString.h>
#include <lumavex/platform/base/ZKArchiver.h>
#include <lumavex/platform/base/ZKRunLoop.h>
#include <lumavex/platform/base/ZKUnarchiver.h>
#include <lumavex/platform/graphics/DWPDFPage.h>
#include <lumavex/platform/ui/ZKApplication.h>
#include <lumavex/platform/ui/ZKMenu.h>
#include <lumavex/platform/ui/ZKMenuItem.h>
#include <lumavex/platform/window/MemoryWindowServer.h>
#include <lumavex/view/LVMovieView.h>
#include <lumavex/view/StandardControllerBar.h>
#include <tests/backends/modern/Playback.h>
#include <tests/render/Screenshots.h>
#include <tests/support/TemporaryDirectory.h>

#include <filesystem>
#include <fstream>

namespace lumavex::test {
namespace {

namespace fs = std::filesystem;

// The members are made in the order of their declaration, so the window server is installed before
// the window and the view exist, and its subscription is the last but for nothing to go. The view
// starts without a movie, which lets a test change settings before there is a bar or a renderer.
struct MovieView : testing::Test {
    MovieView() { window->setContentView(view); }

    // The clips run at 30 frames a second, so a time of 1.4 seconds is frame 42. Rounding keeps a
    // time that falls a hair short of a frame from counting as the one before.
    int frameShown() const { return int(std::lround(secondsOf(movie->currentTime()) * 30)); }

    /// The movie in a window of its picture's size, where the bar has no room beneath and lies over the picture.
    [[nodiscard]] std::shared_ptr<LVMovieControllerView> showWithTheBarOverThePicture() const
    {
        window->setFrame({0, 0, 320, 240});
        view->setFrame({0, 0, 320, 240});
        view->setPreservesAspectRatio(true);
        view->setMovie(movie);
        window->makeKeyAndOrderFront();
        window->makeFirstResponder(view);
        EXPECT_TRUE(view->isControllerOverPicture());
        return view->movieControllerView();
    }

    Subscription installation = WindowServer::install(std::make_shared<MemoryWindowServer>());
    std::shared_ptr<ZKWindow> window = std::make_shared<ZKWindow>(DWRect(0, 0, 400, 256));
    std::shared_ptr<LVMovieView> view = std::make_shared<LVMovieView>(DWRect(0, 0, 400, 256));
    // 90 frames last 3 seconds, and the 4:3 shape is what the rectangles expected below are worked
    // out from.
    std::shared_ptr<LVMovie> movie = openForPlayback(clip({.frameCount = 90, .width = 320, .height = 240}));
};

TEST_F(MovieView, FitsThePictureAboveTheBarAndRemembersButtonsForBarsToCome)
{
    // Both calls come before there is a movie, and so before there is a bar with a button to show
    // or hide. The view has to keep the settings itself.
    view->setVolumeButtonVisible(false);
    view->setVolumeButtonVisible(true);
    view->setMovie(movie);
    EXPECT_THAT(view->description(),
        testing::MatchesRegex(
            "<LVMovieView: 0x[0-9a-f]+ frame = \\{\\{0, 0\\}, \\{400, 256\\}\\}, movie = <LVMovie.*>"));
    // The bar takes 16 of the 256 rows, and without a fixed shape the picture is stretched over
    // the remaining 400x240.
    EXPECT_EQ(view->movieBounds(), DWRect(0, 16, 400, 240));
    view->setPreservesAspectRatio(true);
    // In its own shape the picture is 320 wide, which leaves (400 - 320) / 2 = 40 on either side.
    // The bar takes the picture's width, not the view's.
    EXPECT_EQ(view->movieBounds(), DWRect(40, 16, 320, 240));
    EXPECT_EQ(view->movieControllerBounds(), DWRect(40, 0, 320, 16));
    EXPECT_EQ(view->_rendererView()->frame(), DWRect(40, 16, 320, 240));

    // Hiding wins over showing, and bits that name no button are no button.
    EXPECT_FALSE(view->isVolumeButtonVisible());
    EXPECT_FALSE(view->isButtonVisible(0x1));
    view->showButton(0x1);
    EXPECT_FALSE(view->isButtonVisible(0x1));

    view->setControllerVisible(false);
    // At 256 high the picture is 341.33 wide, from 29.33 to 370.67. Its edges go out to the whole
    // pixels 29 and 371, which makes it 342 wide.
    EXPECT_EQ(view->movieBounds(), DWRect(29, 0, 342, 256));
    EXPECT_EQ(view->movieControllerBounds(), DWRect());
    EXPECT_FALSE(view->movieControllerView());
}

TEST_F(MovieView, SizesItselfForAScreenSoThatThePictureIsShownWholeAndAtAWholeScaleWhereItCan)
{
    view->setPreservesAspectRatio(true);
    view->setMovie(movie);
    // The room is what the screen offers, and the size is what the view should answer. The other
    // two say how the view lays itself out once it has that size.
    struct Case {
        DWSize room;
        DWSize size;
        bool isBarOverPicture;
        DWRect picture;
    };
    // The movie is 320x240 and the bar 16 high.
    const Case cases[] = {
        {{1000, 800}, {320, 256}, false, {0, 16, 320, 240}},
        {{320, 240}, {320, 240}, true, {0, 0, 320, 240}},
        {{330, 250}, {320, 240}, true, {0, 0, 320, 240}},
        // Half size, where the room above the bar is a little too small for it.
        {{170, 130}, {160, 120}, true, {0, 0, 160, 120}},
        {{160, 136}, {160, 136}, false, {0, 16, 160, 120}},
        // Neither scale fits, so the picture is fitted above the bar.
        {{200, 200}, {200, 166}, false, {0, 16, 200, 150}},
    };
    // Each answer is applied at once, so that the size promised and the layout that comes of it
    // are checked together. For a room of 200x200, a picture 200 wide is 150 high, and with the
    // bar that makes 166.
    for (const auto& [room, size, isBarOverPicture, picture] : cases) {
        SCOPED_TRACE(testing::Message() << room.width << "x" << room.height);
        EXPECT_EQ(view->sizeFittingMovie(room), size);
        view->setFrame({{}, size});
        EXPECT_EQ(view->isControllerOverPicture(), isBarOverPicture);
        EXPECT_EQ(view->movieBounds(), picture);
        // A bar over the picture starts at the picture's own bottom edge, which is 0 in these
        // cases. Otherwise it lies in the 16 rows right beneath.
        EXPECT_EQ(view->movieControllerBounds().minY(), isBarOverPicture ? 0 : picture.minY() - 16);
        EXPECT_EQ(view->movieControllerBounds().width(), picture.width());
    }
    // A little more room around a picture at its own size centres it, still unscaled.
    view->setFrame({0, 0, 330, 250});
    // The 10 spare pixels each way are split into margins of 5. The bar still lies over the
    // picture, so it starts at the same corner.
    EXPECT_EQ(view->movieBounds(), DWRect(5, 5, 320, 240));
    EXPECT_EQ(view->movieControllerBounds(), DWRect(5, 5, 320, 16));
}

TEST_F(MovieView, KeepsThePicturesShapeThroughTinyAndOddSizesWithEitherEngine)
{
    // Wide, and of a shape that no window size here fits exactly, so each fit rounds.
    const DWSize own {342, 192};
    const std::string wide = clip({.container = "mov", .frameCount = 15, .width = 342, .height = 192});
    // The same file is opened by both routes, and the assertions below make sure that each engine
    // really is under test.
    const std::shared_ptr<LVMovie> engines[] = {openForPlayback(wide), LVMovie::movieWithFile(wide)};
    ASSERT_TRUE(engines[0]->usesOxilMedia());
    ASSERT_TRUE(engines[1]->usesKestrane());
    view->setPreservesAspectRatio(true);
    for (const auto& shown : engines) {
        SCOPED_TRACE(shown->usesKestrane() ? "legacy" : "modern");
        view->setMovie(shown);
        const DWSize usual {1000, 580};
        // The bar leaves 564 of the 580 rows, and a picture 1000 wide needs only about 561.4 of
        // them. So the width decides the scale, and the picture fills it.
        view->setFrame({{}, usual});
        const DWRect first = view->movieBounds();
        ASSERT_EQ(first.width(), 1000);
        // The usual size comes back after the odd ones and must give exactly the first rectangle.
        // A layout worked out from the previous, rounded one would drift away from it.
        const DWSize sizes[] = {{300, 60}, usual, {1, 900}, usual, {7, 3}, {333, 777}, {2, 40}, usual};
        for (const DWSize size : sizes) {
            SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
            view->setFrame({{}, size});
            const DWRect picture = view->movieBounds();
            // Each edge goes out to a whole pixel, so a side may grow by almost two.
            EXPECT_LT(std::abs(picture.width() * own.height / own.width - picture.height()), 2);
            if (size == usual) {
                EXPECT_EQ(picture, first);
            }
        }
        // Resizing the view mustn't write a rounded size back into the movie.
        EXPECT_EQ(shown->naturalSize(), own);
    }
}

TEST_F(MovieView, ShowsABarOverThePictureAtFirstAndAgainWhenThePointerMoves)
{
    const auto bar = showWithTheBarOverThePicture();
    ASSERT_TRUE(bar);
    EXPECT_FALSE(bar->isHidden());
    const auto loop = ZKRunLoop::currentRunLoop();
    // Nothing moves the pointer here, so the bar has to go by itself, well within the 10 seconds.
    EXPECT_TRUE(loop->runUntil([&] { return bar->isHidden(); }, 10));

    ZKEvent moved {{ZKEventType::MouseMoved, window->windowNumber()}};
    moved.locationInWindow = {100, 100};
    window->sendEvent(moved);
    EXPECT_FALSE(bar->isHidden());
    EXPECT_TRUE(loop->runUntil([&] { return bar->isHidden(); }, 10));

    // With room for the bar of its own, the bar stays.
    view->setFrame({0, 0, 320, 256});
    EXPECT_FALSE(view->isControllerOverPicture());
    EXPECT_FALSE(bar->isHidden());
    // The loop runs for the whole 3 seconds when all is well, as this waits for something that
    // mustn't happen.
    EXPECT_FALSE(loop->runUntil([&] { return bar->isHidden(); }, 3));
}

TEST_F(MovieView, TakesSpaceAndTheArrowsWhileItsBarIsHiddenOverThePicture)
{
    const auto bar = showWithTheBarOverThePicture();
    ASSERT_TRUE(bar);
    // The bar has to be hidden before the first key is pressed, and the movie has to have arrived
    // at a known frame, or the steps below would have nothing to be counted from.
    movie->setCurrentTime(frames(10));
    ASSERT_TRUE(waitUntil([&] { return frameShown() == 10; }));
    ASSERT_TRUE(ZKRunLoop::currentRunLoop()->runUntil([&] { return bar->isHidden(); }, 10));

    // Sends the key through the application, not to the view itself, so that the way to the view
    // is tested too.
    auto press = [&](std::string_view key) {
        ZKEvent event {{ZKEventType::KeyDown, window->windowNumber()}};
        event.characters = event.charactersIgnoringModifiers = std::string(key);
        event.keyCode = keyCodeOfCharacters(key);
        ZKApp().sendEvent(event);
    };
    press(" ");
    EXPECT_NE(movie->rate(), 0);
    // A key shows the bar, as the pointer does; each key below finds it gone again, as the still pointer leaves it.
    EXPECT_FALSE(bar->isHidden());
    // The button learns of the new rate from the movie's notice, as it has by the time a person presses again.
    const auto& button = *std::dynamic_pointer_cast<StandardControllerBar>(bar)->bar()->playOrPauseButton();
    ASSERT_TRUE(waitUntil([&] { return button.isPlaying(); }));
    // Hidden by hand, which spares the test the wait for the bar to go by itself.
    bar->setHidden(true);
    press(" ");
    EXPECT_EQ(movie->rate(), 0);
    // Playing has moved the movie on, so it goes back to frame 10 before single steps are counted.
    movie->setCurrentTime(frames(10));
    ASSERT_TRUE(waitUntil([&] { return frameShown() == 10; }));
    // The order matters, as each step starts where the last one ended: right goes from 10 to 11,
    // and left goes back to 10.
    for (auto [key, frame] : {std::pair(ZKRightArrowFunctionKey, 11), {ZKLeftArrowFunctionKey, 10}}) {
        bar->setHidden(true);
        press(key);
        EXPECT_TRUE(waitUntil([&] { return frameShown() == frame; })) << "gave " << frameShown();
    }
}

TEST_F(MovieView, LaysOutItsBarAtASizeAsThoughItHadComeStraightThere)
{
    // Where the bar lies and where its controls lie in it, or nothing for a control that isn't shown.
    auto layoutOf = [](const LVMovieView& shown) {
        const auto host = std::dynamic_pointer_cast<StandardControllerBar>(shown.movieControllerView());
        std::vector<std::optional<DWRect>> places;
        // An empty list means that the view has no standard bar. The caller asserts that the
        // expected list isn't empty, since two empty ones would compare equal and prove nothing.
        if (!host)
            return places;
        const auto& bar = *host->bar();
        places = {host->frame(), bar.frame()};
        for (const ZKView* control : {static_cast<const ZKView*>(bar.volumeButton().get()),
                 static_cast<const ZKView*>(bar.playOrPauseButton().get()),
                 static_cast<const ZKView*>(bar.movieSlider().get()),
                 static_cast<const ZKView*>(bar.reverseButton().get()),
                 static_cast<const ZKView*>(bar.forwardButton().get())})
            places.push_back(control->superview() == &bar ? std::optional(control->frame()) : std::nullopt);
        return places;
    };
    // Each view gets a movie of its own, so the one that is resized and the one that is compared
    // with it share no state.
    auto viewAt = [](DWSize size) {
        const auto made = std::make_shared<LVMovieView>(DWRect({}, size));
        made->setPreservesAspectRatio(true);
        made->setMovie(openForPlayback(clip({.frameCount = 90, .width = 320, .height = 240})));
        return made;
    };
    // The movie is 320x240; each path begins at 400x256, and ends at the size compared.
    const std::vector<DWSize> paths[] = {
        {{1, 1}, {400, 256}},
        {{100, 40}, {400, 256}},
        {{1, 1}, {3, 17}, {320, 240}, {161, 120}},
        {{2, 40}, {7, 3}, {330, 250}},
        {{1, 1}, {1, 900}, {600, 1}, {400, 256}},
    };
    for (const auto& path : paths) {
        const DWSize last = path.back();
        SCOPED_TRACE(testing::Message() << "ending at " << last.width << "x" << last.height);
        // This view goes through every size on the path, while the expected layout comes from a
        // new view that has known only the last. A control dropped at a tiny size and not brought
        // back would show up as a difference.
        const auto traveled = viewAt({400, 256});
        for (const DWSize size : path)
            traveled->setFrame({{}, size});
        const auto expected = layoutOf(*viewAt(last));
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(layoutOf(*traveled), expected);
    }
}

TEST_F(MovieView, PaintsAroundAPictureThatTheEngineDrawsOncePerPlace)
{
    // Where the engine draws the picture itself, only the strips around it are filled: no corner twice.
    const auto wide = std::make_shared<LVMovieView>(DWRect(0, 0, 500, 316));
    wide->setPreservesAspectRatio(true);
    // Half transparent on purpose: where two strips overlapped, the alpha would be 0.75 instead of
    // 0.5.
    wide->setFillColor(DWColor {1, 0, 0, 0.5});
    wide->setImagingModeForcedToPenCanvas(true);
    wide->setMovie(movie);
    ASSERT_TRUE(std::dynamic_pointer_cast<LVMoviePenCanvasRendererView>(wide->_rendererView()));
    // The bar leaves 300 of the 316 rows, so the picture is 400 wide, with a strip of 50 on either
    // side.
    ASSERT_EQ(wide->movieBounds(), DWRect(50, 16, 400, 300));
    const auto image = wide->imageOfRect(wide->bounds());
    // Images count their rows from the top and views from the bottom, so y is turned over: row 0
    // of the view is row 315 of the image.
    const auto at = [&](int x, int y) { return image->colorAt(x, 315 - y); };
    for (const int x : {25, 475}) {
        EXPECT_NEAR(at(x, 150).alpha, 0.5, 0.02) << x;
        // Height 8 is in a corner, beside the bar, and 150 is beside the picture. Equal colours
        // mean that the corner was painted once, like the rest of the strip.
        EXPECT_EQ(at(x, 8), at(x, 150)) << x;
    }
    // The engine would draw here, so the view's own drawing leaves the middle empty.
    EXPECT_EQ(at(250, 150).alpha, 0);
}

TEST_F(MovieView, ChoosesItsRendererByItsOwnSettings)
{
    // With no setting changed, the layer renderer is the one chosen. The steps below change one
    // setting at a time, so that each choice has a single cause.
    view->setMovie(movie);
    EXPECT_TRUE(std::dynamic_pointer_cast<LVMovieViewRZLayerRendererView>(view->_rendererView()));
    view->setDrawSynchronously(true);
    EXPECT_TRUE(std::dynamic_pointer_cast<LVMovieViewDWContextRendererView>(view->_rendererView()));
    view->setDrawSynchronously(false);
    view->setDrawsWithEdgecraftCompatibleColors(true);
    EXPECT_TRUE(std::dynamic_pointer_cast<LVMovieViewSurfaceRendererView>(view->_rendererView()));
    // The colours now go to the surface renderer itself, with no second swap.
    const auto surface = view->_rendererView();
    view->setDrawsWithEdgecraftCompatibleColors(false);
    EXPECT_EQ(view->_rendererView(), surface);

    // A movie that feeds another consumer never gets the pen canvas, even when it is forced.
    const auto other = std::make_shared<LVMovieViewDWContextRendererView>();
    // Stands for a consumer that the application added by itself. The view has to take it into
    // account and mustn't remove it.
    movie->addImageConsumer(other->imageConsumer());
    view->setImagingModeForcedToPenCanvas(true);
    const auto layer = std::dynamic_pointer_cast<LVMovieViewRZLayerRendererView>(view->_rendererView());
    ASSERT_TRUE(layer);

    // Only one consumer of the view's own is with the movie, and none once the movie goes.
    EXPECT_EQ(std::ranges::count(movie->imageConsumers(), layer->imageConsumer()), 1);
    view->setMovie(nullptr);
    EXPECT_FALSE(view->_rendererView());
    // The one that remains is the other renderer's, which the view didn't add.
    EXPECT_EQ(movie->imageConsumers().size(), 1u);
}

TEST_F(MovieView, LetsItsDelegateAlterFramesFromAnyThreadWhileItLasts)
{
    // Without a movie, no renderer sends frames of its own to the delegate meanwhile.
    const auto frame = SBImage::imageWithColor(DWColor::white())->imageByCroppingToRect({0, 0, 8, 8});
    const auto red = SBImage::imageWithColor({1, 0, 0});
    auto delegate = std::make_shared<LVMovieViewDelegate>();
    delegate->viewWillDisplayImage = [&](LVMovieView& seen, const SBImageRef& image) {
        EXPECT_EQ(&seen, view.get());
        EXPECT_EQ(image->extent(), frame->extent());
        return red; // NOLINT(performance-no-automatic-move): captured, so every call copies the one image
    };
    view->setDelegate(delegate);
    const auto alteration = view->frameAlteration();
    SBImageRef altered;
    // The call comes from a thread that isn't the view's. The join makes it safe to read the
    // result on the next line.
    std::thread([&] { altered = alteration->_alteredImageForImage(frame); }).join();
    EXPECT_EQ(altered, red);
    EXPECT_TRUE(alteration->lastImage());

    // A delegate that gives nothing back, or goes, leaves the frame as it is.
    delegate->viewWillDisplayImage = [](LVMovieView&, const SBImageRef&) { return SBImageRef(); };
    EXPECT_EQ(alteration->_alteredImageForImage(frame), frame);
    delegate.reset();
    EXPECT_EQ(alteration->_alteredImageForImage(frame), frame);
    // The window still holds the view after this, and lets go of it in the next statement. The
    // alteration is held by the test, so it outlives the view that gave it.
    view.reset();
    window->setContentView(nullptr);
    drainRunLoop();
    // With the view and the delegate gone there is nobody left to ask, and the frame has to come
    // back as it was, not as null.
    EXPECT_EQ(alteration->_alteredImageForImage(frame), frame);
}

TEST_F(MovieView, SwapsMoviesAndRenderersInMidPlayAndClosesCleanly)
{
    const auto second = openForPlayback(clip({.frameCount = 60}));
    auto delegate = std::make_shared<LVMovieViewDelegate>();
    // Atomic, because frames may be altered on any thread while the test reads the count on its
    // own.
    std::atomic<int> altered = 0;
    delegate->viewWillDisplayImage = [&](LVMovieView&, const SBImageRef& image) {
        ++altered;
        return image;
    };
    view->setDelegate(delegate);
    window->orderFront();
    // The movie changes every round and the renderer settings repeat every three, so in six rounds
    // each of the two movies meets each of the three settings once.
    for (int round = 0; round < 6; ++round) {
        view->setMovie(round % 2 ? second : movie);
        view->movie()->play();
        view->setDrawsWithEdgecraftCompatibleColors(round % 3 == 1);
        view->setDrawSynchronously(round % 3 == 2);
        // The condition never holds, so this simply lets the movie play for a tenth of a second.
        ZKRunLoop::currentRunLoop()->runUntil([] { return false; }, 0.1);
        // Replaces the test's own pointer without telling the view, so from round 4 on the view
        // plays on without a new delegate having been set.
        if (round == 3)
            delegate = std::make_shared<LVMovieViewDelegate>();
    }
    EXPECT_GT(altered.load(), 0);
    window->close();
    window.reset();
    view.reset();
    // Work that was put off until the loop runs gets done here, before the movies are searched for
    // consumers left behind.
    drainRunLoop();
    // Both movies outlive the view, so a renderer that failed to take its consumer away would
    // still be listed. Each one is named, to show which renderer it was.
    for (const auto& each : movie->imageConsumers())
        ADD_FAILURE() << "first keeps " << each->diagnosticString();
    for (const auto& each : second->imageConsumers())
        ADD_FAILURE() << "second keeps " << each->diagnosticString();
}

TEST_F(MovieView, PrintsTheFrameOnScreenFittedToThePage)
{
    view->setMovie(movie);
    // Frame 42 can be told from the others by the bar code in the picture, which is read back from
    // the printed page below.
    movie->setCurrentTime(frames(42));
    ASSERT_TRUE(waitUntil([&] { return frameShown() == 42; }));
    const auto page = DWPDFPage::createWithData(view->dataWithPDFInsideRect({0, 0, 400, 256}));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->size(), DWSize(400, 256));
    auto context = DWContext::createBitmap(400, 256);
    page->draw(*context, {0, 0, 400, 256});
    // Rows of an image count from the top, so a picture 240 high at the bottom of a page 256 high
    // starts at row 16.
    const auto image = DWContext::imageOf(std::move(context));
    // A picture that fits the page keeps its size, at the page's bottom left corner.
    EXPECT_EQ(readBarCode(pictureIn(image, {0, 16, 400, 240})), 42);
    EXPECT_FALSE(view->isPrinting());

    // One that doesn't is scaled down into the page, in its own shape and in the middle.
    const auto small = DWPDFPage::createWithData(view->dataWithPDFInsideRect({0, 0, 200, 100}));
    ASSERT_TRUE(small);
    auto smallContext = DWContext::createBitmap(200, 100);
    small->draw(*smallContext, {0, 0, 200, 100});
    const auto smallImage = DWContext::imageOf(std::move(smallContext));
    // The height decides the scale: 100 / 240 of 400 is 166.67 wide, which leaves 16.67 on either
    // side. The rectangle read is the whole pixels within that.
    EXPECT_EQ(readBarCode(pictureIn(smallImage, {17, 0, 166, 100})), 42);
    // Column 5 is in the left margin, where nothing may be drawn.
    EXPECT_EQ(smallImage->colorAt(5, 50), DWColor::clear());
}

TEST_F(MovieView, PrintsAndCopiesTheFrameAsItsDelegateAltersIt)
{
    const auto red = SBImage::imageWithColor({1, 0, 0});
    auto delegate = std::make_shared<LVMovieViewDelegate>();
    delegate->viewWillDisplayImage = [&](LVMovieView&, const SBImageRef&) {
        return red; // NOLINT(performance-no-automatic-move): captured, so every call copies the one image
    };
    view->setDelegate(delegate);
    view->setMovie(movie);
    movie->setCurrentTime(frames(12));
    ASSERT_TRUE(waitUntil([&] { return frameShown() == 12; }));

    const auto page = DWPDFPage::createWithData(view->dataWithPDFInsideRect({0, 0, 400, 256}));
    ASSERT_TRUE(page);
    auto context = DWContext::createBitmap(400, 256);
    page->draw(*context, {0, 0, 400, 256});
    const auto printed = DWContext::imageOf(std::move(context));
    // The middle of the picture: it starts at row 16 and is 240 high, so its centre is at row 136.
    EXPECT_EQ(printed->colorAt(200, 136), DWColor(1, 0, 0));

    // The frame copied as a picture is altered alike, and has the movie's size.
    const auto copied = ZKImage::initWithData(view->pasteboardProvideDataForType(ZKTIFFPboardType).as<Data>().value());
    ASSERT_TRUE(copied);
    // The view stretches the picture to 400x240, but the copy keeps the movie's 320x240.
    EXPECT_EQ(copied->size(), DWSize(320, 240));
    const auto bitmap = copied->DWImageForPixelSize({320, 240});
    EXPECT_EQ(bitmap->colorAt(160, 120), DWColor(1, 0, 0));

    // Once the delegate stops altering frames, the movie's own frame is what goes.
    delegate->viewWillDisplayImage = nullptr;
    view->setDelegate(delegate);
    const auto plain = view->_currentFrameImage();
    ASSERT_TRUE(plain);
    // The bar code is readable only in an unaltered frame, as the red image has none. So this
    // shows both that the delegate is out of the way and that the frame is still the right one.
    EXPECT_EQ(readBarCode(pictureIn(plain->DWImageForPixelSize({320, 240}))), 12);
}

TEST_F(MovieView, TurnsTheWheelIntoStepsAndVolumeAndIgnoresWildDeltas)
{
    view->setMovie(movie);
    movie->setVolume(0.5);
    const auto wheel = [&](double dx, double dy) {
        ZKEvent event;
        event.type = ZKEventType::ScrollWheel;
        event.deltaX = dx;
        event.deltaY = dy;
        view->scrollWheel(event);
    };
    movie->setCurrentTime(frames(10));
    struct Turn {
        double dy;
        int frame;
    };
    // Each turn starts where the last ended. A part of a step counts as a whole one: 0.3 goes from
    // 10 to 11, and -2.6 goes back three, to 8. A delta that is no number goes one step forward,
    // to 9, and a huge one stops at the first frame.
    for (auto [dy, frame] : {Turn {0.3, 11}, Turn {-2.6, 8}, Turn {std::nan(""), 9}, Turn {-1e300, 0}}) {
        wheel(0, dy);
        EXPECT_TRUE(waitUntil([&] { return frameShown() == frame; })) << dy << " gave " << frameShown();
    }
    // A sideways delta that isn't finite is ignored, and the volume stays exactly what it was.
    wheel(std::nan(""), 0);
    wheel(std::numeric_limits<double>::infinity(), 0);
    EXPECT_EQ(movie->volume(), 0.5f);
    wheel(4, 0);
    // Each unit sideways is worth 0.05, and a positive one lowers the volume: 0.5 - 4 × 0.05 =
    // 0.3. Floating-point steps make the comparison approximate.
    EXPECT_FLOAT_EQ(movie->volume(), 0.3f);
    // However large the delta, the volume stops at its upper end of 1.
    wheel(-1e9, 0);
    EXPECT_EQ(movie->volume(), 1.0f);
}

TEST_F(MovieView, PlaysWithCommandArrowsAndTakesNoOtherKeyEquivalent)
{
    view->setMovie(movie);
    ZKEvent key;
    key.type = ZKEventType::KeyDown;
    key.modifierFlags = ZKCommandKeyMask;
    key.charactersIgnoringModifiers = ZKLeftArrowFunctionKey;
    EXPECT_TRUE(view->performKeyEquivalent(key));
    // Command with the left arrow plays backwards at normal speed.
    EXPECT_EQ(movie->rate(), -1);
    key.charactersIgnoringModifiers = "x";
    EXPECT_FALSE(view->performKeyEquivalent(key));
    // The right arrow without Command is no key equivalent, so the view leaves it to the ordinary
    // handling of keys.
    key.modifierFlags = 0;
    key.charactersIgnoringModifiers = ZKRightArrowFunctionKey;
    EXPECT_FALSE(view->performKeyEquivalent(key));

    // Typed text with no dead key before it has no key event to stand on.
    view->insertText("é");
    // Still playing backwards, so neither the refused keys nor the text had any effect on the
    // movie.
    EXPECT_EQ(movie->rate(), -1);
}

TEST_F(MovieView, OffersThePlaybackAndEditingCommandsThatApply)
{
    // The least that the view can be asked about: a command's name, with no menu or button behind
    // it.
    struct Item final : ZKValidatedUserInterfaceItem {
        explicit Item(std::string name)
            : name(std::move(name))
        {
        }
        std::string name;
        std::string action() const override { return name; }
        int tag() const override { return 0; }
    };
    const auto enabled = [&](std::string action) { return view->validateUserInterfaceItem(Item(std::move(action))); };
    // Without a movie there is nothing to play, so the command is off.
    EXPECT_FALSE(enabled("play:"));
    view->setMovie(movie);
    EXPECT_TRUE(enabled("play:"));
    // The movie isn't playing, so there is nothing to pause. Below, cutting is off because the
    // movie isn't editable, and a name that the view doesn't know is off too.
    EXPECT_FALSE(enabled("pause:"));
    EXPECT_TRUE(enabled("stepForward:"));
    EXPECT_FALSE(enabled("cut:"));
    EXPECT_FALSE(enabled("zoomIn:"));
    EXPECT_FALSE(enabled("frobnicate:"));

    // Editing a movie that isn't editable raises before anything happens; "undo" never does.
    EXPECT_THROW(view->doEditOperation(LVEditCommandCut), ZKException);
    EXPECT_NO_THROW(view->doEditOperation(LVEditCommandUndo));

    const auto menu = view->menuForEvent({});
    ASSERT_TRUE(menu);
    std::vector<std::string> actions;
    // Separators have no action, and show up as the empty strings in the list below.
    for (const auto& item : menu->itemArray())
        actions.push_back(item->action());
    EXPECT_THAT(actions,
        testing::ElementsAre(
            "play:", "pause:", "", "undo:", "redo:", "", "cut:", "copy:", "paste:", "", "selectAll:", "selectNone:"));
    // A second request answers with the very same menu, not an equal one.
    EXPECT_EQ(view->menuForEvent({}), menu);
}

/// A movie of the legacy engine, in a view.
struct EditableMovieView : MovieView {
    // The movie is opened from a copy in the test's own directory, so nothing done to it can reach
    // the clip itself. The base fixture's movie remains at hand for tests that need a second one.
    EditableMovieView()
    {
        fs::copy_file(clip({.container = "mov", .frameCount = 90}), path);
        edited = LVMovie::movieWithFile(path);
        edited->setEditable(true);
        view->setMovie(edited);
    }

    // Declared before the path, which is made from it, and so it also goes after the movie that
    // has the file open.
    TemporaryDirectory directory;
    std::string path = directory.file("edited.mov");
    std::shared_ptr<LVMovie> edited;

    /// Of the window, in its coordinates.
    [[nodiscard]] ZKEvent mouseEvent(ZKEventType type, DWPoint location) const
    {
        ZKEvent event {{type, window->windowNumber()}};
        event.locationInWindow = location;
        return event;
    }
};

TEST_F(EditableMovieView, UndoesThroughItsWindowAndNotOnceTheViewHasGone)
{
    ASSERT_NE(view->serverViewProxy(), 0);
    ASSERT_TRUE(std::dynamic_pointer_cast<LVClassicMovieControllerView>(view->movieControllerView()));
    // A selection is a start and a duration, so this is the second of the three seconds, and
    // cutting it leaves 2.
    edited->setSelection({frames(30), frames(30)});
    view->cut();
    EXPECT_EQ(secondsOf(edited->duration()), 2);
    const auto undoManager = window->undoManager();
    EXPECT_EQ(undoManager->undoActionName(), "Cut");
    undoManager->undo();
    EXPECT_EQ(secondsOf(edited->duration()), 3);
    undoManager->redo();
    EXPECT_EQ(secondsOf(edited->duration()), 2);

    // Now the first second goes, which leaves 1 and gives the undo manager an edit whose view is
    // about to vanish.
    edited->setSelection({frames(0), frames(30)});
    view->cut();
    EXPECT_EQ(secondsOf(edited->duration()), 1);
    window->setContentView(nullptr);
    view.reset();
    // The test still holds the undo manager, so it can be asked after the view has gone. It must
    // neither reach for that view nor change the movie, which stays at 1 second.
    undoManager->undo();
    EXPECT_EQ(secondsOf(edited->duration()), 1);
}

TEST_F(EditableMovieView, WritesPromisedFilesUnderNamesThatNothingElseHas)
{
    edited->setSelection({frames(0), frames(15)});
    edited->setCopyright("Ours");
    edited->setUserData(Data::copying("xy", 2), fourCC("xtra"), 1);
    TemporaryDirectory drop;
    const std::string base = LVLocalizedStringFromKey("lvMovieViewClippingName");
    // A planted link is taken as a name in use, and not followed.
    const std::string bait = drop.file("bait");
    std::ofstream(bait) << "keep";
    // The link has the first name that the view would choose, so the clipping has to take the
    // next, which ends in 2.
    fs::create_symlink(bait, drop.file(base + "1"));
    EXPECT_THAT(view->namesOfPromisedFilesDroppedAtDestination(ZKURL::fileURLWithPath(drop.path().string())),
        testing::ElementsAre(base + "2"));
    // It refers to the samples of the movie that it was cut from.
    const auto clipping = LVMovie::movieWithFile(drop.file(base + "2"));
    ASSERT_TRUE(clipping);
    EXPECT_EQ(secondsOf(clipping->duration()), 0.5);
    EXPECT_EQ(clipping->copyright(), "Ours");
    EXPECT_EQ(clipping->userDataOfType(fourCC("xtra")), Data::copying("xy", 2));
    // Had the view written through the link, these four letters would be gone.
    std::ifstream kept(bait);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep");

    // A destination that is no file URL gets no file, and so no names.
    EXPECT_TRUE(view->namesOfPromisedFilesDroppedAtDestination(*ZKURL::URLWithString("http://example.com/")).empty());
}

TEST_F(EditableMovieView, SurvivesItsArchiveAndADamagedOneGivesNothing)
{
    view->setFillColor(DWColor {0.2, 0.4, 0.6});
    view->setPreservesAspectRatio(true);
    view->setControllerVisible(false);
    // What the application put into the view stays out of its archive, as the view's own parts do.
    view->addSubview(std::make_shared<ZKView>(DWRect(0, 0, 20, 20)));
    const Data archive = ZKArchiver::archivedDataWithRootObject(Value(std::static_pointer_cast<ZKObject>(view)));
    // These pair the names in the archive with the types that decoding may make.
    const ZKDecoder::Classes classes {
        ArchivedClass::of<LVMovieView>("LVMovieView"), ArchivedClass::of<LVMovie>("LVMovie")};
    const auto twin = ZKUnarchiver::unarchiveObjectWithData(archive.bytes(), classes).object<LVMovieView>();
    ASSERT_TRUE(twin);
    EXPECT_EQ(twin->fillColor(), (DWColor {0.2, 0.4, 0.6}));
    EXPECT_TRUE(twin->preservesAspectRatio());
    EXPECT_FALSE(twin->isControllerVisible());
    ASSERT_TRUE(twin->movie());
    EXPECT_TRUE(twin->isEditable());
    // The movie came back with the view, at its full 3 seconds.
    EXPECT_EQ(secondsOf(twin->movie()->duration()), 3);
    // Its renderer was made afresh, not decoded, and nothing else came back.
    ASSERT_EQ(twin->subviews().size(), 1u);
    EXPECT_EQ(twin->subviews().front(), twin->_rendererView());

    std::string damaged(reinterpret_cast<const char*>(archive.bytes().data()), archive.size());
    // XOR with a value that isn't 0 changes each byte that it touches, so every seventh byte of
    // the archive is certain to be wrong.
    for (std::size_t at = 0; at < damaged.size(); at += 7)
        damaged[at] = char(damaged[at] ^ 0x5a);
    // Damage has to end in a null result, not in an exception or a view that is half filled in.
    EXPECT_FALSE(ZKUnarchiver::unarchiveObjectWithData(
        Bytes(reinterpret_cast<const std::uint8_t*>(damaged.data()), damaged.size()), classes)
            .object<LVMovieView>());
}

TEST_F(EditableMovieView, PastesTheMoviesDroppedOnItAndRefusesItsOwn)
{
    // The file in the middle of the list doesn't exist. It must be passed over without stopping
    // the ones after it.
    const auto pasteboard = std::make_shared<ZKPasteboard>();
    pasteboard->setPropertyList(
        std::vector<std::string> {clip({.frameCount = 15}), "/no/such/movie.mov", clip({.frameCount = 30})},
        ZKFilenamesPboardType);
    // A source that offers a copy among other operations is answered with the copy alone.
    ZKDraggingInfo drag {.draggingPasteboard = pasteboard, .draggingSourceOperationMask = ZKDragOperation(17)};
    EXPECT_EQ(view->draggingEntered(drag), ZKDragOperation::Copy);
    // 17 is 16 + 1. What was accepted before was the 1, as 16 alone is refused here.
    drag.draggingSourceOperationMask = ZKDragOperation(16);
    EXPECT_EQ(view->draggingEntered(drag), ZKDragOperation::None);
    drag.draggingSourceOperationMask = ZKDragOperation::Copy;
    EXPECT_TRUE(view->performDragOperation(drag));
    // The movie's 3 seconds, and 0.5 and 1 from the two files that exist. The three names count as
    // one edit, "Drop".
    EXPECT_EQ(secondsOf(edited->duration()), 4.5);
    EXPECT_EQ(window->undoManager()->undoActionName(), "Drop");

    // Only the source differs from the drop that was just accepted, so it is the source that makes
    // the view refuse.
    drag.draggingSource = view;
    EXPECT_EQ(view->draggingEntered(drag), ZKDragOperation::None);
}

TEST_F(EditableMovieView, EndsADragOnItsBarCleanlyWhateverHappensMidway)
{
    window->orderFront();
    // Height 8 is the middle of the bar, which is 16 high, so these events are on the bar at any x
    // used here.
    const auto at = [&](ZKEventType type, double x) { return mouseEvent(type, {x, 8}); };
    enum class Midway { MovieSwapped, TakenOut, WindowClosed };
    // The order matters: closing the window comes last, as the rounds before it still need the
    // window open.
    for (const Midway midway : {Midway::MovieSwapped, Midway::TakenOut, Midway::WindowClosed}) {
        SCOPED_TRACE(int(midway));
        // The round before took the view away, so a new one is made for this round.
        if (!view) {
            view = std::make_shared<LVMovieView>(DWRect(0, 0, 400, 256));
            window->setContentView(view);
        }
        view->setMovie(edited);
        // Unless the movie changes, the view leaves the window, which held it, and only the drag holds it then.
        const std::weak_ptr<LVMovieView> held = view;
        // mouseDown doesn't return until the button is up, so what happens midway has to be
        // planned ahead. The timer fires inside that call, posts a first drag and leaves the
        // change to a later turn of the loop. The last two events then let the tracking end.
        const auto plan = ZKTimer::timerWithTimeInterval(0.01, false, [&] {
            ZKApp().postEvent(at(ZKEventType::LeftMouseDragged, 200));
            ZKRunLoop::currentRunLoop()->perform([&] {
                if (midway == Midway::MovieSwapped) {
                    view->setMovie(movie);
                } else {
                    if (midway == Midway::WindowClosed)
                        window->close();
                    window->setContentView(nullptr);
                    view.reset();
                }
                ZKApp().postEvent(at(ZKEventType::LeftMouseDragged, 300));
                ZKApp().postEvent(at(ZKEventType::LeftMouseUp, 300));
            });
        });
        // Added for the common modes, as the loop may run in another mode than the default one
        // while a drag is followed.
        ZKRunLoop::currentRunLoop()->add(plan, ZKRunLoopCommonModes);
        // As the window calls it, through a plain pointer.
        LVMovieView* const pressed = view.get();
        pressed->mouseDown(at(ZKEventType::LeftMouseDown, 100));
        // Swapping the movie leaves the view in its window. In the other two cases the drag was
        // its last holder, so it has to be gone once mouseDown returns. The plain pointer mustn't
        // be used after that.
        EXPECT_EQ(held.expired(), midway != Midway::MovieSwapped);
        drainRunLoop();
        // Whether the movie was swapped or the view went, no renderer may still be attached to it.
        EXPECT_TRUE(edited->imageConsumers().empty());
    }
}

TEST_F(EditableMovieView, KeepsTheClickThatFollowsAPressOnItsBar)
{
    window->orderFront();
    const auto at = [&](ZKEventType type, double x, double time) {
        ZKEvent event = mouseEvent(type, {x, 8});
        event.timestamp = time;
        return event;
    };
    // All of this is queued before the press is handled, as when the program lags behind the hand.
    // Handling the press has to use up everything to the release at time 2, and leave the new
    // press at time 3.
    ZKApp().postEvent(at(ZKEventType::LeftMouseDragged, 120, 1));
    ZKApp().postEvent(at(ZKEventType::MouseMoved, 120, 1.5));
    ZKApp().postEvent(at(ZKEventType::LeftMouseUp, 120, 2));
    ZKApp().postEvent(at(ZKEventType::LeftMouseDown, 140, 3));
    view->mouseDown(at(ZKEventType::LeftMouseDown, 100, 0));
    ASSERT_EQ(view->mouseDownTarget(), LVMovieView::MouseDownTarget::ControllerBar);
    // A limit of 0 takes only what is queued already. The first event found is the new press,
    // which shows both that it was kept and that the old drag, move and release are gone.
    const auto next = ZKApp().nextEventMatchingMask(ZKMouseEventMask, 0);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->type, ZKEventType::LeftMouseDown);
    EXPECT_EQ(next->locationInWindow.x, 140);
}

TEST_F(EditableMovieView, EndsADragOfItsMovieWhenTheWindowClosesMidway)
{
    window->orderFront();
    // Height 120 is in the picture, above the bar, so the press begins a drag of the movie itself.
    const auto at = [&](ZKEventType type, double x) { return mouseEvent(type, {x, 120}); };
    const std::weak_ptr<LVMovieView> held = view;
    // Set only by the planned closing, so it shows that the view went while the drag was still
    // being followed and not afterwards.
    bool wasDragging = false;
    const auto plan = ZKTimer::timerWithTimeInterval(0.01, false, [&] {
        ZKApp().postEvent(at(ZKEventType::LeftMouseDragged, 150));
        ZKRunLoop::currentRunLoop()->perform([&] {
            wasDragging = true;
            window->close();
            window->setContentView(nullptr);
            view.reset();
            ZKApp().postEvent(at(ZKEventType::LeftMouseUp, 200));
        });
    });
    ZKRunLoop::currentRunLoop()->add(plan, ZKRunLoopCommonModes);
    LVMovieView* const pressed = view.get();
    pressed->mouseDown(at(ZKEventType::LeftMouseDown, 100));
    // Asked before the drag, as the view is gone once mouseDragged returns and the pointer no
    // longer leads anywhere. Unlike a press on the bar, this one returns at once, and the waiting
    // is done in mouseDragged.
    ASSERT_EQ(pressed->mouseDownTarget(), LVMovieView::MouseDownTarget::Movie);
    pressed->mouseDragged(at(ZKEventType::LeftMouseDragged, 110));
    EXPECT_TRUE(wasDragging);
    EXPECT_TRUE(held.expired());
    drainRunLoop();
    EXPECT_TRUE(edited->imageConsumers().empty());
}

TEST(ClassicControllerPicture, IsDrawnOnlyFromABlockThatHoldsIt)
{
    // 4 by 3 pixels of 4 bytes each: 48 bytes. One byte fewer is refused. Sides of 2^30 need 2^62
    // bytes, which would wrap to 0 in 32-bit arithmetic and seem to fit. A negative side is
    // refused as well.
    std::vector<std::uint8_t> pixels(4 * 3 * 4, 0xff);
    EXPECT_TRUE(LVClassicControllerPicture(Data::copying(pixels.data(), pixels.size()), 4, 3));
    EXPECT_FALSE(LVClassicControllerPicture(Data::copying(pixels.data(), pixels.size() - 1), 4, 3));
    EXPECT_FALSE(LVClassicControllerPicture(Data::copying(pixels.data(), pixels.size()), 1 << 30, 1 << 30));
    EXPECT_FALSE(LVClassicControllerPicture(Data::copying(pixels.data(), pixels.size()), -4, 3));
}

} // namespace
} // namespace lumavex::test

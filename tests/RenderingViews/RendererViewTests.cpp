#include <lumavex/RenderingViews/LVMoviePenCanvasRendererView.h>
#include <lumavex/RenderingViews/LVMovieVideoProviderMorivaComposerOnly.h>
#include <lumavex/RenderingViews/LVMovieViewDWContextRendererView.h>
#include <lumavex/RenderingViews/LVMovieViewRZLayerRendererView.h>
#include <lumavex/RenderingViews/LVMovieViewSurfaceRendererView.h>
#include <lumavex/RenderingViews/LVVideoRendererNetloomOnly.h>
#include <lumavex/RenderingViews/ViewClipRegion.h>
#include <lumavex/platform/base/ZKUserDefaults.h>
#include <lumavex/platform/oxil/OxilCaptionCommand.h>
#include <lumavex/platform/ui/ZKWindow.h>
#include <lumavex/platform/window/MemoryWindowServer.h>
#include <tests/backends/modern/Playback.h>
#include <tests/render/Screenshots.h>

namespace lumavex::test {
namespace {

struct InWindow : testing::Test {
    InWindow()
    {
        window->setBackgroundColor(green);
        window->orderFront();
    }

    DWImageRef screenshot() const { return static_cast<MemoryWindow&>(*window->serverWindow()).screenshot(); }
    testing::AssertionResult shows(int number)
    {
        return comesToShow(number, [&] { return pictureIn(screenshot()); });
    }
    /// Whether a band of the window, measured in fractions from its top, has anything white or black in it.
    bool hasTextBetween(double top, double bottom) const
    {
        const Picture picture = pictureIn(screenshot());
        for (double y = top; y < bottom; y += 0.005) {
            for (double x = 0; x < 1; x += 0.005) {
                if (const Color color = picture(x, y);
                    std::max({color.red, color.green, color.blue}) - std::min({color.red, color.green, color.blue})
                    < 20)
                    return true;
            }
        }
        return false;
    }

    Subscription installation = WindowServer::install(std::make_shared<MemoryWindowServer>());
    std::shared_ptr<ZKWindow> window = std::make_shared<ZKWindow>(DWRect(100, 100, 640, 384));
    std::shared_ptr<LVMovie> movie = openForPlayback(clip({.subtitles = {"Hello there", "Again"}}));
};

struct EachRenderer : InWindow, testing::WithParamInterface<std::string> { };

INSTANTIATE_TEST_SUITE_P(Views, EachRenderer, testing::Values("Layer", "Drawing", "Surface", "OpenGL"),
    [](const auto& row) { return row.param; });

TEST_P(EachRenderer, ShowsTheMoviePausedSoughtResizedAndPlaying)
{
    const Subscription acceleration
        = ZKUserDefaults::libraryDefaults().overriding(ROXSoftwareCountsAsAcceleratedKey, GetParam() == "OpenGL");
    std::shared_ptr<ZKView> view;
    if (GetParam() == "Layer")
        view = std::make_shared<LVMovieViewRZLayerRendererView>();
    else if (GetParam() == "Drawing")
        view = std::make_shared<LVMovieViewDWContextRendererView>();
    else
        view = std::make_shared<LVMovieViewSurfaceRendererView>();
    window->setContentView(view);
    movie->addImageConsumer(dynamic_cast<LVImageConsumerVendor&>(*view).imageConsumer());
    EXPECT_TRUE(shows(0));

    movie->setCurrentTime(frames(37));
    EXPECT_TRUE(shows(37));
    window->setContentSize({300, 240});
    EXPECT_TRUE(waitUntil([&] { return screenshot()->width() == 300; }));
    EXPECT_TRUE(shows(37));
    movie->play();
    EXPECT_TRUE(shows(59));

    // Everything goes in mid-play.
    movie->setCurrentTime(frames(0));
    movie->play();
    EXPECT_TRUE(waitUntil([&] { return secondsOf(movie->currentTime()) > 0.1; }));
    window->close();
}

struct MovieLayer : InWindow {
    MovieLayer()
    {
        window->contentView()->setWantsLayer(true);
        layer->setFrame(window->contentView()->bounds());
        window->contentView()->layer()->addSublayer(layer);
    }

    std::shared_ptr<LVMovieLayer> layer = LVMovieLayer::layerWithMovie(movie);
};

TEST_F(MovieLayer, FollowsItsMovie)
{
    EXPECT_TRUE(shows(0));
    const auto other = openForPlayback(clip({.firstFrame = 100}));
    const auto consumers = movie->imageConsumers();
    layer->setMovie(other);
    EXPECT_THAT(movie->imageConsumers(), testing::IsEmpty());
    EXPECT_EQ(other->imageConsumers(), consumers);
    EXPECT_TRUE(shows(100));
}

TEST_F(MovieLayer, ShowsNoPictureOfAnEarlierMovie)
{
    EXPECT_TRUE(shows(0));
    layer->setMovie(openForPlayback(clip({.videoCodec = ""})));
    EXPECT_TRUE(waitUntil([&] { return testing::Value(screenshot()->colorAt(5, 5), isColor(green)); }));
}

TEST_F(MovieLayer, IsEmptyWithoutAMovie)
{
    EXPECT_TRUE(shows(0));
    layer->setMovie(nullptr);
    EXPECT_TRUE(waitUntil([&] { return testing::Value(screenshot()->colorAt(5, 5), isColor(green)); }));
    layer->setMovie(movie);
    EXPECT_TRUE(shows(0));
}

TEST_F(MovieLayer, ShowsSubtitlesAtTheirTimes)
{
    movie->setSubtitlesVisible(true);
    movie->setPostsNonForcedSubtitleDidChangeNotifications(true);
    movie->setCurrentTime(frames(35));
    ASSERT_TRUE(waitUntil([&] {
        return !layer->sublayers().empty() && readBarCode(pictureIn(screenshot())) == 35 && hasTextBetween(0.85, 1);
    }));
    EXPECT_EQ(layer->sublayers()[0]->frame(), DWRect(0, 0, 640, 0.15 * 384));
    movie->setCurrentTime(frames(55));
    EXPECT_TRUE(waitUntil([&] { return !hasTextBetween(0.85, 1); }));

    ZKNotificationCenter::defaultCenter().postNotificationName(LVMovieDidSuspendSubtitleChangeNotification, movie);
    EXPECT_THAT(layer->sublayers(), testing::IsEmpty());
}

TEST_F(MovieLayer, ShowsCaptions)
{
    auto send = [&](OxilCaptionCommand command, OxilCaptionCommandData data) {
        data.channel = 1;
        ZKNotificationCenter::defaultCenter().postNotificationName(LVMovieClosedCaptionDidChangeNotification, movie,
            {{LVMovieClosedCaptionNotificationCommandParameter, command},
                {LVMovieClosedCaptionNotificationCommandDataParameter,
                    Data(Bytes(reinterpret_cast<const std::uint8_t*>(&data), sizeof data), nullptr)}});
    };
    ASSERT_TRUE(shows(0));
    EXPECT_FALSE(hasTextBetween(0.8, 1));
    send(OxilCaptionCommand::ResumeDirectCaptioning, {});
    send(OxilCaptionCommand::PreambleAddressCode, {.row = 15});
    send(OxilCaptionCommand::Character, {.character = u'A'});
    EXPECT_TRUE(waitUntil([&] { return hasTextBetween(0.8, 1); }));
    layer->setMovie(nullptr);
    EXPECT_THAT(layer->sublayers(), testing::IsEmpty());
}

struct Host final : ZKView, RendererViewHost {
    bool isPrinting() const override { return printing; }
    bool _movieIsOpaque() const override { return true; }
    Value valueForKey(std::string_view key) override { return values[key]; }
    void setValue(const Value& value, std::string_view key) override
    {
        const ChangingKey changing(*this, key);
        values.set(key, value);
    }

    bool printing = false;
    Dictionary values;
};

TEST_F(InWindow, TheLayerVariantFollowsItsHost)
{
    const auto host = std::make_shared<Host>();
    const auto view = std::make_shared<LVMovieViewRZLayerRendererView>();
    host->setValue(movie, "movie");
    host->setValue(red.withAlpha(0.5), "fillColor");
    host->addSubview(view);
    EXPECT_FALSE(view->isOpaque());
    host->setValue(red, "fillColor");
    EXPECT_TRUE(view->isOpaque());
    host->printing = true;
    EXPECT_FALSE(view->isOpaque());

    ZKNotificationCenter::defaultCenter().postNotificationName(LVMovieSubtitleDidChangeNotification, movie);
    EXPECT_EQ(view->layer()->sublayers().size(), 1U);
    host->setValue(nullptr, "movie");
    EXPECT_THAT(view->layer()->sublayers(), testing::IsEmpty());
    EXPECT_THROW(view->setLayer(RZLayer::layer()), ZKException);
}

TEST_F(InWindow, PenCanvasViewsShareTheWindowUntilTheLastLeaves)
{
    using enum ServerWindow::SharingState;
    window->serverWindow()->setSharingState(None);
    const std::array views {std::make_shared<LVMoviePenCanvasRendererView>(DWRect(0, 0, 50, 50)),
        std::make_shared<LVMoviePenCanvasRendererView>(DWRect(60, 0, 50, 50))};
    for (const auto& view : views) {
        view->setMovie(movie);
        window->contentView()->addSubview(view);
    }
    window->displayIfNeeded();
    views[0]->removeFromSuperview();
    EXPECT_EQ(window->serverWindow()->sharingState(), ReadWrite);
    views[1]->removeFromSuperview();
    EXPECT_EQ(window->serverWindow()->sharingState(), None);
}

TEST_F(InWindow, AViewsRegionIsCutByItsAncestors)
{
    const auto parent = std::make_shared<ZKView>(DWRect(0, 0, 60, 384));
    const auto view = std::make_shared<ZKView>(DWRect(10.4, 20.6, 100, 50));
    parent->addSubview(view);
    std::array<DWPoint, 4> corners;
    DWSRegion region;
    EXPECT_FALSE(LVGetCornersAndDisplayClipRegionMatchingView(*view, &corners, &region));
    window->contentView()->addSubview(parent);
    ASSERT_TRUE(LVGetCornersAndDisplayClipRegionMatchingView(*view, &corners, &region));
    EXPECT_THAT(
        corners, testing::ElementsAre(DWPoint {11, 314}, DWPoint {110, 314}, DWPoint {110, 363}, DWPoint {11, 363}));
    EXPECT_THAT(region.rects(), testing::ElementsAre(DWRect(11, 314, 49, 49)));
    parent->setHidden(true);
    EXPECT_TRUE(LVGetCornersAndDisplayClipRegionMatchingView(*view, nullptr, &region) && region.isEmpty());
}

TEST(PullingClients, HearOfFramesAndGetThem)
{
    const auto movie = openForPlayback(clip());
    const auto provider = std::make_shared<LVMovieVideoProviderMorivaComposerOnly>();
    const auto drawer = std::make_shared<LVVideoRendererNetloomOnly>();
    provider->scheduleInRunLoop(*ZKRunLoop::currentRunLoop(), ZKDefaultRunLoopMode);

    PXPixelBufferRef pulled;
    const auto context = DWContext::createBitmap(160, 96);
    auto& center = ZKNotificationCenter::defaultCenter();
    const Subscription pulling
        = center.addObserver(LVMovieVideoProviderMorivaComposerOnlyCurrentPixelBufferDidChangeNotification, provider,
            [&](const ZKNotification&) { pulled = provider->copyCurrentPixelBuffer(); });
    const Subscription drawing = center.addObserver(
        LVVideoRendererNetloomOnlyNewImageAvailableNotification, drawer, [&](const ZKNotification&) {
            const ZKGraphicsContext current(*context);
            drawer->drawInRect({0, 0, 160, 96});
        });
    provider->setMovie(movie);
    drawer->setMovie(movie);
    movie->setCurrentTime(frames(12));
    EXPECT_TRUE(
        waitUntil([&] { return pulled && readBarCode(*pulled) == 12 && readBarCode(*context->pixelBuffer()) == 12; }));

    // Neither keeps a picture of a movie that has gone.
    context->setFillColor(green);
    context->fillRect({0, 0, 160, 96});
    provider->setMovie(nullptr);
    drawer->setMovie(nullptr);
    EXPECT_FALSE(provider->copyCurrentPixelBuffer());
    const ZKGraphicsContext current(*context);
    drawer->drawInRect({0, 0, 160, 96});
    EXPECT_THAT(context->createImage()->colorAt(80, 48), isColor(green));
}

} // namespace

} // namespace lumavex::test

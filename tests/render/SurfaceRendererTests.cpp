/*
 * Runs LVSurfaceRenderer against a window server held in memory and reads the bar codes of test
 * frames back from screenshots. The fixture installs the server, opens a window and ties the
 * renderer to it; a test then feeds frames with host times, moves the rects or changes the
 * displays. Pictures are mostly polled for, since frames may appear later, while the layout of
 * surfaces is read at once. Two tests at the end need no window: they check textures and the
 * archiving of graphics devices.
 */
#include <lumavex/platform/base/ZKArchiver.h>
#include <lumavex/platform/base/ZKUnarchiver.h>
#include <lumavex/platform/base/ZKUserDefaults.h>
#include <lumavex/platform/window/MemoryWindowServer.h>
#include <lumavex/render/LVDisplayList.h>
#include <lumavex/render/LVOpenGLContext.h>
#include <lumavex/render/LVSurfaceRenderer.h>
#include <tests/render/Screenshots.h>

namespace lumavex::test {
namespace {

using testing::ElementsAre;
using testing::UnorderedElementsAre;

/// The parameter says whether the tiles are accelerated.
struct SurfaceRenderer : testing::TestWithParam<bool> {
    SurfaceRenderer()
    {
        window->orderFront();
        renderer->setConnectionID(server->connectionID());
        renderer->setWindowID(window->number());
        renderer->setWindowCoverage(window->frame());
        renderer->setVisibleRect({0, 0, 400, 300});
        renderer->setContentRect({40, 20, 320, 192});
        renderer->setVisible(true);
    }
    // Members are destroyed after this body, so the server and the window still exist while the
    // renderer shuts down.
    ~SurfaceRenderer() override { renderer->invalidate(); }

    std::shared_ptr<MemoryWindow> newWindow()
    {
        return std::static_pointer_cast<MemoryWindow>(server->createWindow({100, 100, 400, 300}, {}));
    }
    testing::AssertionResult shows(int number)
    {
        return comesToShow(number, [&] { return pictureIn(window->screenshot(), renderer->config().contentRect); });
    }
    void setDisplays(std::vector<DWDisplay> displays)
    {
        // The run loop has to deliver the change before the empty configuration that follows.
        // Callers read surfaceFrames() straight afterwards, so the new layout must be in place on
        // return.
        server->setDisplays(std::move(displays));
        drainRunLoop();
        renderer->beginConfiguration();
        renderer->commitConfiguration();
    }

    // The order of the members matters. The override must hold before the renderer is created, and
    // newWindow() needs the server. Destruction runs backwards, so the renderer goes first and the
    // override last.
    Subscription acceleration
        = ZKUserDefaults::libraryDefaults().overriding(ROXSoftwareCountsAsAcceleratedKey, GetParam());
    std::shared_ptr<MemoryWindowServer> server = std::make_shared<MemoryWindowServer>();
    Subscription installation = WindowServer::install(server);
    std::shared_ptr<MemoryWindow> window = newWindow();
    std::shared_ptr<LVSurfaceRenderer> renderer = LVSurfaceRenderer::create();
};

INSTANTIATE_TEST_SUITE_P(Tiles, SurfaceRenderer, testing::Bool());

TEST_P(SurfaceRenderer, ShowsFramesAtTheirTimesUntilAFullFlush)
{
    EXPECT_THAT(renderer->diagnosticString(),
        testing::HasSubstr(ROXDevice::accelerated() ? "Tile 1: Accelerated Tile" : "Tile 1: Software Tile"));
    EXPECT_THAT(renderer->description(), testing::ContainsRegex("^<LVSurfaceRenderer: .* tiles = .*Tile"));
    // A false parameter promises nothing about the machine, so checks that depend on acceleration
    // ask ROXDevice instead.
    EXPECT_TRUE(!GetParam() || ROXDevice::accelerated());
    for (int number = 0; number < 5; ++number)
        renderer->setImageBuffer(
            barCodeFrame(number, kPXPixelFormatType_420YpCbCr8Planar), hostTimeAfter(0.02 * number));
    // Due in an hour, so it must not replace frame 4, and the first flush must drop it.
    renderer->setImageBuffer(barCodeFrame(5), hostTimeAfter(3600));
    EXPECT_TRUE(shows(4));
    renderer->flushImageBuffersAfterHostTime(currentHostTime());
    renderer->setImageBuffer(framedBarCode(6), currentHostTime());
    EXPECT_TRUE(shows(6));

    auto isBlank = [&] { return readBarCode(pictureIn(window->screenshot(), renderer->config().contentRect)) == -1; };
    // Time 0 comes before all the frames, so this flush takes away the shown picture too.
    renderer->flushImageBuffersAfterHostTime(0);
    EXPECT_TRUE(waitUntil(isBlank));
    renderer->setImageBuffer(barCodeFrame(3), 0);
    EXPECT_TRUE(shows(3));
    renderer->flushImageBuffersAfterHostTime(0);
    EXPECT_TRUE(waitUntil(isBlank));

    // Later calls must be accepted and leave no surface. The fixture's destructor then invalidates
    // a second time.
    renderer->invalidate();
    renderer->setImageBuffer(barCodeFrame(7), 0);
    renderer->setContentRect({0, 0, 10, 10});
    EXPECT_THAT(window->surfaceFrames(), testing::IsEmpty());
}

TEST_P(SurfaceRenderer, RedrawsAStillWhereverItIsPut)
{
    renderer->setImageBuffer(barCodeFrame(8), currentHostTime());
    renderer->setContentRect({10, 60, 160, 96});
    EXPECT_TRUE(shows(8));

    // The surface stays, and the content slides within it until only the last patch is in sight.
    renderer->setVisibleRect({0, 0, 20, 20});
    renderer->setContentRect({0, 0, 320, 192});
    // The visible corner now holds content from 280 to 300 of 320 across and from 168 to 188 of
    // 192 down, or 0.875 to 0.94 and 0.875 to 0.98. That is the last quarter both ways, where
    // barCodePicture() paints patchColors[3].
    renderer->setContentRect({-280, -168, 320, 192});
    EXPECT_THAT(window->surfaceFrames(), ElementsAre(DWRect(0, 0, 20, 20)));
    EXPECT_LE(pictureIn(window->screenshot(), {0, 0, 20, 20})(0.5, 0.5).distanceTo(patchColors[3]), 10);

    renderer->setVisibleRect({0, 0, 400, 300});
    renderer->setContentRect({0, 0, 320, 192});
    // The old window is kept to see its surface go. The new one must show frame 8 without being
    // sent it again.
    const auto old = std::exchange(window, newWindow());
    renderer->setWindowID(window->number());
    EXPECT_THAT(old->surfaceFrames(), testing::IsEmpty());
    EXPECT_TRUE(shows(8));
}

TEST_P(SurfaceRenderer, CutsThePictureByDisplay)
{
    renderer->setImageBuffer(barCodeFrame(9), currentHostTime());
    const std::int32_t seed = LVGetDisplayConfigurationSeed();
    // The window stands at 100, 100, so the content spans 140 to 460 across the screen. The
    // displays leave a gap from 280 to 320, and the cut falls in its middle, at 300, which is 200
    // in the window. Display 3 repeats the bounds of display 1 and must not count.
    setDisplays({{1, {0, 0, 280, 600}}, {2, {320, 0, 600, 600}}, {3, {0, 0, 280, 600}, 60, 1}});
    EXPECT_NE(LVGetDisplayConfigurationSeed(), seed);
    EXPECT_THAT(LVGetActiveDisplayList(), ElementsAre(1, 2));
    EXPECT_TRUE(LVDisplayBounds(3).isNull());
    EXPECT_THAT(window->surfaceFrames(), UnorderedElementsAre(DWRect(40, 20, 160, 192), DWRect(200, 20, 160, 192)));
    EXPECT_TRUE(shows(9));

    // The displays now meet at 200 down the screen, or 100 in the window, so the 192 rows from 20
    // split into 80 and 112.
    setDisplays({{1, {0, 200, 900, 600}}, {2, {0, 0, 900, 200}}});
    EXPECT_THAT(window->surfaceFrames(), UnorderedElementsAre(DWRect(40, 20, 320, 80), DWRect(40, 100, 320, 112)));
    EXPECT_TRUE(shows(9));

    setDisplays({{1, {2000, 0, 900, 600}}});
    EXPECT_THAT(window->surfaceFrames(), testing::IsEmpty());
    // The grid starts at the rect's own corner, not at multiples of 10, and the last cell is cut
    // to fit.
    EXPECT_THAT(gridOverRect({5, 0, 25, 8}, {10, 10}),
        ElementsAre(DWRect(5, 0, 10, 8), DWRect(15, 0, 10, 8), DWRect(25, 0, 5, 8)));
}

TEST_P(SurfaceRenderer, AltersAndMatchesColorsOnlyWhenAccelerated)
{
    const auto helper = std::make_shared<Alteration>(frame99);
    renderer->_setImageConsumerDelegateHelper(helper);
    renderer->setImageBuffer(barCodeFrame(1), currentHostTime());
    const bool isAccelerated = ROXDevice::accelerated();
    EXPECT_TRUE(shows(isAccelerated ? 99 : 1));

    auto patch = [&] { return pictureIn(window->screenshot(), renderer->config().contentRect)(0.1, 0.9); };
    const Color plain = patch();
    renderer->_setDrawsWithEdgecraftCompatibleColors(true);
    // Read without waiting, so the redraw must be done when the setter returns.
    EXPECT_EQ(patch().distanceTo(plain) > 2, isAccelerated);
    EXPECT_EQ(readBarCode(pictureIn(window->screenshot(), renderer->config().contentRect)), isAccelerated ? 99 : 1);
}

TEST_P(SurfaceRenderer, FillsEveryPixelOfADenseDisplay)
{
    const auto dense = std::make_shared<MemoryWindowServer>(2);
    const Subscription denseInstallation = WindowServer::install(dense);
    const auto denseWindow = std::static_pointer_cast<MemoryWindow>(dense->createWindow(window->frame(), {}));
    denseWindow->orderFront();
    renderer->beginConfiguration();
    renderer->setConnectionID(dense->connectionID());
    renderer->setWindowID(denseWindow->number());
    renderer->commitConfiguration();
    renderer->setImageBuffer(framedBarCode(11), currentHostTime());
    EXPECT_TRUE(comesToShow(11, [&] { return pictureIn(denseWindow->screenshot(), {80, 40, 640, 384}); }));
    // The dense window and server go at the end of this body, before the fixture's destructor
    // would shut the renderer down.
    renderer->invalidate();
}

/// Only accelerated tiles consult the helper.
struct AcceleratedSurfaceRenderer : SurfaceRenderer { };

INSTANTIATE_TEST_SUITE_P(Tiles, AcceleratedSurfaceRenderer, testing::Values(true));

TEST_P(AcceleratedSurfaceRenderer, SurvivesAnOwnerThatGoesWhileItAltersAFrame)
{
    std::shared_ptr<Alteration> owner;
    // Invalidates the renderer when the last copy of the function below is gone. That function
    // belongs to the Alteration and drops the test's reference to it, so the shutdown can come in
    // the middle of a frame.
    auto ending = std::make_shared<Subscription>([held = renderer] { held->invalidate(); });
    owner = std::make_shared<Alteration>([&owner, ending = std::move(ending)](const SBImageRef& image) {
        owner.reset();
        return image;
    });
    renderer->_setImageConsumerDelegateHelper(owner);
    renderer->setImageBuffer(barCodeFrame(1), currentHostTime());
    // A count of 1 means that just the fixture still holds the renderer: the ending and any work
    // under way have let go.
    EXPECT_TRUE(waitUntil([&] { return window->surfaceFrames().empty() && renderer.use_count() == 1; }));
}

TEST(OpenGLTexture, MakesItsImageOnceForEachColorSpaceAndMapsContentOntoTheCleanAperture)
{
    const Subscription acceleration
        = ZKUserDefaults::libraryDefaults().overriding(ROXSoftwareCountsAsAcceleratedKey, true);
    const auto context = LVOpenGLContext::openGLContextWithGraphicsDevice(LVGraphicsDevice::graphicsDevices().at(0));
    ASSERT_TRUE(context);
    const PXPixelBufferRef frame = barCodeFrame(5);
    frame->setTraits({.pixelAspectRatio = {4, 3}, .cleanAperture = DWRect(16, 8, 144, 72)});
    const auto texture = context->openGLTextureWithImageBuffer(frame);
    ASSERT_TRUE(texture);
    // The aperture is 144 by 72 and its pixels are 4:3, so the content is 144 * 4 / 3 = 192 wide.
    EXPECT_EQ(texture->size(), (DWSize {192, 72}));
    const auto [lowerLeft, upperRight] = texture->texture().cleanTexCoords();
    EXPECT_EQ(texture->textureCoordinateForContentPoint({192, 72}), upperRight);
    EXPECT_EQ(texture->textureCoordinateForContentPoint({}), lowerLeft);

    const SBImageRef image = texture->image();
    EXPECT_EQ(image->extent(), DWRect(0, 0, 192, 72));
    EXPECT_EQ(texture->image(), image);
    const SBImageRef gray = texture->image(DWColorSpace::genericGray());
    EXPECT_NE(gray, image);
    EXPECT_EQ(texture->image(DWColorSpace::genericGray()), gray);
    // Asking for gray must not replace the image kept for the default colour space.
    EXPECT_NE(texture->image(), gray);
}

TEST(GraphicsDevice, ComesOutOfAnArchiveAsTheSameObject)
{
    const Subscription acceleration
        = ZKUserDefaults::libraryDefaults().overriding(ROXSoftwareCountsAsAcceleratedKey, true);
    const LVGraphicsDeviceRef device = LVGraphicsDevice::graphicsDevices().at(0);
    for (auto style : {ZKArchiver::Style::Keyed, ZKArchiver::Style::Sequential}) {
        const Value decoded
            = ZKUnarchiver::unarchiveObjectWithData(ZKArchiver::archivedDataWithRootObject(device, style),
                {ArchivedClass::of<LVGraphicsDevice>("LVGraphicsDevice")});
        EXPECT_EQ(decoded.object<LVGraphicsDevice>(), device);
    }
}

} // namespace

} // namespace lumavex::test

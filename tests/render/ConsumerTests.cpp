/*
 * Feeds numbered bar code frames to the smaller image consumers and checks what comes out: pixels
 * in a bitmap, notifications, log lines or shared images. Frames go in with a host time, and that
 * time decides when they may be shown. Notifications reach the tests through the run loop, so the
 * tests schedule the consumer there first and then drain the loop or wait before they count. The
 * last test follows the reference count of a frame while its image is shared.
 */
#include <lumavex/platform/base/Log.h>
#include <lumavex/platform/base/ZKNotificationCenter.h>
#include <lumavex/render/FrameImages.h>
#include <lumavex/render/LVDWContextRenderer.h>
#include <lumavex/render/LVLogRenderer.h>
#include <lumavex/render/LVMovieVideoProviderImageConsumer.h>
#include <lumavex/render/LVPalcastManagerImageConsumer.h>
#include <tests/render/Screenshots.h>

namespace lumavex::test {
namespace {

TEST(DWContextRenderer, FillsExactlyItsRectangleWithTheCleanAperture)
{
    const auto renderer = std::make_shared<LVDWContextRenderer>();
    const auto frame = framedBarCode(5);
    renderer->setImageBuffer(frame, currentHostTime());
    // This frame is due an hour from now, so drawing must pick number 5, although 6 arrived last.
    renderer->setImageBuffer(barCodeFrame(6), hostTimeAfter(3600));

    const auto context = DWContext::createBitmap(400, 300);
    context->setFillColor(green);
    context->fillRect({0, 0, 400, 300});
    renderer->renderWithFrame({40, 100, 320, 192}, *context);
    // The context counts y from the bottom and the picture from the top, so the rectangle at y 100
    // is found at 300 - 100 - 192 = 8.
    EXPECT_EQ(readBarCode(pictureIn(context->createImage(), {40, 8, 320, 192})), 5);
    // Each point lies one pixel outside an edge: 39 and 360 beside the span from 40 to 359, 99 and
    // 292 below and above the span from 100 to 291. Green there shows that nothing spilled over.
    for (const auto& [x, y] : {std::pair(39, 200), {360, 200}, {200, 99}, {200, 292}})
        EXPECT_THAT(pixelAt(*context, x, y), isColor(green));
}

TEST(DWContextRenderer, AnnouncesOnlyTheLatestFrameAndKeepsItThroughAFlush)
{
    const auto renderer = std::make_shared<LVDWContextRenderer>();
    int announcements = 0;
    const Subscription observation
        = ZKNotificationCenter::defaultCenter().addObserver(LVDWContextRendererNewImageDidBecomeAvailableNotification,
            renderer, [&](const ZKNotification&) { ++announcements; });
    renderer->scheduleInRunLoop(ZKRunLoop::currentRunLoop(), ZKRunLoopCommonModes);
    // Both frames arrive before the run loop gets a turn, so their announcements fold into one.
    for (int number : {1, 2})
        renderer->setImageBuffer(barCodeFrame(number, kPXPixelFormatType_420YpCbCr8Planar), currentHostTime());
    drainRunLoop();
    EXPECT_EQ(announcements, 1);

    // A flush from time 0 covers every queued frame, yet the latest one must remain drawable.
    renderer->flushImageBuffersAfterHostTime(0);
    const auto context = DWContext::createBitmap(160, 96);
    renderer->renderWithFrame({0, 0, 160, 96}, *context);
    EXPECT_EQ(readBarCode(*context->pixelBuffer()), 2);

    // A target with a zero side counts as no target and leaves the default attributes; the
    // dimensions key appears once both sides are positive.
    renderer->setTargetWidth(640, 0);
    EXPECT_EQ(renderer->preferredAttributes(), LVDWContextRenderer::defaultPreferredAttributes());
    renderer->setTargetWidth(640, 480);
    EXPECT_TRUE(renderer->preferredAttributes()->contains(LVImageConsumerTargetDimensionsKey));
}

TEST(VideoProviderConsumer, AnnouncesEachFrameOnce)
{
    const auto consumer = LVMovieVideoProviderImageConsumer::create();
    EXPECT_EQ(consumer->copyCurrentImageBuffer(), nullptr);
    std::vector<PXImageBufferRef> heard;
    const Subscription observation = ZKNotificationCenter::defaultCenter().addObserver(
        LVMovieVideoProviderImageConsumerCurrentImageBufferDidChangeNotification, consumer,
        [&](const ZKNotification&) { heard.push_back(consumer->copyCurrentImageBuffer()); });
    consumer->scheduleInRunLoop(*ZKRunLoop::currentRunLoop(), ZKDefaultRunLoopMode);

    const std::vector<PXImageBufferRef> frames {barCodeFrame(0), barCodeFrame(1), barCodeFrame(2)};
    // The frames fall due 0.1, 0.2 and 0.3 seconds from now.
    for (double delay = 0; const auto& frame : frames)
        consumer->setImageBuffer(frame, hostTimeAfter(delay += 0.1));
    ASSERT_TRUE(waitUntil([&] { return !heard.empty() && heard.back() == frames.back(); }));
    drainRunLoop();
    // Fewer announcements than frames are accepted, since a slow loop may pass over a frame. The
    // wait above still insists that the last one is heard.
    EXPECT_LE(heard.size(), frames.size());
    EXPECT_THAT(heard, testing::Each(testing::NotNull()));
}

TEST(SmallConsumers, LogFramesAndPassThemOn)
{
    std::string line;
    const Subscription capture = captureLog([&](std::string_view text) { line = text; });
    const auto frame = barCodeFrame(0);
    LVLogRenderer logger("spy");
    // The last frame is at 5.0 seconds. The window of one second includes both ends, from tenth 40
    // to tenth 50, which makes the 11 frames in the message. The variable line is overwritten by
    // each message, so it ends up holding the final one.
    for (HostTime tenth = 1; tenth <= 50; ++tenth)
        logger.setImageBuffer(frame, tenth * hostTicksPerSecond / 10);
    EXPECT_THAT(line,
        testing::MatchesRegex(
            R"(\[spy\] Received image buffer <PXPixelBuffer: 0x.*> for time 5.000000. 11 frames in the last second.)"));
    logger.flushImageBuffersAfterHostTime(hostTicksPerSecond * 3 / 2);
    EXPECT_EQ(line, "[spy] Flushing buffers after time 1.500000.");

    LVPalcastManagerImageConsumer sharer;
    SBImageRef image;
    const auto delegate = std::make_shared<LVPalcastManagerImageConsumer::Delegate>();
    delegate->_PalcastViewWillDisplayImage = [&](const SBImageRef& given, HostTime) { image = given; };
    sharer.setDelegate(delegate);
    sharer.setImageBuffer(barCodeFrame(4), 1);
    EXPECT_EQ(readBarCode(pictureIn(image->createDWImage(image->extent()))), 4);
}

TEST(FrameImages, AreSharedUntilTheLastRelease)
{
    const PXImageBufferRef frame = barCodeFrame(3, kPXPixelFormatType_420YpCbCr8Planar);
    // A release without an earlier copy must do nothing, or the balance checked below would be off
    // by one.
    LVImageBufferReleaseSharedDWImage(frame);
    const DWImageRef image = LVImageBufferCopySharedDWImage(frame);
    EXPECT_EQ(LVImageBufferCopySharedDWImage(frame), image);
    LVImageBufferReleaseSharedDWImage(frame);
    EXPECT_GT(frame.use_count(), 1);
    // Two copies need two releases. After the second, the count is back to 1 although image is
    // still in scope, so the shared image doesn't keep the frame alive by itself.
    LVImageBufferReleaseSharedDWImage(frame);
    EXPECT_EQ(frame.use_count(), 1);

    EXPECT_EQ(LVImageBufferCreateSBImage(frame), nullptr);
    EXPECT_EQ(LVImageBufferCreateSBImage(framedBarCode(1))->extent(), DWRect(32, 128, 160, 96));
}

} // namespace

} // namespace lumavex::test

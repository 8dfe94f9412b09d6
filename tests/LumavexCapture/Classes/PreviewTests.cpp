/*
 * Drives a capture session over scripted graphs and an in-memory window server, so that previews
 * can be checked by their pixels without a camera or a display. A test attaches a view, layer or
 * output to the session, starts it, and pushes numbered bar code frames into the sink that the
 * graph's preview unit holds. A screenshot of the window must then come to show the same number.
 * Session and graph changes take effect through the main loop, so the helpers run it before
 * anything is checked. The last two tests need no session and check archiving and the handling of
 * connections directly.
 */
#include "CaptureFixtures.h"

#include <lumavex/LumavexCapture/Classes/LVCaptureLayer.h>
#include <lumavex/LumavexCapture/Classes/LVCaptureVideoPreviewOutput.h>
#include <lumavex/LumavexCapture/Classes/LVCaptureView.h>
#include <lumavex/platform/base/Files.h>
#include <lumavex/platform/base/ZKArchiver.h>
#include <lumavex/platform/base/ZKException.h>
#include <lumavex/platform/base/ZKUnarchiver.h>
#include <lumavex/platform/graphics/ImageFile.h>
#include <lumavex/platform/ui/ZKWindow.h>
#include <lumavex/platform/window/MemoryWindowServer.h>
#include <tests/render/Screenshots.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace lumavex::test {
namespace {

Value formatOfSize(int width, int height)
{
    auto format = std::make_shared<TLFormatDescription>();
    format->mediaType = kTLMediaType_Video;
    format->mediaSubType = kPXPixelFormatType_32BGRA;
    format->video.width = width;
    format->video.height = height;
    return Value(std::make_shared<GraphFormat>(format));
}

/// Saves what a test shows, for a person to look at, when LUMAVEX_SCREENSHOTS names a folder.
void keep(const DWImageRef& image, const std::string& name)
{
    // Without the variable, or with a null image, nothing is written. The folder must already
    // exist, since the stream doesn't create it and a failed write goes unreported.
    if (auto folder = std::getenv("LUMAVEX_SCREENSHOTS"); folder && image) {
        auto png = encodeImageFile(*image, ImageFileType::PNG);
        std::ofstream(std::string(folder) + "/" + name + ".png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    }
}

struct PreviewTest : ::testing::Test {
    PreviewTest()
    {
        camera->setConnectionMediaTypes({LVMediaTypeVideo});
        session->addInput(camera);
        // Green differs from the fill colours and frames used below, so an area the view leaves
        // unpainted can't pass for its border.
        window->setBackgroundColor(DWColor {0, 1, 0, 1});
        window->orderFront();
    }
    std::shared_ptr<ScriptedGraph> start()
    {
        // The loop has to run before the graph is fetched, so that the session's pending work is
        // done by then. Callers still check the result for null.
        session->startRunning();
        runMainLoop();
        return graphs.last();
    }
    /// Sends a frame into the graph's preview unit, as the unit would.
    void show(ScriptedGraph& graph, int number)
    {
        // The lookup throws if the graph has no preview unit. A missing sink fails the assertion,
        // which leaves only this helper: the calling test goes on.
        auto sink = graph.property(graph.nodesOf(graph::VideoPreview).at(0), {graph::PreviewVisualContext})
                        .object<GraphFrameSink>();
        ASSERT_TRUE(sink);
        TLSampleBuffer frame;
        frame.imageBuffer = barCodeFrame(number, kPXPixelFormatType_32BGRA, 640, 480);
        // The number sets the time as well as the picture, at thirty frames a second: frame 12 is
        // shown at 12/30 s, or 0.4 s.
        frame.presentationTime = TLTimeMake(number, 30);
        sink->takeFrame(frame, currentHostTime());
    }
    /// Tells the preview's connection that its frames are of this size, as the graph would.
    void announceSize(ScriptedGraph& graph, const LVCaptureConnection& connection, int width, int height)
    {
        graph.change(connection.node(), {graph::StreamFormat, kGraphOutputScope, connection.element()},
            formatOfSize(width, height));
        runMainLoop();
    }
    // The cast is valid only because the fixture installs a memory window server before it creates
    // the window.
    DWImageRef screenshot() const { return static_cast<MemoryWindow&>(*window->serverWindow()).screenshot(); }

    // Members are built in the order declared and destroyed in reverse, so the server is in place
    // before the window exists and outlives it. Keep this one first.
    Subscription installation = WindowServer::install(std::make_shared<MemoryWindowServer>());
    ScriptedGraphs graphs;
    std::shared_ptr<LVCaptureSession> session = LVCaptureSession::session();
    std::shared_ptr<FakeInput> camera = std::make_shared<FakeInput>();
    std::shared_ptr<ZKWindow> window = std::make_shared<ZKWindow>(DWRect(100, 100, 400, 400));
};

TEST_F(PreviewTest, TheViewShowsThePreviewWhileTheSessionRunsKeepingItsShape)
{
    auto view = std::make_shared<LVCaptureView>(DWRect(0, 0, 400, 400));
    view->setFillColor(DWColor {0.2, 0.2, 0.6, 1});
    window->setContentView(view);
    // This gives the session a preview output of the view's own, which is why a connection is
    // available before the session has run. The renderer comes only with a running session.
    view->setCaptureSession(session);
    ASSERT_EQ(view->availableVideoPreviewConnections().size(), 1u);
    EXPECT_FALSE(view->rendererView());

    auto graph = start();
    ASSERT_TRUE(graph && graph->isRunning());
    ASSERT_TRUE(view->rendererView());
    announceSize(*graph, *view->videoPreviewConnection(), 640, 480);
    // 640 by 480 scaled to a width of 400 is 300 high, and the remaining 100 is split into bands
    // of 50 above and below.
    EXPECT_EQ(view->previewBounds(), DWRect(0, 50, 400, 300));
    view->setPreservesAspectRatio(false);
    EXPECT_EQ(view->previewBounds(), view->bounds());
    // The shape must be restored before the frame is shown, because the picture is looked for in
    // the 300-high area.
    view->setPreservesAspectRatio(true);

    show(*graph, 7);
    EXPECT_TRUE(comesToShow(7, [&] { return pictureIn(screenshot(), DWRect(0, 50, 400, 300)); }));
    keep(screenshot(), "capture-view");
    // The fill colour is around the picture.
    auto border = pictureIn(screenshot())(0.5, 0.05);
    // The sample lies 0.05 of the way along the height, inside a band that takes up 50/400, or
    // 0.125. The fill of 0.2, 0.2, 0.6 becomes 51, 51, 153 in bytes, and the tolerance allows for
    // rounding.
    EXPECT_LT(border.distanceTo({51, 51, 153}), 8);

    auto other = LVCaptureConnection::connectionWithOwner(std::make_shared<ZKObject>(), LVMediaTypeVideo);
    EXPECT_THROW(view->setVideoPreviewConnection(other), ZKException);
    session->stopRunning();
    runMainLoop();
    EXPECT_FALSE(view->rendererView());

    // Leaving the session takes the view's output out of it.
    view->setCaptureSession(nullptr);
    EXPECT_TRUE(session->outputs().empty());
}

TEST_F(PreviewTest, TheLayerShowsFramesOnceTheSessionRuns)
{
    auto layer = LVCaptureLayer::layerWithSession(session);
    layer->setFrame(DWRect(0, 0, 400, 400));
    // The content view needs its backing layer before a sublayer can be added to it.
    window->contentView()->setWantsLayer(true);
    window->contentView()->layer()->addSublayer(layer);
    auto graph = start();
    ASSERT_TRUE(graph && graph->isRunning());
    ASSERT_TRUE(layer->videoPreviewConnection());
    show(*graph, 12);
    EXPECT_TRUE(comesToShow(12, [&] { return pictureIn(screenshot()); }));
    keep(screenshot(), "capture-layer");

    layer->setVideoPreviewConnection(nullptr);
    EXPECT_FALSE(layer->videoPreviewConnection());
    layer->setSession(nullptr);
    EXPECT_TRUE(session->outputs().empty());
}

TEST_F(PreviewTest, ThePreviewUnitFollowsThePixelFormatWhileRunningUntilItIsCleared)
{
    auto output = std::make_shared<LVCaptureVideoPreviewOutput>();
    ASSERT_TRUE(session->addOutput(output));
    ASSERT_TRUE(start());
    // The graph that runs once the session has taken in the change.
    auto askedFormat = [&] {
        // The graph is fetched anew on each call, since a change of attributes may leave the
        // session running a different one.
        runMainLoop();
        auto graph = graphs.last();
        EXPECT_TRUE(graph->isRunning());
        return graph->property(graph->nodesOf(graph::VideoPreview).at(0), {graph::PixelBufferAttributes})
            .dictionaryValue()[kPXPixelBufferPixelFormatTypeKey]
            .unsignedValue();
    };
    // Zero stands for clearing the attributes and comes last, so that it has an earlier format to
    // undo; the unit must then report 0.
    for (PixelFormat format : {kPXPixelFormatType_32BGRA, kPXPixelFormatType_422YpCbCr8, PixelFormat(0)}) {
        output->setPixelBufferAttributes(
            format ? std::optional(Dictionary {{kPXPixelBufferPixelFormatTypeKey, format}}) : std::nullopt);
        EXPECT_EQ(askedFormat(), format);
    }
}

TEST(CaptureView, AnArchiveKeepsTheFillColourAndShape)
{
    auto view = std::make_shared<LVCaptureView>(DWRect(0, 0, 320, 240));
    view->setFillColor(DWColor {1, 0, 0, 1});
    // A new view keeps the picture's shape, so false can only reach the twin through the archive.
    view->setPreservesAspectRatio(false);
    auto decoded = ZKUnarchiver::unarchiveObjectWithData(
        ZKArchiver::archivedDataWithRootObject(view).bytes(), {ArchivedClass::of<LVCaptureView>("LVCaptureView")});
    auto twin = decoded.object<LVCaptureView>();
    ASSERT_TRUE(twin);
    EXPECT_EQ(twin->fillColor(), (DWColor {1, 0, 0, 1}));
    EXPECT_FALSE(twin->preservesAspectRatio());
}

TEST(VideoPreviewOutput, ConsumersOfAnotherOutputsConnectionAreRefused)
{
    auto output = std::make_shared<LVCaptureVideoPreviewOutput>();
    auto connection = LVCaptureConnection::connectionWithOwner(std::make_shared<ZKObject>(), LVMediaTypeVideo);
    // No connection at all gives an empty list, while one that belongs to another owner throws.
    EXPECT_TRUE(output->imageConsumersForConnection(nullptr).empty());
    EXPECT_THROW((void)output->imageConsumersForConnection(connection), ZKException);
    EXPECT_EQ(
        output->videoDecompressionRequirementForConnection(*connection), LVVideoDecompressionRequirement::NoPreference);
    // A width alone, with no pixel format, is enough to make the output ask for decoded frames.
    output->setPixelBufferAttributes(Dictionary {{kPXPixelBufferWidthKey, 320}});
    EXPECT_EQ(output->videoDecompressionRequirementForConnection(*connection),
        LVVideoDecompressionRequirement::DecodedFrames);
}

} // namespace
} // namespace lumavex::test

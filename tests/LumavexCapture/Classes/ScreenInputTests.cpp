#include "CaptureFixtures.h"

#include <lumavex/LumavexCapture/Classes/LVCaptureScreenInput.h>
#include <lumavex/LumavexCapture/Classes/LVCaptureSession.h>
#include <lumavex/core/LVResolvedDecompressionOptions.h>
#include <lumavex/platform/media/PXPixelBuffer.h>
#include <lumavex/platform/window/MemoryWindowServer.h>

#include <gtest/gtest.h>

namespace lumavex::test {
namespace {

/// A screen input on a 1280x900 display, its unit in a graph that only keeps what it is told.
struct ScreenInput : ::testing::Test {
    void SetUp() override { server->setDisplays({{.id = 7, .bounds = DWRect(0, 0, 1280, 900)}}); }

    /// Puts the unit into the graph and answers its node.
    GraphNode addUnit()
    {
        std::shared_ptr<ZKError> error;
        EXPECT_TRUE(input->addInputUnitsForConnection(input->connections().front(), graph, *session, &error));
        EXPECT_EQ(error, nullptr);
        auto nodes = graph.nodesOf(graph::InputUnit);
        EXPECT_EQ(nodes.size(), 1u);
        return nodes.empty() ? 0 : nodes.front();
    }

    std::shared_ptr<MemoryWindowServer> server = std::make_shared<MemoryWindowServer>();
    Subscription installation = WindowServer::install(server);
    std::shared_ptr<LVCaptureSession> session = LVCaptureSession::session();
    std::shared_ptr<LVCaptureScreenInput> input = LVCaptureScreenInput::screenInputWithDisplayID(7);
    ScriptedGraph graph;
};

TEST_F(ScreenInput, SettingsMadeBeforeTheUnitExistReachItWhenItIsMade)
{
    EXPECT_DOUBLE_EQ(input->minimumFrameInterval(), 1.0 / 15);
    EXPECT_EQ(input->captureTimeScale(), 50000);
    EXPECT_FALSE(input->usesMouseClickEffect());
    EXPECT_EQ(input->cropRect(), DWRect());

    input->setCropRect(DWRect(0, 0, 100, 50));
    input->setUsesMouseClickEffect(true);
    input->setCaptureTimeScale(600);
    EXPECT_EQ(input->cropRect(), DWRect(0, 0, 100, 50));

    auto node = addUnit();
    EXPECT_EQ(graph.property(node, {graph::ScreenMode}).integerValue(), 2);
    EXPECT_EQ(graph.property(node, {graph::ScreenDisplay}).unsignedValue(), 7u);
    // From the bottom left to the top left of a display 900 high.
    EXPECT_EQ(graph.property(node, {graph::ScreenCropRect}).to<DWRect>(), DWRect(0, 850, 100, 50));
    EXPECT_EQ(graph.property(node, {graph::ScreenClickEffect}).integerValue(), 2);
    EXPECT_EQ(graph.property(node, {graph::ScreenTimeScale}).integerValue(), 600);
    EXPECT_DOUBLE_EQ(graph.property(node, {graph::ScreenFrameRate}).doubleValue(), 15.0);
}

TEST_F(ScreenInput, ARunningUnitFollowsEachChange)
{
    auto node = addUnit();
    // No crop is the whole display, which the unit takes an empty rectangle to mean.
    auto whole = graph.property(node, {graph::ScreenCropRect}).to<DWRect>();
    EXPECT_EQ(whole.size, DWSize());

    struct Case {
        DWRect crop, sent;
    };
    for (auto [crop, sent] : {Case {{10, 20, 300, 200}, {10, 680, 300, 200}},
             Case {{0, 700, 1280, 200}, {0, 0, 1280, 200}}, Case {{40, 0, 100, 900}, {40, 0, 100, 900}}}) {
        input->setCropRect(crop);
        EXPECT_EQ(input->cropRect(), crop);
        EXPECT_EQ(graph.property(node, {graph::ScreenCropRect}).to<DWRect>(), sent);
    }

    input->setUsesMouseClickEffect(true);
    input->setUsesMouseClickEffect(false);
    EXPECT_EQ(graph.property(node, {graph::ScreenClickEffect}).integerValue(), 1);
    input->setMinimumFrameInterval(1.0 / 25);
    EXPECT_DOUBLE_EQ(graph.property(node, {graph::ScreenFrameRate}).doubleValue(), 25.0);
    input->setMinimumFrameInterval(0);
    EXPECT_DOUBLE_EQ(graph.property(node, {graph::ScreenFrameRate}).doubleValue(), 60.0);

    input->removeInputUnitsForConnection(input->connections().front(), graph, *session);
    EXPECT_TRUE(graph.nodesOf(graph::InputUnit).empty());
    input->setCaptureTimeScale(1000);
    EXPECT_EQ(input->captureTimeScale(), 1000);
}

TEST_F(ScreenInput, TheOutputsSizeAndIntervalSetTheScaleAndRate)
{
    server->setDisplays({{.id = 7, .bounds = DWRect(0, 0, 1280, 800)}});
    auto node = addUnit();
    auto optionsAsking = [](int width, int height, double interval) {
        auto options = std::make_shared<LVResolvedDecompressionOptions>();
        options->resolveDecompressionAttributes(
            {{LVResolvedDecompressionOptionsPixelBufferAttributesKey,
                 Value(Dictionary {{kPXPixelBufferWidthKey, Value(width)}, {kPXPixelBufferHeightKey, Value(height)}})},
                {LVResolvedDecompressionOptionsMinimumVideoFrameIntervalKey, Value(interval)}});
        return options;
    };
    auto connection = input->connections().front();
    // The larger of 640/1280 and 360/800; the input's own 1/15 s outweighs the outputs' 1/30 s.
    input->sessionWillUseOutputDecompressionOptions(optionsAsking(640, 360, 1.0 / 30), *connection);
    EXPECT_DOUBLE_EQ(graph.property(node, {graph::ScreenScaleFactor}).doubleValue(), 0.5);
    EXPECT_DOUBLE_EQ(graph.property(node, {graph::ScreenFrameRate}).doubleValue(), 15.0);
    // Larger than the display: the scale stays as it was.
    input->sessionWillUseOutputDecompressionOptions(optionsAsking(1920, 1080, 0.1), *connection);
    EXPECT_DOUBLE_EQ(graph.property(node, {graph::ScreenScaleFactor}).doubleValue(), 0.5);
    EXPECT_DOUBLE_EQ(graph.property(node, {graph::ScreenFrameRate}).doubleValue(), 10.0);
}

} // namespace
} // namespace lumavex::test

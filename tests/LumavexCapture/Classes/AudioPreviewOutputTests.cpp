/*
 * Runs a preview output in a session over a scripted graph and checks that the output's volume and
 * the preview unit's volume property follow each other in both directions. The fixture joins a
 * fake microphone to the output, startRunning and runMainLoop get the graph built, and the tests
 * then read or change the unit through the recorded graph.
 */
#include "CaptureFixtures.h"

#include <lumavex/LumavexCapture/Classes/LVCaptureAudioPreviewOutput.h>

#include <gtest/gtest.h>

using namespace lumavex;
using namespace lumavex::test;

namespace {

struct AudioPreviewOutputTest : ::testing::Test {
    AudioPreviewOutputTest()
    {
        microphone->setConnectionMediaTypes({LVMediaTypeSound});
        session->addInput(microphone);
        session->addOutput(output);
    }
    // Declared first so that the graph factory is in place before the session is made, and is
    // withdrawn only after the session member has been destroyed.
    ScriptedGraphs graphs;
    std::shared_ptr<LVCaptureSession> session = LVCaptureSession::session();
    std::shared_ptr<FakeInput> microphone = std::make_shared<FakeInput>();
    std::shared_ptr<LVCaptureAudioPreviewOutput> output = std::make_shared<LVCaptureAudioPreviewOutput>();
};

TEST_F(AudioPreviewOutputTest, IsSilentUntilAVolumeIsSetAndFollowsTheUnit)
{
    session->startRunning();
    runMainLoop();
    auto graph = graphs.last();
    ASSERT_TRUE(graph && graph->isRunning());
    auto preview = graph->nodesOf(graph::AudioPreview).at(0);
    EXPECT_EQ(graph->property(preview, {graph::PreviewVolume}).doubleValue(), 0);
    int heard = 0;
    auto observation = output->observe("volume", {}, [&](const KeyChange&) { ++heard; });
    output->setVolume(0.5f);
    EXPECT_EQ(graph->property(preview, {graph::PreviewVolume}).doubleValue(), 0.5);
    EXPECT_EQ(output->volume(), 0.5f);
    runMainLoop();
    EXPECT_EQ(heard, 1);

    // Someone else turns the unit down.
    graph->change(preview, {graph::PreviewVolume}, Value(0.25));
    runMainLoop();
    EXPECT_EQ(output->volume(), 0.25f);
    EXPECT_EQ(heard, 2);
}

TEST_F(AudioPreviewOutputTest, AHalfBuiltPreviewLeavesNoUnitBehind)
{
    // The failures are copied into a graph as it is made, so this has to be set before the session
    // builds.
    graphs.nextFailures[graph::PreviewAudioSynchronizer] = -108;
    session->startRunning();
    runMainLoop();
    EXPECT_FALSE(session->captureGraph());
    // With no unit left, a volume is only stored.
    output->setVolume(0.8f);
    EXPECT_EQ(output->volume(), 0.8f);
    // Clearing the map affects only graphs made later, so a new build is needed before the stored
    // 0.8 can reach a unit.
    graphs.nextFailures.clear();
    session->_rebuildGraph();
    runMainLoop();
    auto graph = graphs.last();
    ASSERT_TRUE(graph && graph->isRunning());
    EXPECT_FLOAT_EQ(
        graph->property(graph->nodesOf(graph::AudioPreview).at(0), {graph::PreviewVolume}).floatValue(), 0.8f);
}

} // namespace

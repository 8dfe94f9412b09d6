#include "CaptureFixtures.h"

#include <lumavex/core/LVError.h>
#include <lumavex/platform/base/ZKException.h>
#include <lumavex/platform/base/ZKNotificationCenter.h>
#include <lumavex/platform/base/ZKThread.h>

#include <gtest/gtest.h>

#include <thread>

using namespace lumavex;
using namespace lumavex::test;

namespace {

struct SessionTest : ::testing::Test {
    std::shared_ptr<FakeInput> makeInput(const std::vector<std::string_view>& mediaTypes)
    {
        auto input = std::make_shared<FakeInput>();
        input->setConnectionMediaTypes(mediaTypes);
        return input;
    }
    std::shared_ptr<FakeOutput> makeOutput(
        LVVideoDecompressionRequirement requirement = LVVideoDecompressionRequirement::NativeFrames)
    {
        auto output = std::make_shared<FakeOutput>();
        output->requirement = requirement;
        return output;
    }
    std::shared_ptr<ScriptedGraph> runningGraph()
    {
        runMainLoop();
        return graphs.last();
    }

    ScriptedGraphs graphs;
    std::shared_ptr<LVCaptureSession> session = LVCaptureSession::session();
    std::vector<std::shared_ptr<ZKError>> runtimeErrors;
    Subscription errorObservation = ZKNotificationCenter::defaultCenter().addObserver(
        LVCaptureSessionRuntimeErrorNotification, session, [this](const ZKNotification& notification) {
            runtimeErrors.push_back(notification.userInfo[LVCaptureSessionErrorKey].object<ZKError>());
        });
};

TEST_F(SessionTest, OutputsGetOneSoundConnectionHoweverManyMicrophones)
{
    auto first = makeInput({LVMediaTypeSound});
    auto second = makeInput({LVMediaTypeSound});
    auto camera = makeInput({LVMediaTypeVideo, LVMediaTypeVideo});
    auto output = makeOutput();
    session->addInput(first);
    session->addInput(second);
    session->addInput(camera);
    session->addOutput(output);
    session->addInput(first);
    EXPECT_EQ(session->inputs().size(), 3u);

    // One sound connection, and one for each of the camera's two formats, each fed by its own.
    ASSERT_EQ(output->connections().size(), 3u);
    auto videoConnections = 0;
    for (auto& connection : output->connections())
        if (connection->mediaType() == LVMediaTypeVideo) {
            auto fedBy = session->inputConnectionForOutputConnection(connection);
            ASSERT_TRUE(fedBy);
            EXPECT_EQ(fedBy->owner(), camera);
            ++videoConnections;
        }
    EXPECT_EQ(videoConnections, 2);

    session->removeInput(first);
    EXPECT_EQ(output->connections().size(), 3u);
    session->removeInput(second);
    EXPECT_EQ(output->connections().size(), 2u);
    session->removeInput(camera);
    EXPECT_TRUE(output->connections().empty());
}

TEST_F(SessionTest, AnotherSessionsInputOrOutputIsRefused)
{
    auto input = makeInput({LVMediaTypeVideo});
    auto output = makeOutput();
    auto other = LVCaptureSession::session();
    other->addInput(input);
    other->addOutput(output);
    EXPECT_THROW(session->addInput(input), ZKException);
    EXPECT_THROW(session->addOutput(output), ZKException);
    EXPECT_TRUE(session->inputs().empty());
    EXPECT_TRUE(session->outputs().empty());
}

TEST_F(SessionTest, ManyChangesInOnePassBuildOnce)
{
    session->startRunning();
    auto output = makeOutput();
    session->addOutput(output);
    for (int i = 0; i < 10; ++i)
        session->addInput(makeInput({LVMediaTypeVideo}));
    auto graph = runningGraph();
    EXPECT_EQ(graphs.count(), 1u);
    ASSERT_TRUE(graph);
    EXPECT_TRUE(graph->isRunning());
    EXPECT_EQ(graph->nodesOf(graph::VideoSynchronizer).size(), 10u);
    EXPECT_EQ(output->starts, 1);

    // Stopping keeps the graph, and starting again reuses it.
    session->stopRunning();
    EXPECT_FALSE(graph->isRunning());
    session->startRunning();
    runMainLoop();
    EXPECT_TRUE(graph->isRunning());
    EXPECT_EQ(graphs.count(), 1u);
}

TEST_F(SessionTest, NothingToConnectStartsNothing)
{
    session->addInput(makeInput({LVMediaTypeVideo}));
    session->startRunning();
    auto graph = runningGraph();
    ASSERT_TRUE(graph);
    EXPECT_FALSE(graph->isInitialized());
    EXPECT_TRUE(graph->nodes().empty());
}

TEST_F(SessionTest, OutputsThatWantDecodedAndNativeFramesShareTheCamerasUnits)
{
    auto camera = makeInput({LVMediaTypeVideo});
    auto preview = makeOutput(LVVideoDecompressionRequirement::DecodedFrames);
    preview->attributes
        = {{"LVResolvedDecompressionOptionsPixelBufferAttributesKey", Dictionary {{"Width", 320}, {"Height", 240}}}};
    auto file = makeOutput(LVVideoDecompressionRequirement::NativeFrames);
    session->addInput(camera);
    session->addOutput(preview);
    session->addOutput(file);
    session->startRunning();
    auto graph = runningGraph();
    ASSERT_TRUE(graph && graph->isRunning());

    auto native = graph->nodesOf(graph::NativeVideoFanOut);
    auto decoded = graph->nodesOf(graph::DecodedVideoFanOut);
    ASSERT_EQ(native.size(), 1u);
    ASSERT_EQ(decoded.size(), 1u);
    ASSERT_EQ(graph->nodesOf(graph::VideoDecompressor).size(), 1u);
    auto consumers = graph->nodesOf(graph::VideoConsumer);
    ASSERT_EQ(consumers.size(), 2u);
    EXPECT_TRUE(graph->isLinked(decoded[0], consumers[0]));
    EXPECT_TRUE(graph->isLinked(native[0], consumers[1]));
    auto decompressor = graph->nodesOf(graph::VideoDecompressor)[0];
    EXPECT_EQ(graph->property(decompressor, {graph::GivesSize}).intValue(), 1);
    // The file wants the device's own frames, so the device is told to keep them.
    EXPECT_EQ(camera->toldOptions, std::vector<bool> {false});

    // Disabling the preview's connection rebuilds without the decoder.
    preview->connections()[0]->setEnabled(false);
    graph = runningGraph();
    EXPECT_EQ(graphs.count(), 2u);
    EXPECT_TRUE(graph->nodesOf(graph::VideoDecompressor).empty());
}

TEST_F(SessionTest, TwoMicrophonesShareOneMixerAndTheFirstKeepsTime)
{
    auto first = makeInput({LVMediaTypeSound});
    auto second = makeInput({LVMediaTypeSound});
    session->addInput(first);
    session->addInput(second);
    session->addOutput(makeOutput());
    session->startRunning();
    auto graph = runningGraph();
    ASSERT_TRUE(graph && graph->isRunning());

    auto mixer = graph->nodesOf(graph::AudioMixer);
    ASSERT_EQ(mixer.size(), 1u);
    EXPECT_EQ(graph->property(mixer[0], {graph::ElementCount, kGraphInputScope, 0}).intValue(), 2);
    auto synchronizers = graph->nodesOf(graph::AudioSynchronizer);
    ASSERT_EQ(synchronizers.size(), 2u);
    EXPECT_EQ(graph->property(synchronizers[0], {graph::Master}).intValue(), 1);
    EXPECT_EQ(graph->property(synchronizers[1], {graph::Master}).intValue(), 0);
    // Both are converted to the higher of their rates, 48 kHz when none is known.
    for (auto converter : graph->nodesOf(graph::InputAudioConverter)) {
        auto options = graph->property(converter, {graph::OutputFormatOptions, kGraphOutputScope, 0});
        auto format = options.dictionaryValue()[kGraphAudioFormatKey_Stream].as<AudioStreamBasicDescription>();
        ASSERT_TRUE(format);
        EXPECT_EQ(format->mSampleRate, 48'000);
        EXPECT_EQ(format->mFormatFlags, 0x29u);
    }
}

TEST_F(SessionTest, PictureAndSoundOfOneDeviceAreBothMasters)
{
    auto device = makeInput({LVMediaTypeVideo, LVMediaTypeSound});
    // One clock for both connections, as a muxed device has: the unit made first.
    device->sharedClock = 1;
    session->addInput(device);
    session->addOutput(makeOutput());
    session->startRunning();
    auto graph = runningGraph();
    ASSERT_TRUE(graph && graph->isRunning());
    ASSERT_EQ(graph->nodesOf(graph::VideoSynchronizer).size(), 1u);
    EXPECT_EQ(graph->property(graph->nodesOf(graph::VideoSynchronizer)[0], {graph::Master}).intValue(), 1);
    EXPECT_EQ(graph->property(graph->nodesOf(graph::AudioSynchronizer)[0], {graph::Master}).intValue(), 1);
}

TEST_F(SessionTest, AFailedBuildGivesBackTheInputsUnitsAndReportsIt)
{
    auto camera = makeInput({LVMediaTypeVideo});
    session->addInput(camera);
    session->addOutput(makeOutput());
    graphs.nextFailures[graph::NativeVideoFanOut] = -108;
    session->startRunning();
    runMainLoop();
    ASSERT_EQ(runtimeErrors.size(), 1u);
    EXPECT_EQ(camera->unitsAdded, 1);
    EXPECT_EQ(camera->unitsRemoved, 1);
    EXPECT_FALSE(session->captureGraph());

    // The next change retries.
    graphs.nextFailures.clear();
    session->_rebuildGraph();
    EXPECT_TRUE(runningGraph()->isRunning());
}

TEST_F(SessionTest, AnOutputWhoseUnitsCannotBeWiredGivesThemBackAndIsLeftUnbound)
{
    session->addInput(makeInput({LVMediaTypeVideo}));
    auto output = makeOutput();
    output->answersAMissingNode = true;
    session->addOutput(output);
    session->startRunning();
    runMainLoop();
    ASSERT_EQ(runtimeErrors.size(), 1u);
    EXPECT_EQ(output->unitsRemoved, 1);
    EXPECT_FALSE(output->connections().at(0)->graph());
    EXPECT_FALSE(session->captureGraph());

    // Given back once, not again by a teardown of a graph that is gone.
    output->answersAMissingNode = false;
    session->_rebuildGraph();
    EXPECT_TRUE(runningGraph()->isRunning());
    EXPECT_EQ(output->unitsRemoved, 1);
}

TEST_F(SessionTest, TeardownReportsAnyStopErrorButAChangeOfConfiguration)
{
    auto camera = makeInput({LVMediaTypeVideo});
    auto output = makeOutput();
    session->addInput(camera);
    session->addOutput(output);
    session->startRunning();
    runMainLoop();
    session->addOutput(makeOutput());
    EXPECT_TRUE(runtimeErrors.empty());
    ASSERT_FALSE(output->stopErrors.empty());
    EXPECT_EQ(output->stopErrors.back()->code(), LVErrorSessionConfigurationChanged);
    runMainLoop();

    camera->setNotReady(lv_localizedErrorWithDomain(LumavexErrorDomain, LVErrorDeviceWasDisconnected));
    runMainLoop();
    ASSERT_EQ(runtimeErrors.size(), 1u);
    EXPECT_EQ(runtimeErrors[0]->code(), LVErrorDeviceWasDisconnected);
    // A graph without the input that isn't ready connects nothing, so it doesn't run.
    EXPECT_FALSE(graphs.last()->isRunning());
}

TEST_F(SessionTest, ConfiguringFromAnotherThreadWhileRunning)
{
    auto output = makeOutput();
    session->addOutput(output);
    session->startRunning();
    std::atomic<bool> done = false;
    std::thread configurer([&] {
        for (int i = 0; i < 20; ++i) {
            auto input = makeInput({LVMediaTypeVideo, LVMediaTypeSound});
            session->addInput(input);
            if (i % 2)
                session->removeInput(input);
            if (i % 5 == 0) {
                session->stopRunning();
                session->startRunning();
            }
        }
        done = true;
    });
    ZKRunLoop::mainRunLoop()->runUntil([&] { return done.load(); }, 30);
    configurer.join();
    runMainLoop();
    EXPECT_EQ(session->inputs().size(), 10u);
    auto graph = graphs.last();
    ASSERT_TRUE(graph);
    EXPECT_TRUE(graph->isRunning());
    EXPECT_EQ(graph->nodesOf(graph::VideoSynchronizer).size(), 10u);
}

} // namespace

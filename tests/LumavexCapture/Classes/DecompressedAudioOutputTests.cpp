/*
 * Feeds sample buffers straight into the graph's audio consumer and checks that the delegate gets
 * all of them in order, then that unsuitable compression options are refused. The session has to
 * be started and the main loop turned first, because the converter and the consumer callbacks are
 * looked up in the built graph. The mutex and condition variable join the delegate's callback to
 * the waiting test.
 */
#include "CaptureFixtures.h"

#include <lumavex/LumavexCapture/Classes/LVCaptureDecompressedAudioOutput.h>
#include <lumavex/core/LVVideoCompressionOptions.h>
#include <lumavex/platform/base/ZKException.h>

#include <gtest/gtest.h>

#include <condition_variable>

using namespace lumavex;
using namespace lumavex::test;

namespace {

TEST(DecompressedAudioOutput, DeliversEveryBufferInOrderAsFloatsUnlessAskedOtherwise)
{
    ScriptedGraphs graphs;
    auto session = LVCaptureSession::session();
    auto microphone = std::make_shared<FakeInput>();
    microphone->setConnectionMediaTypes({LVMediaTypeSound});
    auto output = std::make_shared<LVCaptureDecompressedAudioOutput>();
    auto delegate = std::make_shared<LVCaptureDecompressedAudioOutputDelegate>();
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::int64_t> times;
    delegate->didOutputAudioSampleBuffer = [&](auto&, const std::shared_ptr<LVSampleBuffer>& buffer, auto&) {
        // Delivery need not have happened by the time render returns, so the list is shared under
        // a lock and each arrival wakes the waiter.
        std::lock_guard lock(mutex);
        times.push_back(buffer->presentationTime().timeValue);
        arrived.notify_all();
    };
    output->setDelegate(delegate);
    session->addInput(microphone);
    session->addOutput(output);
    session->startRunning();
    runMainLoop();
    auto graph = graphs.last();
    ASSERT_TRUE(graph && graph->isRunning());

    auto converter = graph->nodesOf(graph::OutputAudioConverter).at(0);
    auto format = graph->property(converter, {graph::OutputFormatOptions, kGraphOutputScope, 0})
                      .dictionaryValue()[kGraphAudioFormatKey_Stream]
                      .as<AudioStreamBasicDescription>();
    ASSERT_TRUE(format);
    EXPECT_EQ(format->mFormatFlags, 0x29u);
    EXPECT_EQ(format->mSampleRate, 0);

    auto consumer = graph->property(graph->nodesOf(graph::AudioConsumer).at(0), {graph::ConsumerCallbacks})
                        .object<GraphConsumerCallbacks>();
    // Time values step by 1024, from 0 to 49 * 1024 = 50176, so a swapped pair would break the
    // sorted check.
    for (std::int64_t i = 0; i < 50; ++i) {
        TLSampleBuffer buffer;
        buffer.presentationTime = TLTimeMake(i * 1024, 48'000);
        EXPECT_EQ(consumer->render(buffer), noErr);
    }
    std::unique_lock lock(mutex);
    // The predicate is tested before waiting, so buffers that arrived earlier are counted. The
    // limit turns a lost buffer into a failure instead of a hang.
    ASSERT_TRUE(arrived.wait_for(lock, std::chrono::seconds(10), [&] { return times.size() == 50; }));
    EXPECT_TRUE(std::ranges::is_sorted(times));
    lock.unlock();

    auto connection = output->connections().at(0);
    // Video options on a sound connection are refused, even though the connection is the output's
    // own.
    auto video = std::make_shared<LVVideoCompressionOptions>(fourCC("avc1"), 1, 0, 0);
    EXPECT_THROW(output->setCompressionOptions(video, connection), ZKException);
    // This connection was never added to the output, so it is refused even with null options.
    auto stranger = LVCaptureConnection::connectionWithOwner(std::make_shared<ZKObject>(), LVMediaTypeSound);
    EXPECT_THROW(output->setCompressionOptions(nullptr, stranger), ZKException);
}

} // namespace

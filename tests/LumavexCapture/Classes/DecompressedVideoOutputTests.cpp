/*
 * Pushes frames by hand into the graph's video consumer and checks which ones the delegate
 * receives, which are reported as dropped, and how settings reach the decompressor. The fixture
 * starts a session and fetches the consumer callbacks, and render then plays the part of the
 * graph. The delegate blocks inside its frame callback until release is called, which lets a test
 * pile up frames behind a busy delegate. One mutex guards the held flag and the lists that the
 * callbacks fill.
 */
#include "CaptureFixtures.h"

#include <lumavex/LumavexCapture/Classes/LVCaptureDecompressedVideoOutput.h>
#include <lumavex/core/LVSampleBuffer.h>
#include <lumavex/platform/base/Log.h>
#include <lumavex/platform/media/Encoder.h>
#include <lumavex/platform/media/PXPixelBuffer.h>
#include <lumavex/platform/media/TLIOSampleBuffer.h>

#include <gtest/gtest.h>

#include <condition_variable>

using namespace lumavex;
using namespace lumavex::test;

namespace {

struct DecompressedVideoOutputTest : ::testing::Test {
    void SetUp() override
    {
        camera->setConnectionMediaTypes({LVMediaTypeVideo});
        session->addInput(camera);
        session->addOutput(output);
        output->setDelegate(delegate);
        delegate->didOutputVideoFrame = [this](auto&, const std::shared_ptr<PXImageBuffer>& frame,
                                            const std::shared_ptr<LVSampleBuffer>& buffer, auto&) {
            // A unique_lock is needed because the wait below gives up the mutex while blocked.
            // Without that, the drop callback and release could not get in.
            std::unique_lock lock(mutex);
            // Recorded before blocking, so waitForDelivered(1) returns while the delegate is still
            // busy with that first frame.
            delivered.push_back(buffer->presentationTime().timeValue);
            traits.push_back(frame->traits());
            changed.notify_all();
            changed.wait(lock, [&] { return !held; });
        };
        delegate->didDropVideoFrame = [this](auto&, const std::shared_ptr<LVSampleBuffer>& buffer, auto&) {
            std::lock_guard lock(mutex);
            dropped.push_back(buffer->presentationTime().timeValue);
            // Read inside the callback, since the test is about the buffer's state at the moment
            // the drop is reported.
            droppedUseCounts.push_back(buffer->sampleUseCount());
            droppedHostTimes.push_back(buffer->attributeForKey(LVSampleBufferHostTimeAttribute).integerValue());
        };
        session->startRunning();
        runMainLoop();
        auto graph = graphs.last();
        // A fatal failure here ends SetUp and keeps the test body from running with a null
        // consumer.
        ASSERT_TRUE(graph && graph->isRunning());
        consumer = graph->property(graph->nodesOf(graph::VideoConsumer).at(0), {graph::ConsumerCallbacks})
                       .object<GraphConsumerCallbacks>();
        ASSERT_TRUE(consumer && consumer->render);
    }
    void render(std::int64_t frame, bool withPicture = true)
    {
        TLSampleBuffer buffer;
        // The frame number doubles as the time value, so the delivered and dropped lists read as
        // frame numbers. Frame 3 lies at 3/30 of a second and has host time 1003.
        buffer.presentationTime = TLTimeMake(frame, 30);
        buffer.attachments.set(kTLIOSampleBufferAttachmentKey_HostTime, 1000 + frame);
        if (withPicture)
            buffer.imageBuffer = PXPixelBuffer::create(16, 16, kPXPixelFormatType_32BGRA);
        EXPECT_EQ(consumer->render(buffer), noErr);
    }
    // Opens the gate for good: nothing sets held back to true, so later frames pass through
    // without blocking.
    void release()
    {
        std::lock_guard lock(mutex);
        held = false;
        changed.notify_all();
    }
    void waitForDelivered(std::size_t count)
    {
        std::unique_lock lock(mutex);
        // There is no time limit, so a frame that never arrives leaves the test waiting. More
        // frames than asked for also satisfy the condition.
        changed.wait(lock, [&] { return delivered.size() >= count; });
    }

    ScriptedGraphs graphs;
    std::shared_ptr<LVCaptureSession> session = LVCaptureSession::session();
    std::shared_ptr<FakeInput> camera = std::make_shared<FakeInput>();
    std::shared_ptr<LVCaptureDecompressedVideoOutput> output = std::make_shared<LVCaptureDecompressedVideoOutput>();
    std::shared_ptr<LVCaptureDecompressedVideoOutputDelegate> delegate
        = std::make_shared<LVCaptureDecompressedVideoOutputDelegate>();
    std::shared_ptr<GraphConsumerCallbacks> consumer;
    std::mutex mutex;
    std::condition_variable changed;
    // Starts closed, so a test that expects more than one delivery has to call release.
    bool held = true;
    std::vector<std::int64_t> delivered;
    std::vector<PictureTraits> traits;
    std::vector<std::int64_t> dropped;
    std::vector<std::int64_t> droppedUseCounts;
    std::vector<std::int64_t> droppedHostTimes;
};

TEST_F(DecompressedVideoOutputTest, ASlowDelegateGetsTheNewestFrameAndHearsOfTheOthers)
{
    output->setAutomaticallyDropsLateVideoFrames(true);
    render(0);
    // Makes sure the delegate is already blocked in frame 0 before the others come. Otherwise
    // frame 0 could itself be replaced by a newer one.
    waitForDelivered(1);
    for (std::int64_t frame = 1; frame <= 5; ++frame)
        render(frame);
    // Frames 1 to 5 came while the delegate was busy. Each newer one displaced the one waiting, so
    // 5 is left to deliver and 1 to 4 are reported as dropped.
    release();
    waitForDelivered(2);
    std::lock_guard lock(mutex);
    EXPECT_EQ(delivered, (std::vector<std::int64_t> {0, 5}));
    EXPECT_EQ(dropped, (std::vector<std::int64_t> {1, 2, 3, 4}));
    // A dropped frame's data has gone back to the device by then; its times and attachments have not.
    EXPECT_EQ(droppedUseCounts, (std::vector<std::int64_t> {0, 0, 0, 0}));
    EXPECT_EQ(droppedHostTimes, (std::vector<std::int64_t> {1001, 1002, 1003, 1004}));
}

TEST_F(DecompressedVideoOutputTest, WithoutDroppingEveryFrameArrivesInOrder)
{
    // The same sequence as with dropping, but the setting is left at its default, and the five
    // waiting frames must all be kept.
    render(0);
    waitForDelivered(1);
    for (std::int64_t frame = 1; frame <= 5; ++frame)
        render(frame);
    release();
    waitForDelivered(6);
    std::lock_guard lock(mutex);
    EXPECT_EQ(delivered, (std::vector<std::int64_t> {0, 1, 2, 3, 4, 5}));
    EXPECT_TRUE(dropped.empty());
}

TEST_F(DecompressedVideoOutputTest, RawBytesThatCannotHoldThePictureAreSkippedAndOthersKeepTheirTraits)
{
    // No frame needs to be held here, and a blocked delegate would never get to the second
    // delivery.
    release();
    PictureTraits tagged;
    tagged.color = {ColorDescription::bt709, ColorDescription::bt709, ColorDescription::bt709, true};
    tagged.pixelAspectRatio = {4, 3};
    // Builds a buffer that has only a block of bytes and a 16 by 16 format, with no image buffer,
    // so the output must make the picture itself.
    auto raw = [&](std::int64_t frame, std::size_t bytes, PixelFormat format) {
        auto description = std::make_shared<TLFormatDescription>();
        description->mediaType = kTLMediaType_Video;
        description->mediaSubType = format;
        description->video.width = 16;
        description->video.height = 16;
        description->video.traits = tagged;
        TLSampleBuffer buffer;
        buffer.format = description;
        buffer.presentationTime = TLTimeMake(frame, 30);
        buffer.data = TLBlockBuffer(Data(std::vector<std::uint8_t>(bytes)));
        EXPECT_EQ(consumer->render(buffer), noErr);
    };
    // 16 * 16 pixels of 4 bytes need 1024 bytes, which is just what this frame has. The next has
    // 16 * 15 * 4 = 960, one row of 64 bytes short.
    raw(1, 16 * 16 * 4, kPXPixelFormatType_32BGRA);
    // Too short for the rows of 16 BGRA pixels, and a format that isn't a packed one.
    raw(2, 16 * 15 * 4, kPXPixelFormatType_32BGRA);
    // The byte count would be enough here; the format alone is the reason for skipping.
    raw(3, 16 * 16 * 4, fourCC("avc1"));
    // This frame has neither an image buffer nor bytes, so there is nothing to deliver.
    render(4, false);
    render(5);
    // Frame 5 serves as an end mark: with delivery in order, a wrongly accepted frame 2, 3 or 4
    // would show up ahead of it in the list.
    waitForDelivered(2);
    std::lock_guard lock(mutex);
    EXPECT_EQ(delivered, (std::vector<std::int64_t> {1, 5}));
    // A picture made over raw bytes keeps what the format says of its colours and pixel shape.
    EXPECT_EQ(traits.front(), tagged);
}

TEST_F(DecompressedVideoOutputTest, ADecodingFailureIsLoggedButTheRecoveryIsNot)
{
    std::vector<std::string> lines;
    // Kept in a variable so that the capture stays in force while the property changes below are
    // made.
    auto capture = captureLog([&](std::string_view line) { lines.emplace_back(line); });
    auto graph = graphs.last();
    auto decompressor = graph->nodesOf(graph::VideoDecompressor).at(0);
    graph->change(decompressor, {graph::LastRenderError}, Value(kGraphFormatNotSupported));
    // Going back to 0 also changes the property, yet it must add no line, so the count stays at
    // one.
    graph->change(decompressor, {graph::LastRenderError}, Value(0));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("while decompressing video"), std::string::npos);
    EXPECT_NE(lines[0].find(std::to_string(kGraphFormatNotSupported)), std::string::npos);
}

TEST_F(DecompressedVideoOutputTest, DeinterlacingReachesTheRunningDecoderWithoutARebuild)
{
    release();
    // Looks up the latest graph on every call, so the same lambda serves before and after the
    // setting changes.
    auto fieldModes = [&] {
        std::vector<std::string> modes;
        auto graph = graphs.last();
        for (auto node : graph->nodesOf(graph::VideoDecompressor))
            modes.push_back(graph->property(node, {graph::DecompressionProperties})
                    .dictionaryValue()[kCXDecompressionPropertyKey_FieldMode]
                    .stringValue());
        return modes;
    };
    EXPECT_EQ(std::ranges::count(fieldModes(), kCXDecompressionProperty_FieldMode_DeinterlaceFields), 0);
    output->setDeinterlacesVideo(true);
    runMainLoop();
    // Still one graph means the mode was written to the existing decompressor rather than to one
    // in a new graph.
    EXPECT_EQ(graphs.count(), 1u);
    EXPECT_EQ(std::ranges::count(fieldModes(), kCXDecompressionProperty_FieldMode_DeinterlaceFields), 1);
}

TEST_F(DecompressedVideoOutputTest, SettingAttributesWhereThereWereNoneRebuilds)
{
    release();
    // There were no attributes before, so this first set calls for a second graph.
    output->setPixelBufferAttributes(Dictionary {{kPXPixelBufferWidthKey, 320}});
    runMainLoop();
    EXPECT_EQ(graphs.count(), 2u);
    // From here on attributes exist. Neither repeating 320 nor changing it to 640 may lead to a
    // third graph.
    output->setPixelBufferAttributes(Dictionary {{kPXPixelBufferWidthKey, 320}});
    output->setPixelBufferAttributes(Dictionary {{kPXPixelBufferWidthKey, 640}});
    runMainLoop();
    EXPECT_EQ(graphs.count(), 2u);
    // The new width has to be found on the second graph's decompressor, which shows that the
    // change was passed on and not merely stored.
    auto decompressor = graphs.last()->nodesOf(graph::VideoDecompressor).back();
    EXPECT_EQ(graphs.last()
                  ->property(decompressor, {graph::PixelBufferAttributes})
                  .dictionaryValue()[kPXPixelBufferWidthKey]
                  .intValue(),
        640);
}

} // namespace

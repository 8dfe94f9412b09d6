#include <lumavex/platform/devices/DeviceObjects.h>
#include <lumavex/platform/devices/MediaGraph.h>
#include <lumavex/platform/devices/VirtualDevices.h>
#include <tests/support/Frames.h>

#include <gtest/gtest.h>

#include <condition_variable>

namespace lumavex::test {
namespace {

struct Consumed {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<TLSampleBuffer> buffers;

    bool waitFor(std::size_t count)
    {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(20), [&] { return buffers.size() >= count; });
    }
};

/// Camera, fan-out, decompressor, governor and consumer, as a decompressed output builds them.
TEST(Units, DecodedPicturesComeScaledAndThinnedToTheConsumer)
{
    setDeviceBackends({.v4l2 = false, .pulse = false});
    auto camera = VirtualCamera::install({.uniqueID = "units.camera", .width = 320, .height = 240, .speed = 2});
    auto graph = MediaGraph::create();
    GraphNode input, fanOut, decompressor, governor, consumer;
    ASSERT_EQ(graph->addNode(graph::InputUnit, {graph::InputUnitType, graph::VideoDeviceSubtype}, input), noErr);
    Value devices;
    ASSERT_EQ(DeviceLayer::video().getProperty(kDeviceSystemObject, {fourCC("dev#")}, devices), noErr);
    for (auto& device : devices.arrayValue()) {
        Value identifier;
        (void)DeviceLayer::video().getProperty(DeviceObjectID(device.unsignedValue()), {fourCC("uid ")}, identifier);
        if (identifier.stringValue() == "units.camera") {
            ASSERT_EQ(graph->setProperty(input, {graph::DeviceObject}, device), noErr);
        }
    }
    ASSERT_EQ(graph->addNode(graph::NativeVideoFanOut, graph::FanOutUnit, fanOut), noErr);
    ASSERT_EQ(graph->addNode(graph::VideoDecompressor, graph::DecompressorUnit, decompressor), noErr);
    ASSERT_EQ(graph->addNode(graph::FrameRateGovernor, graph::GovernorUnit, governor), noErr);
    ASSERT_EQ(graph->addNode(graph::VideoConsumer, graph::ConsumerUnit, consumer), noErr);
    ASSERT_EQ(graph->connectNodeInput(input, 0, fanOut, 0), noErr);
    ASSERT_EQ(graph->connectNodeToFanOut(decompressor, 0, fanOut, nullptr), noErr);
    ASSERT_EQ(graph->connectNodeInput(decompressor, 0, governor, 0), noErr);
    ASSERT_EQ(graph->connectNodeInput(governor, 0, consumer, 0), noErr);
    Dictionary attributes {{kPXPixelBufferPixelFormatTypeKey, Value(kPXPixelFormatType_32BGRA)},
        {kPXPixelBufferWidthKey, Value(160)}, {kPXPixelBufferHeightKey, Value(120)}};
    ASSERT_EQ(graph->setProperty(decompressor, {graph::PixelBufferAttributes}, Value(attributes)), noErr);
    ASSERT_EQ(graph->setProperty(governor, {graph::MinimumFrameInterval}, Value(TLTimeMake(1, 15))), noErr);
    Consumed consumed;
    auto callbacks = std::make_shared<GraphConsumerCallbacks>();
    callbacks->render = [&](const TLSampleBuffer& buffer) {
        std::lock_guard guard(consumed.lock);
        consumed.buffers.push_back(buffer);
        consumed.changed.notify_all();
        return noErr;
    };
    ASSERT_EQ(graph->setProperty(consumer, {graph::ConsumerCallbacks}, Value(callbacks)), noErr);
    Value format;
    ASSERT_EQ(graph->start(), noErr);
    ASSERT_TRUE(consumed.waitFor(10));
    graph->stop();
    // The format reaches the consumer's input once the first picture has.
    ASSERT_EQ(graph->getProperty(consumer, {graph::StreamFormat, kGraphInputScope, 0}, format), noErr);
    ASSERT_TRUE(format.object<GraphFormat>());
    EXPECT_EQ(format.object<GraphFormat>()->format->video.width, 160);
    camera->unplug();

    std::lock_guard guard(consumed.lock);
    std::vector<int> codes;
    for (auto& buffer : consumed.buffers) {
        auto pixels = std::dynamic_pointer_cast<PXPixelBuffer>(buffer.imageBuffer);
        ASSERT_TRUE(pixels);
        EXPECT_EQ(pixels->pixelFormat(), kPXPixelFormatType_32BGRA);
        EXPECT_EQ(pixels->width(), 160);
        codes.push_back(readBarCode(*pixels));
    }
    // Half the camera's thirty a second get through, every other one.
    for (std::size_t index = 1; index < codes.size(); ++index)
        EXPECT_EQ(codes[index] - codes[index - 1], 2) << "at " << index;
}

TEST(Units, PropertiesRefuseWhatAUnitLacksOrCannotTake)
{
    auto graph = MediaGraph::create();
    GraphNode writer, screen;
    ASSERT_EQ(graph->addNode(graph::FileWriter, graph::FileWriterUnit, writer), noErr);
    ASSERT_EQ(graph->addNode(graph::InputUnit, graph::ScreenInputUnit, screen), noErr);
    EXPECT_EQ(graph->hasProperty(writer, {graph::ScreenFrameRate}), kGraphUnknownPropertyError);
    EXPECT_EQ(graph->setProperty(writer, {graph::WriterIsWriting}, Value(true)), kGraphPropertyNotWritable);
    EXPECT_EQ(graph->setProperty(screen, {graph::ScreenScaleFactor}, Value(1.5)), kGraphInvalidPropertyValue);
    EXPECT_EQ(graph->setProperty(screen, {graph::ScreenFrameRate}, Value(0.0)), kGraphInvalidPropertyValue);
    GraphNode unknown;
    EXPECT_EQ(graph->addNode(99, {fourCC("xxxx"), fourCC("yyyy")}, unknown), kGraphNoUnitError);
    // Node numbers start at 1 and the free index follows the highest.
    EXPECT_EQ(writer, 1u);
    std::uint32_t index = 0;
    GraphNode third;
    ASSERT_EQ(graph->createNode(graph::FileWriter, 3, graph::FileWriterUnit, third), noErr);
    ASSERT_EQ(graph->unusedNodeIndex(graph::FileWriter, index), noErr);
    EXPECT_EQ(index, 4u);
    ASSERT_EQ(graph->removeAllNodes(), noErr);
    EXPECT_TRUE(graph->nodes().empty());
}

} // namespace
} // namespace lumavex::test

/*
 * Runs media graphs, single units and buffer threads on virtual devices and checks which pictures
 * and sound levels come out, in what order and at what time. The graph tests install a virtual
 * camera or microphone, find its object number by unique ID, wire it into a graph, start that
 * graph and wait with a deadline for results. Pictures land in recorders guarded by a lock,
 * because they're delivered while the test's own thread waits. Each camera picture carries a
 * number that readBarCode gets back, so lost, repeated or reordered pictures show up as a wrong
 * step between neighbours. The remaining tests call a decompressor, a device source or a
 * BufferThread directly, with no devices behind them.
 */
#include <lumavex/platform/devices/BufferThread.h>
#include <lumavex/platform/devices/DeviceObjects.h>
#include <lumavex/platform/devices/DeviceSource.h>
#include <lumavex/platform/devices/MediaBuffers.h>
#include <lumavex/platform/devices/MediaGraph.h>
#include <lumavex/platform/devices/Units.h>
#include <lumavex/platform/devices/VirtualDevices.h>
#include <lumavex/platform/media/Encoder.h>
#include <tests/support/Frames.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <thread>

namespace lumavex::test {
namespace {

// Collects what the consumer unit renders. The render callback fills buffers and signals changed
// while the test sleeps in waitFor, so buffers may only be touched with lock held.
struct Consumed {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<TLSampleBuffer> buffers;

    // Gives up after 20 seconds and then returns false if there are still too few buffers. The
    // count is of what is in the vector now, so clearing it starts the wait afresh.
    bool waitFor(std::size_t count)
    {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(20), [&] { return buffers.size() >= count; });
    }
};

/// Camera, fan-out, decompressor, governor and consumer, as a decompressed output builds them.
TEST(Units, DecodedPicturesComeScaledAndThinnedToTheConsumer)
{
    // With both hardware backends off, the test doesn't depend on the cameras or sound devices of
    // the machine it runs on.
    setDeviceBackends({.v4l2 = false, .pulse = false});
    auto camera = VirtualCamera::install({.uniqueID = "units.camera", .width = 320, .height = 240, .speed = 2});
    auto graph = MediaGraph::create();
    GraphNode input, fanOut, decompressor, governor, consumer;
    ASSERT_EQ(graph->addNode(graph::InputUnit, {graph::InputUnitType, graph::VideoDeviceSubtype}, input), noErr);
    Value devices;
    ASSERT_EQ(DeviceLayer::video().getProperty(kDeviceSystemObject, {fourCC("dev#")}, devices), noErr);
    // Object numbers are handed out at run time, so the camera is found by comparing each listed
    // device's unique ID with the one it was installed under.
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
    // The fan-out sits between camera and decompressor. The two connecting calls name their ends
    // in different order: connectNodeInput takes the source first, connectNodeToFanOut takes the
    // receiving node first and the fan-out after it.
    ASSERT_EQ(graph->connectNodeInput(input, 0, fanOut, 0), noErr);
    ASSERT_EQ(graph->connectNodeToFanOut(decompressor, 0, fanOut, nullptr), noErr);
    ASSERT_EQ(graph->connectNodeInput(decompressor, 0, governor, 0), noErr);
    ASSERT_EQ(graph->connectNodeInput(governor, 0, consumer, 0), noErr);
    // Half the camera's 320 by 240 on each side, so a width of 160 at the consumer proves that the
    // decompressor scaled the picture and didn't just pass it on.
    Dictionary attributes {{kPXPixelBufferPixelFormatTypeKey, Value(kPXPixelFormatType_32BGRA)},
        {kPXPixelBufferWidthKey, Value(160)}, {kPXPixelBufferHeightKey, Value(120)}};
    ASSERT_EQ(graph->setProperty(decompressor, {graph::PixelBufferAttributes}, Value(attributes)), noErr);
    ASSERT_EQ(graph->setProperty(governor, {graph::MinimumFrameInterval}, Value(TLTimeMake(1, 15))), noErr);
    Consumed consumed;
    auto callbacks = std::make_shared<GraphConsumerCallbacks>();
    // Runs while the test's thread is waiting or changing settings, hence the lock around the push
    // and the wake-up of waitFor for each picture.
    callbacks->render = [&](const TLSampleBuffer& buffer) {
        std::lock_guard guard(consumed.lock);
        consumed.buffers.push_back(buffer);
        consumed.changed.notify_all();
        return noErr;
    };
    ASSERT_EQ(graph->setProperty(consumer, {graph::ConsumerCallbacks}, Value(callbacks)), noErr);
    Value format;
    ASSERT_EQ(graph->start(), noErr);
    // Another thread changes the units' settings while pictures flow, as an application may.
    std::thread configurer([&] {
        // Even rounds ask for 1/16 of a second and odd rounds for 1/15, so each write really
        // changes the governor's interval. The results are ignored, as the point is that the calls
        // and the flow of pictures don't upset each other.
        for (int round = 0; round < 200; ++round) {
            (void)graph->setProperty(
                governor, {graph::MinimumFrameInterval}, Value(TLTimeMake(1, round % 2 ? 15 : 16)));
            (void)graph->setProperty(decompressor, {graph::PixelBufferAttributes}, Value(attributes));
            Value ignored;
            (void)graph->getProperty(consumer, {graph::StreamFormat, kGraphInputScope, 0}, ignored);
        }
    });
    configurer.join();
    // The spacing check at the end relies on an interval of 1/15, so it is set once more after the
    // other thread has ended and before the collected pictures are thrown away.
    ASSERT_EQ(graph->setProperty(governor, {graph::MinimumFrameInterval}, Value(TLTimeMake(1, 15))), noErr);
    {
        // Pictures that came through while the interval was switching may be unevenly spaced.
        // Dropping them lets the ten awaited next be judged by the final settings.
        std::lock_guard guard(consumed.lock);
        consumed.buffers.clear();
    }
    ASSERT_TRUE(consumed.waitFor(10));
    EXPECT_EQ(graph->stop(), noErr);
    // The format reaches the consumer's input once the first picture has.
    ASSERT_EQ(graph->getProperty(consumer, {graph::StreamFormat, kGraphInputScope, 0}, format), noErr);
    ASSERT_TRUE(format.object<GraphFormat>());
    EXPECT_EQ(format.object<GraphFormat>()->format->video.width, 160);
    camera->unplug();

    std::lock_guard guard(consumed.lock);
    std::vector<int> codes;
    for (auto& buffer : consumed.buffers) {
        // The cast gives null for an image that isn't held in a pixel buffer, and the assertion
        // then ends the test before the pixels are read.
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

/// Six rows of one grey each: the top field's rows are 0, 100 and 200, the bottom field's 30, 130
/// and 230.
TEST(Units, TheDecompressorsFieldModeChoosesOrWeavesTheFieldsOfAnInterlacedPicture)
{
    // Builds a picture 4 pixels wide and 6 rows high whose fieldCount trait is the one given,
    // which is what the decompressor's field handling depends on.
    auto picture = [](int fieldCount) {
        auto pixels = PXPixelBuffer::create(4, 6, kPXPixelFormatType_32BGRA);
        // Even rows belong to the top field and odd rows to the bottom one. Row 3, for example,
        // gets 3 / 2 * 100 + 3 % 2 * 30 = 130. The 16 bytes are 4 pixels of 4 bytes, while the
        // step from row to row is bytesPerRow, which may be larger.
        for (int y = 0; y < 6; ++y)
            std::memset(pixels->baseAddress() + std::size_t(y) * pixels->bytesPerRow(), y / 2 * 100 + y % 2 * 30, 16);
        PictureTraits traits;
        traits.fieldCount = fieldCount;
        pixels->setTraits(traits);
        return pixels;
    };
    // One field mode applied to one picture; rows holds the grey expected in each of the six rows
    // of the result.
    struct Case {
        std::string_view mode;
        int fieldCount;
        std::vector<int> rows;
    };
    // A single field fills the picture by showing each of its rows twice. Deinterlacing keeps the
    // top field's rows and makes each row between them the mean of its neighbours: row 1 is (0 +
    // 100) / 2 = 50 and row 3 is (100 + 200) / 2 = 150. Row 5 has no top row below it and repeats
    // row 4's 200.
    for (auto& [mode, fieldCount, rows] : {
             Case {kCXDecompressionProperty_FieldMode_BothFields, 2, {0, 30, 100, 130, 200, 230}},
             Case {kCXDecompressionProperty_FieldMode_TopFieldOnly, 2, {0, 0, 100, 100, 200, 200}},
             Case {kCXDecompressionProperty_FieldMode_BottomFieldOnly, 2, {30, 30, 130, 130, 230, 230}},
             Case {kCXDecompressionProperty_FieldMode_DeinterlaceFields, 2, {0, 50, 100, 150, 200, 200}},
             // Unknown is taken for interlaced, as capture devices often say nothing; progressive is kept.
             Case {kCXDecompressionProperty_FieldMode_DeinterlaceFields, 0, {0, 50, 100, 150, 200, 200}},
             Case {kCXDecompressionProperty_FieldMode_DeinterlaceFields, 1, {0, 30, 100, 130, 200, 230}},
         }) {
        // Each case gets a new decompressor, so no field mode is carried over from the case
        // before. The unit stands alone: the picture goes in through receive and comes out through
        // the render notification.
        auto decompressor = makeDecompressorUnit();
        std::vector<TLSampleBuffer> given;
        ASSERT_EQ(decompressor->setProperty({graph::RenderNotification},
                      Value(std::make_shared<GraphRenderNotification>(
                          [&](const TLSampleBuffer& buffer) { given.push_back(buffer); }))),
            noErr);
        ASSERT_EQ(decompressor->setProperty({graph::DecompressionProperties},
                      Value(Dictionary {{kCXDecompressionPropertyKey_FieldMode, std::string(mode)}})),
            noErr);
        decompressor->receive(0, pictureBuffer(picture(fieldCount), TLTimeMake(1, 30), TLTimeMake(1, 30)));
        // The result is expected as soon as receive returns, so there is neither a lock nor a wait
        // around given here, unlike in the graph tests.
        ASSERT_EQ(given.size(), 1u) << mode;
        auto pixels = picturePixels(given[0]);
        ASSERT_TRUE(pixels);
        std::vector<int> seen;
        // Byte 5 of a row is in the second pixel, since each pixel takes 4 bytes. One sample per
        // row is enough because every source row has a single grey.
        for (int y = 0; y < 6; ++y)
            seen.push_back(pixels->baseAddress()[std::size_t(y) * pixels->bytesPerRow() + 5]);
        EXPECT_EQ(seen, rows) << mode << " of a picture of " << fieldCount << " fields";
        EXPECT_EQ(pixels->width(), 4);
    }
}

/// Offers two sizes but has no way to change between them.
class FixedCamera final : public DeviceSource {
public:
    Description description() const override
    {
        return {.uniqueID = "units.fixed", .name = "Fixed", .mediaType = kTLMediaType_Video};
    }
    // The current format comes first; the test below relies on index 0 being the one in use and
    // index 1 being the other.
    std::vector<TLFormatDescriptionRef> formats() const override { return {_current, _other}; }
    TLFormatDescriptionRef currentFormat() const override { return _current; }
    // Reports success but never delivers a picture. The test asks only about formats and doesn't
    // start the camera.
    Errstat start(Delivery) override { return noErr; }
    void stop() override { }

private:
    TLFormatDescriptionRef _current = pictureFormat(320, 240, kPXPixelFormatType_422YpCbCr8);
    TLFormatDescriptionRef _other = pictureFormat(640, 480, kPXPixelFormatType_422YpCbCr8);
};

// FixedCamera doesn't override setFormat, so the behaviour of DeviceSource itself is tested:
// choosing the format already in use succeeds, choosing another is refused, and the refusal leaves
// the current format at 320 wide.
TEST(Units, ADeviceThatCannotChangeItsFormatRefusesAnother)
{
    auto camera = std::make_shared<FixedCamera>();
    EXPECT_EQ(camera->setFormat(camera->formats()[0]), noErr);
    EXPECT_EQ(camera->setFormat(camera->formats()[1]), kDeviceIllegalOperationError);
    EXPECT_EQ(camera->currentFormat()->video.width, 320);
}

// Each kind of refusal has its own error, which lets a caller tell them apart: a property the unit
// doesn't have, one that can be read but not set, and a value out of range such as a frame rate of
// 0.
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
    // A node whose description matches no known unit is refused when it is added, not later when
    // the graph starts.
    GraphNode unknown;
    EXPECT_EQ(graph->addNode(99, {fourCC("xxxx"), fourCC("yyyy")}, unknown), kGraphNoUnitError);
    // Node numbers start at 1 and the free index follows the highest.
    EXPECT_EQ(writer, 1u);
    std::uint32_t index = 0;
    GraphNode third;
    // createNode takes the number from the caller, where addNode chooses one. The writer has 1 and
    // this one 3, so the next free index is 4.
    ASSERT_EQ(graph->createNode(graph::FileWriter, 3, graph::FileWriterUnit, third), noErr);
    ASSERT_EQ(graph->unusedNodeIndex(graph::FileWriter, index), noErr);
    EXPECT_EQ(index, 4u);
    ASSERT_EQ(graph->removeAllNodes(), noErr);
    EXPECT_TRUE(graph->nodes().empty());
}

} // namespace
} // namespace lumavex::test

namespace lumavex::test {
namespace {

// Stands in for a display: it notes the number and host time of each frame in the order of
// arrival. A frame that isn't a 32-bit BGRA pixel buffer is noted as -1, so a conversion that
// didn't happen breaks the run of numbers the tests check.
struct Screen final : GraphFrameSink {
    std::mutex lock;
    std::vector<std::pair<int, HostTime>> shown;
    void takeFrame(const TLSampleBuffer& frame, std::uint64_t hostTime) override
    {
        auto pixels = std::dynamic_pointer_cast<PXPixelBuffer>(frame.imageBuffer);
        std::lock_guard guard(lock);
        shown.emplace_back(
            pixels && pixels->pixelFormat() == kPXPixelFormatType_32BGRA ? readBarCode(*pixels) : -1, hostTime);
    }
};

// Looks through the video layer's device list for an exact match of the unique ID and returns its
// object number, or 0 when no device has it. Call it after the camera is installed, as the list is
// read anew each time.
DeviceObjectID videoDeviceNamed(const std::string& uniqueID)
{
    Value devices;
    (void)DeviceLayer::video().getProperty(kDeviceSystemObject, {fourCC("dev#")}, devices);
    for (auto& device : devices.arrayValue()) {
        Value identifier;
        (void)DeviceLayer::video().getProperty(DeviceObjectID(device.unsignedValue()), {fourCC("uid ")}, identifier);
        if (identifier.stringValue() == uniqueID)
            return DeviceObjectID(device.unsignedValue());
    }
    return 0;
}

/// A graph that shows a camera's pictures on the screen in 32-bit BGRA; null when it can't be made.
std::shared_ptr<MediaGraph> previewGraph(DeviceObjectID device, const std::shared_ptr<Screen>& screen)
{
    auto graph = MediaGraph::create();
    GraphNode input, preview;
    // Each call returns a status in which noErr is zero, so the first failure ends the chain and
    // the function returns null. The order matters: both nodes must exist before they can be
    // connected, and node numbers are filled in by addNode.
    if (graph->addNode(graph::InputUnit, {graph::InputUnitType, graph::VideoDeviceSubtype}, input)
        || graph->setProperty(input, {graph::DeviceObject}, Value(device))
        || graph->addNode(graph::VideoPreview, graph::VideoPreviewUnit, preview)
        || graph->connectNodeInput(input, 0, preview, 0)
        || graph->setProperty(preview, {graph::PreviewVisualContext}, Value(screen))
        || graph->setProperty(preview, {graph::PixelBufferAttributes},
            Value(Dictionary {{kPXPixelBufferPixelFormatTypeKey, Value(kPXPixelFormatType_32BGRA)}})))
        return nullptr;
    return graph;
}

/// The video preview hands each picture, converted as asked, to its sink with the time it was taken.
TEST(Units, ThePreviewShowsEachPictureAtItsCaptureTime)
{
    setDeviceBackends({.v4l2 = false, .pulse = false});
    auto camera = VirtualCamera::install({.uniqueID = "preview.camera", .width = 160, .height = 96});
    auto screen = std::make_shared<Screen>();
    auto graph = previewGraph(videoDeviceNamed("preview.camera"), screen);
    ASSERT_TRUE(graph);
    // Taken before the graph starts, to be compared with the first picture's capture time at the
    // end.
    auto started = currentHostTime();
    ASSERT_EQ(graph->start(), noErr);
    // At most 200 rounds of 10 ms, at least two seconds, for ten pictures that take about a third
    // of a second at 30 a second. The sleep comes before the lock is taken, so the sink can add
    // frames meanwhile.
    for (int wait = 0; wait < 200; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::lock_guard guard(screen->lock);
        if (screen->shown.size() >= 10)
            break;
    }
    EXPECT_EQ(graph->stop(), noErr);
    camera->unplug();
    std::lock_guard guard(screen->lock);
    ASSERT_GE(screen->shown.size(), 10u);
    // Neighbouring pictures must differ by one in number, so none was lost, and by 1/30 of a
    // second in time, give or take 2 ms: between about 31.3 and 35.3 ms.
    for (std::size_t index = 1; index < screen->shown.size(); ++index) {
        EXPECT_EQ(screen->shown[index].first, screen->shown[index - 1].first + 1);
        EXPECT_NEAR(
            secondsFromHostTicks(screen->shown[index].second - screen->shown[index - 1].second), 1.0 / 30, 0.002);
    }
    // The first capture time may lie at most one second before the start. A time taken from some
    // other clock would most likely fall outside that.
    EXPECT_LT(started, screen->shown.front().second + hostTicksFromSeconds(1));
}

/// A still is the camera's next picture: an idle camera runs for it alone, a running one gives it
/// from the stream that the graph takes, which goes on unbroken.
TEST(Units, AStillIsTheNextPictureOfTheCamerasStream)
{
    setDeviceBackends({.v4l2 = false, .pulse = false});
    auto camera = VirtualCamera::install(
        {.uniqueID = "still.camera", .width = 160, .height = 96, .pixelFormat = kPXPixelFormatType_32BGRA});
    auto device = videoDeviceNamed("still.camera");
    Value stream;
    // Stills are asked of the device's stream object, not of the device, so the first entry of its
    // stream list is fetched first.
    ASSERT_EQ(DeviceLayer::video().getProperty(device, {fourCC("stm#"), kDeviceScopeInput}, stream), noErr);
    auto streamID = DeviceObjectID(stream.arrayValue().at(0).unsignedValue());
    Value formats;
    ASSERT_EQ(DeviceLayer::video().getProperty(streamID, {fourCC("stft"), kDeviceScopeInput}, formats), noErr);
    ASSERT_EQ(formats.arrayValue().size(), 1u);
    // The one format offered for stills is passed along with each request below as its qualifier.
    auto format = formats.arrayValue()[0];
    // Takes one still and returns its number. Failures are negative so that they can't be mistaken
    // for a picture: -2 when the request fails, -3 when the image isn't a pixel buffer.
    auto still = [&]() -> int {
        Value image;
        if (DeviceLayer::video().getProperty(streamID, {fourCC("stmg"), kDeviceScopeInput}, image, format))
            return -2;
        auto pixels = std::dynamic_pointer_cast<PXPixelBuffer>(image.object<GraphSampleBuffer>()->buffer.imageBuffer);
        return pixels ? readBarCode(*pixels) : -3;
    };
    EXPECT_GE(still(), 0);
    EXPECT_GE(still(), 0) << "the camera stopped after the first still";

    // This camera is never installed; it only supplies a 320 by 240 format that the 160 by 96
    // stream doesn't offer. A still in that format is refused rather than scaled.
    auto other = std::make_shared<VirtualCamera>(VirtualCamera::Options {.width = 320, .height = 240});
    Value image;
    EXPECT_EQ(DeviceLayer::video().getProperty(streamID, {fourCC("stmg"), kDeviceScopeInput}, image,
                  Value(std::make_shared<GraphFormat>(other->currentFormat()))),
        kDeviceIllegalOperationError);

    auto screen = std::make_shared<Screen>();
    auto graph = previewGraph(device, screen);
    ASSERT_TRUE(graph);
    ASSERT_EQ(graph->start(), noErr);
    // Now the camera is already running for the preview, so this still has to be shared with the
    // graph.
    int taken = still();
    // Waits until the screen is more than three pictures past the still. By then the picture with
    // the still's own number has been shown too, and so have some that follow it.
    for (int wait = 0; wait < 200; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::lock_guard guard(screen->lock);
        if (!screen->shown.empty() && screen->shown.back().first > taken + 3)
            break;
    }
    EXPECT_EQ(graph->stop(), noErr);
    camera->unplug();
    // Checked only now, so that a failed still doesn't end the test before the graph is stopped
    // and the camera unplugged.
    ASSERT_GE(taken, 0);
    std::lock_guard guard(screen->lock);
    ASSERT_FALSE(screen->shown.empty());
    EXPECT_TRUE(std::ranges::count(screen->shown, taken, [](auto& shown) { return shown.first; }))
        << "the still " << taken << " didn't come from the running stream";
    // Steps of exactly one show that the still neither took a picture away from the preview nor
    // interrupted the stream.
    for (std::size_t index = 1; index < screen->shown.size(); ++index)
        EXPECT_EQ(screen->shown[index].first, screen->shown[index - 1].first + 1);
}

} // namespace
} // namespace lumavex::test

namespace lumavex::test {
namespace {

// The counterpart of videoDeviceNamed for sound. It reads the unique ID in the input scope and
// passes over devices where that fails. The result is 0 when nothing matches, which the caller
// must check.
DeviceObjectID soundDeviceNamed(const std::string& uniqueID)
{
    Value devices;
    (void)DeviceLayer::sound().getProperty(kDeviceSystemObject, {fourCC("dev#")}, devices);
    for (auto& device : devices.arrayValue()) {
        Value identifier;
        auto object = DeviceObjectID(device.unsignedValue());
        if (DeviceLayer::sound().getProperty(object, {fourCC("uid "), kDeviceScopeInput}, identifier) == noErr
            && identifier.stringValue() == uniqueID)
            return object;
    }
    return 0;
}

/// Polls a mixer property over all channels until it holds what is wanted.
bool eventually(const std::function<bool()>& holds)
{
    // Long enough for the devices' first buffers on a busy machine; it costs nothing when they come.
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::chrono::steady_clock::now() < deadline;) {
        if (holds())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One last try, for a condition that became true during the final sleep.
    return holds();
}

/// Two stereo microphones on one mixer: its volumes, meters and channel map count the channels of
/// all inputs in one sequence, the first microphone's first, as the capture connections address them.
TEST(Units, TheMixersVolumesMetersAndMapSpanTheChannelsOfAllItsInputs)
{
    setDeviceBackends({.v4l2 = false, .pulse = false});
    auto first = VirtualMicrophone::install({.uniqueID = "units.first"});
    auto second = VirtualMicrophone::install({.uniqueID = "units.second", .frequency = 660});
    auto graph = MediaGraph::create();
    GraphNode microphones[2], mixer;
    ASSERT_EQ(graph->addNode(graph::AudioMixer, graph::MixerUnit, mixer), noErr);
    // The mixer is given its two inputs before anything is connected, as the second microphone
    // goes to input 1.
    ASSERT_EQ(graph->setProperty(mixer, {graph::ElementCount, kGraphInputScope, 0}, Value(2)), noErr);
    for (int which = 0; which < 2; ++which) {
        ASSERT_EQ(
            graph->addNode(graph::InputUnit, {graph::InputUnitType, graph::AudioDeviceSubtype}, microphones[which]),
            noErr);
        auto object = soundDeviceNamed(which ? "units.second" : "units.first");
        ASSERT_NE(object, 0u);
        ASSERT_EQ(graph->setProperty(microphones[which], {graph::DeviceObject}, Value(object)), noErr);
        ASSERT_EQ(graph->connectNodeInput(microphones[which], 0, mixer, std::uint32_t(which)), noErr);
    }
    ASSERT_EQ(graph->initialize(), noErr);
    ASSERT_EQ(graph->start(), noErr);

    // A failed read, or a value that isn't a list of numbers, gives an empty list. That equals
    // none of the expected lists, so the polling simply goes on.
    auto numbers = [&](GraphProperty property) {
        Value value;
        (void)graph->getProperty(mixer, property, value);
        return value.as<std::vector<double>>().value_or(std::vector<double>());
    };
    GraphProperty volumes {graph::MixerVolumes, kGraphInputScope, 0};
    GraphProperty peaks {graph::MixerPeakHoldLevels, kGraphInputScope, 0};
    // Compares the peak level of every channel with the wanted state, in both directions: above
    // -60 counts as loud, anything else as silent. For {true, true, false, false} the first two
    // must be above the threshold and the last two must not. It polls because the levels may trail
    // behind a change of settings.
    auto heard = [&](std::vector<bool> loud) {
        return eventually([&] {
            auto levels = numbers(peaks);
            if (levels.size() != loud.size())
                return false;
            for (std::size_t channel = 0; channel < loud.size(); ++channel)
                if ((levels[channel] > -60) != loud[channel])
                    return false;
            return true;
        });
    };
    // Every channel is offered at volume 1 and in the map, so that a connection can find its own.
    EXPECT_TRUE(eventually([&] { return numbers(volumes) == std::vector<double> {1, 1, 1, 1}; }));
    EXPECT_EQ(numbers({graph::ChannelMap}), (std::vector<double> {0, 1, 2, 3}));
    EXPECT_TRUE(heard({true, true, true, true}));

    // The second microphone's volumes leave the first one's as they are.
    ASSERT_EQ(graph->setProperty(mixer, volumes, Value(std::vector<double> {-1, -1, 0, 0})), noErr);
    // A negative volume means that the channel keeps the one it has: {-1, -1, 0, 0} written over
    // {1, 1, 1, 1} reads back as {1, 1, 0, 0}.
    EXPECT_EQ(numbers(volumes), (std::vector<double> {1, 1, 0, 0}));
    EXPECT_TRUE(heard({true, true, false, false}));
    // Back to full volume, so that silence in the next step can only come from the channel map.
    ASSERT_EQ(graph->setProperty(mixer, volumes, Value(std::vector<double> {-1, -1, 1, 1})), noErr);

    // A channel left out of the map is silent.
    ASSERT_EQ(graph->setProperty(mixer, {graph::ChannelMap}, Value(std::vector<std::int64_t> {0, 1, 3})), noErr);
    // The map leaves out channel 2, the second microphone's first. The meters still report four
    // channels, so the silent one keeps its place in the list.
    EXPECT_TRUE(heard({true, true, false, true}));

    ASSERT_EQ(graph->stop(), noErr);
    ASSERT_EQ(graph->uninitialize(), noErr);
}

} // namespace
} // namespace lumavex::test

namespace lumavex::test {
namespace {

/// A unit's work may stop its own thread (a writer on a full disk); stopping it from elsewhere then
/// still waits for that work, and it can be started again.
TEST(Units, AThreadStoppedByItsOwnWorkIsStillWaitedForAndRestarts)
{
    std::atomic<bool> started = false, finished = false;
    std::atomic<int> done = 0;
    // Declared empty and filled in on the next line, because the work refers to the very thread
    // that runs it.
    std::unique_ptr<BufferThread> thread;
    thread = std::make_unique<BufferThread>("test", [&](std::uint32_t input, const TLSampleBuffer&, std::uint32_t) {
        // started is set only after the inner stop has returned, so the stop from the test's
        // thread is sure to be the second one. It arrives while this work still has up to 100 ms
        // to go.
        if (input == 0) {
            thread->stop();
            started = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            finished = true;
        }
        ++done;
    });
    thread->start();
    thread->push(0, {});
    while (!started)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // finished can only be true here if this call waited for the work in progress, though the
    // thread had already been told to stop from inside.
    thread->stop();
    EXPECT_TRUE(finished);

    thread->start();
    // Stopping right after the push still delivers the buffer: done reaches 2, one for input 0 and
    // one for this, without any other wait.
    thread->push(1, {});
    thread->stop();
    EXPECT_EQ(done, 2);
}

/// A consumer that falls behind loses its oldest pictures down to the limit, and no sound at all.
TEST(Units, AThreadThatFallsBehindDropsPicturesButNoSound)
{
    // Held by the test to keep the work stuck on its first buffer while the queue fills up behind
    // it.
    std::mutex held;
    std::unique_lock holding(held);
    std::vector<std::uint32_t> delivered;
    std::uint32_t lost = 0;
    // dropped tells how many buffers were lost ahead of this delivery; the sum over all deliveries
    // is compared with the expected loss.
    BufferThread thread("test", [&](std::uint32_t input, const TLSampleBuffer&, std::uint32_t dropped) {
        std::lock_guard wait(held);
        delivered.push_back(input);
        lost += dropped;
    });
    thread.setLimit(3);
    thread.start();
    // The first is taken at once and held; then sound (odd numbers) and pictures (even) queue up.
    thread.push(0, {});
    // Buffer 0 must have left the queue before more are pushed, or what is queued would depend on
    // how quickly the thread woke up.
    while (thread.waiting() > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (std::uint32_t input = 1; input <= 20; ++input)
        thread.push(input, {}, input % 2 == 0);
    // Must come before stop, which waits for the queued work, and that work needs this mutex; the
    // other way round, both would wait forever.
    holding.unlock();
    thread.stop();

    // Ten pictures, 2 to 20, are queued against a limit of 3, so 16, 18 and 20 remain and the
    // seven from 2 to 14 are lost. All ten sounds remain, and what is delivered keeps the order in
    // which it was pushed.
    std::vector<std::uint32_t> expected {0};
    for (std::uint32_t input = 1; input <= 20; ++input)
        if (input % 2 == 1 || input >= 16)
            expected.push_back(input);
    EXPECT_EQ(delivered, expected);
    EXPECT_EQ(lost, 7u);
}

} // namespace
} // namespace lumavex::test

/*
 * Checks the V4L2 backend from listing a camera to capturing, changing modes, switching controls
 * and taking stills, with a fake camera behind the system calls. A plain file named video0 in a
 * temporary folder acts as the device node, and setV4L2System directs the backend to the fake. The
 * tests then work through the device layer and the graph as other callers do, and afterwards look
 * at the requests or control values that reached the fake. The system in use is shared by the
 * whole process, so each test that replaces it puts the real one back at its end.
 */
#include <lumavex/platform/devices/DeviceSource.h>
#include <lumavex/platform/devices/MediaGraph.h>
#include <lumavex/platform/devices/V4L2System.h>
#include <tests/support/FakeCamera.h>
#include <tests/support/Frames.h>
#include <tests/support/TemporaryDirectory.h>

#include <gtest/gtest.h>

#include <fstream>
#include <linux/videodev2.h>
#include <thread>

namespace lumavex::test {
namespace {

// Reads the device list anew on each call, so it can be polled to see a camera come or go. An
// empty result means that no listed device has exactly this unique ID.
std::optional<DeviceObjectID> cameraNamed(const std::string& uniqueID)
{
    Value devices;
    (void)DeviceLayer::video().getProperty(kDeviceSystemObject, {fourCC("dev#")}, devices);
    for (auto& device : devices.arrayValue()) {
        Value identifier;
        auto object = DeviceObjectID(device.unsignedValue());
        if (DeviceLayer::video().getProperty(object, {fourCC("uid ")}, identifier) == noErr
            && identifier.stringValue() == uniqueID)
            return object;
    }
    return std::nullopt;
}

// Tries about 300 times, 10 ms apart, so for at least three seconds. The condition is evaluated
// once more for the result, so it has to stay true once met and must not have side effects.
bool waitFor(const std::function<bool()>& condition)
{
    for (int attempt = 0; attempt < 300 && !condition(); ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return condition();
}

// What the fake camera is listed under when it is built with its default options. A camera with
// another bus has another ID, which is why the controls test asks its camera for it.
constexpr std::string_view uniqueID = "v4l2:usb-0000:00:14.0-1:Fake Camera";

/// A device folder with the fake camera's node in it, watched in place of the real one.
struct V4L2 : ::testing::Test {
    // The node file is there before the fake system is put in place, and the tests look the camera
    // up straight away without waiting for it to appear.
    void SetUp() override
    {
        std::ofstream(directory.path() / "video0").put('\n');
        setDeviceBackends({.v4l2 = true, .pulse = false});
        setV4L2System(camera.system());
    }
    // Runs before the members are destroyed, so the backend has let go of the fake system by the
    // time the camera and its folder disappear.
    void TearDown() override { setV4L2System(V4L2System::real()); }

    // Must stay ahead of camera: members are built in the order of their declaration, and the
    // camera needs the folder's path.
    TemporaryDirectory directory;
    FakeCamera camera {directory.path()};
};

TEST_F(V4L2, ACameraIsListedWithItsFormatsAndComesAndGoesWithItsNode)
{
    auto object = cameraNamed(std::string(uniqueID));
    ASSERT_TRUE(object);
    Value streams, formats, rates, transport;
    ASSERT_EQ(DeviceLayer::video().getProperty(*object, {fourCC("stm#"), kDeviceScopeInput}, streams), noErr);
    auto stream = DeviceObjectID(streams.arrayValue().at(0).unsignedValue());
    ASSERT_EQ(DeviceLayer::video().getProperty(stream, {fourCC("pfta")}, formats), noErr);
    ASSERT_EQ(formats.arrayValue().size(), 2u);
    // Formats keep a fixed order, and the second is the 640 wide one; the test that changes the
    // format while streaming relies on this too.
    auto second = formats.arrayValue()[1].object<GraphFormat>()->format;
    EXPECT_EQ(second->mediaSubType, kPXPixelFormatType_422YpCbCr8_yuvs);
    EXPECT_EQ(second->video.width, 640);
    ASSERT_EQ(DeviceLayer::video().getProperty(stream, {fourCC("nfr#")}, rates), noErr);
    EXPECT_EQ(rates.as<std::vector<double>>(), (std::vector<double> {15, 30}));
    ASSERT_EQ(DeviceLayer::video().getProperty(*object, {fourCC("tran")}, transport), noErr);
    // The transport follows the bus the camera reports, here a USB one; the controls test uses a
    // platform bus and expects the built-in kind.
    EXPECT_EQ(Tetrakind(transport.unsignedValue()), fourCC("usb "));
    // Without a privacy switch it can't say whether it is suspended.
    EXPECT_FALSE(DeviceLayer::video().hasProperty(*object, {fourCC("sbyu")}));

    // Removing the file plays the part of unplugging the camera. The change is noticed some time
    // later, hence the polling, and a new file of the same name brings the camera back under the
    // same unique ID.
    std::filesystem::remove(directory.path() / "video0");
    EXPECT_TRUE(waitFor([] { return !cameraNamed(std::string(uniqueID)); }));
    std::ofstream(directory.path() / "video0").put('\n');
    EXPECT_TRUE(waitFor([] { return bool(cameraNamed(std::string(uniqueID))); }));
}

TEST_F(V4L2, CapturedFramesArriveInOrderAndStreamingEndsCleanly)
{
    auto object = cameraNamed(std::string(uniqueID));
    ASSERT_TRUE(object);

    // The unit is made by hand rather than by the graph, so that the notification is in place
    // before the first frame. It then joins the graph as a node with nothing connected to it.
    auto unit = DeviceLayer::video().makeInputUnit(*object);
    ASSERT_TRUE(unit);
    std::mutex lock;
    std::vector<int> codes;
    ASSERT_EQ(unit->setProperty({graph::RenderNotification},
                  Value(std::make_shared<GraphRenderNotification>([&](const TLSampleBuffer& buffer) {
                      auto pixels = std::dynamic_pointer_cast<PXPixelBuffer>(buffer.imageBuffer);
                      std::lock_guard guard(lock);
                      codes.push_back(pixels ? readBarCode(*pixels) : -1);
                  }))),
        noErr);
    auto graph = MediaGraph::create();
    GraphNode node;
    ASSERT_EQ(graph->createNodeWithUnit(graph::InputUnit, 0, unit, node), noErr);
    ASSERT_EQ(graph->start(), noErr);
    EXPECT_TRUE(waitFor([&] {
        std::lock_guard guard(lock);
        return codes.size() >= 10;
    }));
    EXPECT_EQ(graph->stop(), noErr);
    // Taken only after the graph has stopped: the notification needs the same lock, and holding it
    // during the stop could leave each waiting for the other.
    std::lock_guard guard(lock);
    // The fake numbers its frames from 0, so a code equal to its index means that no frame was
    // lost, repeated or swapped, not even at the start.
    for (std::size_t index = 0; index < codes.size(); ++index)
        EXPECT_EQ(codes[index], int(index));
    auto requests = camera.requests();
    EXPECT_EQ(std::ranges::count(requests, VIDIOC_STREAMON), 1);
    EXPECT_EQ(std::ranges::count(requests, VIDIOC_STREAMOFF), 1);
}

TEST_F(V4L2, AFormatChosenWhileTheCameraDeliversReachesTheNextFrames)
{
    auto object = cameraNamed(std::string(uniqueID));
    ASSERT_TRUE(object);
    Value streams, formats;
    ASSERT_EQ(DeviceLayer::video().getProperty(*object, {fourCC("stm#"), kDeviceScopeInput}, streams), noErr);
    auto stream = DeviceObjectID(streams.arrayValue().at(0).unsignedValue());
    ASSERT_EQ(DeviceLayer::video().getProperty(stream, {fourCC("pfta")}, formats), noErr);
    auto unit = DeviceLayer::video().makeInputUnit(*object);
    std::mutex lock;
    std::vector<int> widths;
    ASSERT_EQ(unit->setProperty({graph::RenderNotification},
                  Value(std::make_shared<GraphRenderNotification>([&](const TLSampleBuffer& buffer) {
                      std::lock_guard guard(lock);
                      widths.push_back(buffer.imageBuffer ? buffer.imageBuffer->width() : 0);
                  }))),
        noErr);
    auto graph = MediaGraph::create();
    GraphNode node;
    ASSERT_EQ(graph->createNodeWithUnit(graph::InputUnit, 0, unit, node), noErr);
    ASSERT_EQ(graph->start(), noErr);
    // Looks at the latest width only, so widths from before a change don't count. A buffer without
    // an image is recorded as 0 and matches neither size.
    auto seen = [&](int width) {
        return waitFor([&] {
            std::lock_guard guard(lock);
            return !widths.empty() && widths.back() == width;
        });
    };
    EXPECT_TRUE(seen(320));
    ASSERT_EQ(DeviceLayer::video().setProperty(stream, {fourCC("pft ")}, formats.arrayValue()[1]), noErr);
    EXPECT_TRUE(seen(640));
    ASSERT_EQ(DeviceLayer::video().setProperty(stream, {fourCC("nfrt")}, Value(15.0)), noErr);
    // The width stays at 640 because a new rate leaves the size alone. That the rate change
    // restarted the stream is seen in the request counts below.
    EXPECT_TRUE(seen(640));
    EXPECT_EQ(graph->stop(), noErr);
    auto requests = camera.requests();
    // Each change of mode took the stream down and up again, in the new mode.
    EXPECT_EQ(std::ranges::count(requests, VIDIOC_STREAMON), 3);
    // The starts are the graph's own, one for the new format and one for the new rate; the stops
    // are one before each of the two restarts and the final one.
    EXPECT_EQ(std::ranges::count(requests, VIDIOC_STREAMOFF), 3);
    Value current;
    ASSERT_EQ(DeviceLayer::video().getProperty(stream, {fourCC("pft ")}, current), noErr);
    EXPECT_EQ(current.object<GraphFormat>()->format->video.width, 640);
}

// Sets everything up itself instead of using the fixture, whose camera has the default options and
// so neither feature switches nor a privacy switch.
TEST(V4L2Controls, FeatureSwitchesAndThePrivacySwitchAreReachedThroughTheLayer)
{
    TemporaryDirectory directory;
    std::ofstream(directory.path() / "video0").put('\n');
    FakeCamera camera(directory.path(), {.busInfo = "platform:camera", .hasFeatureSwitches = true, .privacy = true});
    setDeviceBackends({.v4l2 = true, .pulse = false});
    setV4L2System(camera.system());
    auto& layer = DeviceLayer::video();
    auto object = cameraNamed(camera.uniqueID());
    ASSERT_TRUE(object);
    Value suspended, transport;
    // The camera was built with its privacy switch on, so it reads as suspended from the
    // beginning.
    ASSERT_EQ(layer.getProperty(*object, {fourCC("sbyu")}, suspended), noErr);
    EXPECT_TRUE(suspended.boolValue());
    ASSERT_EQ(layer.getProperty(*object, {fourCC("tran")}, transport), noErr);
    EXPECT_EQ(Tetrakind(transport.unsignedValue()), fourCC("bltn"));

    Value all, exposure;
    // The qualifier selects the kind of control wanted: the general kind yields all three, the
    // exposure kind only the one that is used below.
    ASSERT_EQ(layer.getProperty(*object, {fourCC("ownd")}, all, Value(fourCC("actl"))), noErr);
    EXPECT_EQ(all.arrayValue().size(), 3u);
    ASSERT_EQ(layer.getProperty(*object, {fourCC("ownd")}, exposure, Value(fourCC("xpsr"))), noErr);
    ASSERT_EQ(exposure.arrayValue().size(), 1u);
    auto control = DeviceObjectID(exposure.arrayValue()[0].unsignedValue());
    bool settable = false;
    ASSERT_EQ(layer.isPropertySettable(control, {fourCC("fcam")}, settable), noErr);
    EXPECT_TRUE(settable);
    // Turning the automatic switch off has to reach the driver as the manual value of its exposure
    // menu, and the property must then read back as off.
    ASSERT_EQ(layer.setProperty(control, {fourCC("fcam")}, Value(0)), noErr);
    EXPECT_EQ(camera.control(V4L2_CID_EXPOSURE_AUTO), V4L2_EXPOSURE_MANUAL);
    Value automatic;
    ASSERT_EQ(layer.getProperty(control, {fourCC("fcam")}, automatic), noErr);
    EXPECT_FALSE(automatic.boolValue());
    // The camera takes only automatic exposure time, not full automatic exposure.
    ASSERT_EQ(layer.setProperty(control, {fourCC("fcam")}, Value(1)), noErr);
    EXPECT_EQ(camera.control(V4L2_CID_EXPOSURE_AUTO), V4L2_EXPOSURE_APERTURE_PRIORITY);

    // Opening the privacy switch is noticed without the camera being used.
    std::atomic<int> heard = 0;
    // Declared after the counter and so destroyed before it, which matters because the listener
    // refers to the counter.
    Subscription listening;
    ASSERT_EQ(layer.addPropertyListener(*object, {fourCC("sbyu")}, [&] { ++heard; }, listening), noErr);
    // Nothing is streaming at this point, so the change has to be noticed by the backend's own
    // watching of the control.
    camera.setPrivacy(false);
    EXPECT_TRUE(waitFor([&] { return heard > 0; }));
    ASSERT_EQ(layer.getProperty(*object, {fourCC("sbyu")}, suspended), noErr);
    EXPECT_FALSE(suspended.boolValue());
    setV4L2System(V4L2System::real());
}

TEST_F(V4L2, AStillOpensAnIdleCameraForOnePictureAndLetsItGo)
{
    auto object = cameraNamed(std::string(uniqueID));
    ASSERT_TRUE(object);
    Value streams, formats, image;
    ASSERT_EQ(DeviceLayer::video().getProperty(*object, {fourCC("stm#"), kDeviceScopeInput}, streams), noErr);
    auto stream = DeviceObjectID(streams.arrayValue().at(0).unsignedValue());
    ASSERT_EQ(DeviceLayer::video().getProperty(stream, {fourCC("stft")}, formats), noErr);
    ASSERT_EQ(formats.arrayValue().size(), 1u);
    // No graph is involved: this one call starts the camera, waits for a picture and returns it.
    ASSERT_EQ(DeviceLayer::video().getProperty(stream, {fourCC("stmg")}, image, formats.arrayValue()[0]), noErr);
    auto still = image.object<GraphSampleBuffer>();
    ASSERT_TRUE(still);
    auto pixels = std::dynamic_pointer_cast<PXPixelBuffer>(still->buffer.imageBuffer);
    ASSERT_TRUE(pixels);
    // Number 0 is the first frame after streaming began, so no earlier frame was skipped or thrown
    // away.
    EXPECT_EQ(readBarCode(*pixels), 0);
    auto requests = camera.requests();
    // Both requests have been made by the time the still is returned, so the counts need no
    // waiting.
    EXPECT_EQ(std::ranges::count(requests, VIDIOC_STREAMON), 1);
    EXPECT_EQ(std::ranges::count(requests, VIDIOC_STREAMOFF), 1);
}

} // namespace
} // namespace lumavex::test

/*
 * Checks the capture device classes by changing simulated hardware and reading the result back
 * through LVCaptureDevice, or the other way round. Most tests share one virtual microphone, camera
 * and tape deck, which Devices installs once and hands out through static accessors, so what a
 * test does to them is still there for the next. A change such as unplug() or reformat() is
 * followed by settle(), which turns the run loop until the device objects have had time to hear of
 * it. The last test swaps in a faked kernel camera through process-wide settings and must put them
 * back before it ends.
 */
#include <lumavex/LumavexCapture/Classes/LVCaptureConnection.h>
#include <lumavex/LumavexCapture/Classes/LVCaptureDALDevice.h>
#include <lumavex/LumavexCapture/Classes/LVCaptureDeviceInput.h>
#include <lumavex/LumavexCapture/Classes/LVCaptureHALDevice.h>
#include <lumavex/LumavexCapture/Classes/LVMediaIOGraphNodeList.h>
#include <lumavex/core/LVError.h>
#include <lumavex/core/LVFormatDescription.h>
#include <lumavex/core/LVMediaTypes.h>
#include <lumavex/core/LVSampleBuffer.h>
#include <lumavex/platform/base/ZKException.h>
#include <lumavex/platform/base/ZKNotificationCenter.h>
#include <lumavex/platform/base/ZKRunLoop.h>
#include <lumavex/platform/devices/V4L2System.h>
#include <lumavex/platform/devices/VirtualDevices.h>
#include <lumavex/platform/media/PXPixelBuffer.h>
#include <tests/support/FakeCamera.h>
#include <tests/support/TemporaryDirectory.h>

#include <gtest/gtest.h>

#include <fstream>
#include <linux/videodev2.h>

namespace lumavex::testing {
namespace {

// Gives the run loop a hundred short turns instead of one long one, so that work queued by one
// turn, such as a notification sent in answer to another, still finds a later turn to run in.
void settle()
{
    for (int pass = 0; pass < 100; ++pass)
        ZKRunLoop::currentRunLoop()->runInMode(ZKDefaultRunLoopMode, 0.001, true);
}

/// The same virtual devices for every test here: the device classes keep their objects for good.
struct Devices : ::testing::Test {
    // Runs once for the whole suite. The hardware backends are turned off first, and the
    // microphone is installed before the camera that names it as its linked device.
    static void SetUpTestSuite()
    {
        setDeviceBackends({.v4l2 = false, .pulse = false});
        microphone() = VirtualMicrophone::install({.uniqueID = "devices.microphone"});
        camera() = VirtualCamera::install({.uniqueID = "devices.camera", .linkedMicrophone = "devices.microphone"});
        tape() = VirtualTapeDevice::install({.uniqueID = "devices.tape"});
    }
    // Returns a reference to a function-local static, so SetUpTestSuite() can assign through it
    // and the tests can drive the same object. The camera and tape accessors below work in the
    // same way.
    static std::shared_ptr<VirtualMicrophone>& microphone()
    {
        static std::shared_ptr<VirtualMicrophone> device;
        return device;
    }
    static std::shared_ptr<VirtualCamera>& camera()
    {
        static std::shared_ptr<VirtualCamera> device;
        return device;
    }
    static std::shared_ptr<VirtualTapeDevice>& tape()
    {
        static std::shared_ptr<VirtualTapeDevice> device;
        return device;
    }
};

TEST(NodeList, RaisesPastItsEndAndAppendsInOrder)
{
    GraphNode nodes[] = {4, 7};
    auto list = LVMediaIOGraphNodeList::nodeListWithNodes(nodes);
    // With two nodes the valid indexes are 0 and 1, so index 2 is the first that must raise; an
    // empty list must raise at 0 already.
    EXPECT_EQ(list->nodeAtIndex(1), 7u);
    EXPECT_THROW((void)list->nodeAtIndex(2), ZKException);
    EXPECT_THROW((void)LVMediaIOGraphNodeList::nodeListWithNodes({})->nodeAtIndex(0), ZKException);
    GraphNode more[] = {9};
    // Appending gives back another list instead of the one it was called on: {4, 7} and {9} make
    // three nodes, with 9 at index 2.
    auto longer = list->nodeListByAppendingNodes(more);
    EXPECT_EQ(longer->count(), 3u);
    EXPECT_EQ(longer->nodeAtIndex(2), 9u);
}

TEST_F(Devices, SoundDevicesComeFirstAndEachKindHasADefault)
{
    auto devices = LVCaptureDevice::inputDevices();
    // A device that isn't listed gets the index devices.size(). That is why the microphone is
    // first asserted to lie below the size, and only then compared with the camera.
    auto position = [&](std::string_view uniqueID) {
        return std::ranges::find_if(devices, [&](auto& device) { return device->uniqueID() == uniqueID; })
            - devices.begin();
    };
    ASSERT_LT(position("devices.microphone"), std::ptrdiff_t(devices.size()));
    EXPECT_LT(position("devices.microphone"), position("devices.camera"));
    EXPECT_TRUE(LVCaptureDevice::defaultInputDeviceWithMediaType(LVMediaTypeSound));
    EXPECT_TRUE(LVCaptureDevice::defaultInputDeviceWithMediaType(LVMediaTypeVideo)->hasMediaType(LVMediaTypeVideo));
    auto camera = LVCaptureDevice::deviceWithUniqueID("devices.camera");
    ASSERT_TRUE(camera);
    EXPECT_EQ(camera->localizedDisplayName(), "Lumavex Virtual Camera");
    // Its microphone is linked to it, and through it to the camera.
    ASSERT_EQ(camera->linkedDevices().size(), 1u);
    EXPECT_EQ(camera->linkedDevices().front()->uniqueID(), "devices.microphone");
    // Compares pointers, not identifiers: going from the camera to its microphone and back must
    // end at the very same object.
    EXPECT_EQ(camera->linkedDevices().front()->linkedDevices().front(), camera);
}

TEST_F(Devices, OpeningCountsAndUnpluggingClosesUntilTheDeviceIsBack)
{
    auto camera = std::dynamic_pointer_cast<LVCaptureDALDevice>(LVCaptureDevice::deviceWithUniqueID("devices.camera"));
    ASSERT_TRUE(camera);
    ASSERT_TRUE(camera->open());
    // Opens are counted: two opens and one close leave one, so the device stays open until the
    // unplugging below closes it whatever the count.
    ASSERT_TRUE(camera->open());
    camera->close();
    EXPECT_TRUE(camera->isOpen());
    // The number is kept for comparison after replugging. The device object survives the absence,
    // but the number it goes by must be a new one.
    auto number = camera->deviceID();
    int disconnections = 0, connections = 0;
    // Both observers name this camera as the sender, so notifications about other devices don't
    // disturb the counts.
    auto gone = ZKNotificationCenter::defaultCenter().addObserver(
        LVCaptureDeviceWasDisconnectedNotification, camera.get(), [&](auto&) { ++disconnections; });
    auto back = ZKNotificationCenter::defaultCenter().addObserver(
        LVCaptureDeviceWasConnectedNotification, camera.get(), [&](auto&) { ++connections; });
    int renamings = 0;
    auto naming = camera->observe("localizedDisplayName", {}, [&](const KeyChange&) { ++renamings; });

    Devices::camera()->unplug();
    settle();
    EXPECT_FALSE(camera->isConnected());
    EXPECT_FALSE(camera->isOpen());
    EXPECT_EQ(disconnections, 1);
    std::shared_ptr<ZKError> error;
    // Opening an absent device returns false and fills in the error instead of throwing. The
    // refused attempt must not count as an open either, which isOpen() shows afterwards.
    EXPECT_FALSE(camera->open(&error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), LVErrorDeviceNotConnected);
    EXPECT_FALSE(camera->isOpen());

    Devices::camera()->plug();
    settle();
    // Looking the identifier up again must find the object held since before the unplugging, so a
    // client's pointer stays good across a reconnection.
    EXPECT_EQ(LVCaptureDevice::deviceWithUniqueID("devices.camera"), camera);
    EXPECT_TRUE(camera->isConnected());
    EXPECT_NE(camera->deviceID(), number);
    EXPECT_EQ(connections, 1);
    // The name is read again on reconnection, and observers hear of it.
    EXPECT_EQ(renamings, 1);
    ASSERT_TRUE(camera->open());
    camera->close();
    // One open is matched by the first close. The second finds nothing left to close, and the
    // device must simply stay closed.
    camera->close();
    EXPECT_FALSE(camera->isOpen());
}

TEST_F(Devices, AReconnectedDeviceAnnouncesEachFormatChangeOnce)
{
    auto camera = LVCaptureDevice::deviceWithUniqueID("devices.camera");
    ASSERT_TRUE(camera);
    // Replugs twice before counting. If each reconnection added a listener without dropping the
    // earlier one, the single reformat below would be announced more than once. The observer is
    // added only afterwards, so nothing from the replugging itself is counted.
    for (int replug = 0; replug < 2; ++replug) {
        Devices::camera()->unplug();
        Devices::camera()->plug();
        settle();
    }
    int changes = 0;
    auto observer = ZKNotificationCenter::defaultCenter().addObserver(
        LVCaptureDeviceFormatDescriptionsDidChangeNotification, camera.get(), [&](auto&) { ++changes; });
    Devices::camera()->reformat(320, 240);
    settle();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(camera->formatDescriptions().front()->oxilFormatDescription()->video.width, 320);
    // The camera is shared with the other tests, so the 320x240 format isn't left behind.
    Devices::camera()->reformat(640, 480);
    settle();
}

TEST_F(Devices, ClosingStraightAfterOpeningLeavesNothingPolling)
{
    auto tape = std::dynamic_pointer_cast<LVCaptureDALDevice>(LVCaptureDevice::deviceWithUniqueID("devices.tape"));
    ASSERT_TRUE(tape);
    ASSERT_TRUE(tape->open());
    // Closes before the run loop has turned, so whatever open() left for later runs inside
    // settle() and must find the device closed already. The second round shows that polling does
    // begin when the loop turns with the tape open, and that close() ends it at once, without
    // another turn.
    tape->close();
    settle();
    EXPECT_FALSE(tape->isPollingTransport());
    ASSERT_TRUE(tape->open());
    settle();
    EXPECT_TRUE(tape->isPollingTransport());
    tape->close();
    EXPECT_FALSE(tape->isPollingTransport());
}

TEST_F(Devices, TapeTransportCommandsFollowTheSpeedTable)
{
    auto tape = LVCaptureDevice::deviceWithUniqueID("devices.tape");
    ASSERT_TRUE(tape);
    EXPECT_FALSE(tape->attributeIsReadOnly(LVCaptureDeviceAVCTransportControlsAttribute));
    // Each case pairs a playback mode and a signed speed with the two bytes the virtual tape deck
    // must have received for them.
    struct Case {
        int mode, speed;
        std::pair<std::uint8_t, std::uint8_t> sent;
    };
    for (auto [mode, speed, sent] :
        {Case {1, 4000, {0xC3, 0x34}}, Case {0, -4000, {0xC4, 0x65}}, Case {1, 5, {0xC3, 0x7D}}}) {
        tape->setAttribute(Value(Dictionary {{LVCaptureDeviceAVCTransportControlsPlaybackModeKey, Value(mode)},
                               {LVCaptureDeviceAVCTransportControlsSpeedKey, Value(speed)}}),
            LVCaptureDeviceAVCTransportControlsAttribute);
        EXPECT_EQ(Devices::tape()->transport(), sent) << mode << " " << speed;
    }
    // A dictionary with neither mode nor speed is refused with an exception, and so is any attempt
    // to write the suspended attribute, which clients can only read.
    EXPECT_THROW(tape->setAttribute(Value(Dictionary {}), LVCaptureDeviceAVCTransportControlsAttribute), ZKException);
    EXPECT_THROW(tape->setAttribute(Value(1), LVCaptureDeviceSuspendedAttribute), ZKException);
}

TEST_F(Devices, AMicrophonesInputSourcesCanBeChosenOnlyAmongThemselves)
{
    auto microphone = LVCaptureDevice::deviceWithUniqueID("devices.microphone");
    ASSERT_TRUE(microphone);
    auto sources = microphone->attributeForKey(LVCaptureDeviceAvailableInputSourcesAttribute).arrayValue();
    ASSERT_EQ(sources.size(), 3u);
    EXPECT_EQ(sources[1].dictionaryValue()[LVCaptureDeviceInputSourceLocalizedDisplayNameKey].stringValue(), "Line In");
    microphone->setAttribute(Value(2), LVCaptureDeviceInputSourceIdentifierAttribute);
    EXPECT_EQ(microphone->attributeForKey(LVCaptureDeviceInputSourceIdentifierAttribute).integerValue(), 2);
    // A refused value raises at the call: neither an identifier that none of the three sources has
    // nor an empty value is accepted.
    EXPECT_THROW(microphone->setAttribute(Value(9), LVCaptureDeviceInputSourceIdentifierAttribute), ZKException);
    EXPECT_THROW(microphone->setAttribute(Value(), LVCaptureDeviceInputSourceIdentifierAttribute), ZKException);
}

TEST_F(Devices, ADeviceInputOffersAConnectionForEachMedium)
{
    auto tape = LVCaptureDevice::deviceWithUniqueID("devices.tape");
    ASSERT_TRUE(tape && tape->open());
    auto input = LVCaptureDeviceInput::deviceInputWithDevice(tape);
    auto connections = input->connections();
    ASSERT_EQ(connections.size(), 2u);
    EXPECT_EQ(connections[0]->mediaType(), LVMediaTypeVideo);
    EXPECT_EQ(connections[1]->mediaType(), LVMediaTypeSound);
    // Output numbers count from 1 in the order of the connections, so the connection at index 0
    // has number 1 and the one at index 1 has number 2.
    EXPECT_EQ(input->connectionUnitOutputNumberForConnection(*connections[0]), 1u);
    EXPECT_EQ(input->connectionUnitOutputNumberForConnection(*connections[1]), 2u);
    EXPECT_FALSE(input->notReadyError());
    // Closing the device under an existing input doesn't raise. The input reports it through
    // notReadyError() when it is next asked.
    tape->close();
    auto error = input->notReadyError();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), LVErrorSessionConfigurationChanged);
    // The camera hasn't been opened, and an input can only be made from an open device. The tape
    // above was opened first for that reason.
    auto camera = LVCaptureDevice::deviceWithUniqueID("devices.camera");
    EXPECT_THROW((void)LVCaptureDeviceInput::deviceInputWithDevice(camera), ZKException);
}

TEST_F(Devices, TheCameraTakesTheFormatAndRateNearestToWhatIsAsked)
{
    auto camera = LVCaptureDevice::deviceWithUniqueID("devices.camera");
    ASSERT_TRUE(camera);
    struct Case {
        int width, height;
        double interval;
        int chosenWidth;
        double chosenRate;
    };
    // The first case is met exactly. The second asks for 1000x600 at 20 frames a second and gets
    // the width 1280 at 25. An interval of 0 sets no limit on the rate, and the third case runs at
    // 60.
    for (auto [width, height, interval, chosenWidth, chosenRate] :
        {Case {640, 480, 1.0 / 30, 640, 30}, Case {1000, 600, 1.0 / 20, 1280, 25}, Case {320, 240, 0, 320, 60}}) {
        LVTLIODeviceConfigureToBestMatchPixelBufferAttributesAndMinimumFrameInterval(camera->deviceID(),
            Dictionary {{kPXPixelBufferWidthKey, Value(width)}, {kPXPixelBufferHeightKey, Value(height)}}, interval);
        EXPECT_EQ(Devices::camera()->currentFormat()->video.width, chosenWidth) << width;
        EXPECT_EQ(Devices::camera()->frameRate(), chosenRate) << interval;
    }
    // The format was set through the device number, not through the camera object, so the object
    // learns of it only as the loop turns. It must then show the last case, 320 wide.
    settle();
    EXPECT_EQ(camera->formatDescriptions().front()->oxilFormatDescription()->video.width, 320);
}

TEST_F(Devices, ACameraTakesStillsInItsCurrentFormatOnly)
{
    auto camera = LVCaptureDevice::deviceWithUniqueID("devices.camera");
    ASSERT_TRUE(camera);
    auto formats = camera->availableStillImageFormats();
    ASSERT_EQ(formats.size(), 1u);
    // Compared with the virtual camera's present format and not with fixed numbers, so the test
    // holds whatever size an earlier one left.
    EXPECT_EQ(*formats[0]->oxilFormatDescription(), *Devices::camera()->currentFormat());
    std::shared_ptr<ZKError> error;
    auto still = camera->stillImageSampleBufferWithFormat(formats[0], &error);
    ASSERT_TRUE(still) << (error ? error->description() : "");
    EXPECT_FALSE(error);
    auto pixels = std::dynamic_pointer_cast<PXPixelBuffer>(still->retainedOxilSampleBuffer()->imageBuffer);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->width(), formats[0]->oxilFormatDescription()->video.width);

    // Another format, or a device that has no pictures, gives nothing and says why.
    auto resized = std::make_shared<TLFormatDescription>(*formats[0]->oxilFormatDescription());
    // Works on a copy, so the format the camera handed out stays as it was. Only the width
    // differs, and that alone must be enough for a refusal.
    resized->video.width /= 2;
    auto other = LVFormatDescription::formatDescriptionWithOxilFormatDescription(resized);
    EXPECT_FALSE(camera->stillImageSampleBufferWithFormat(other, &error));
    EXPECT_TRUE(error);
    auto microphone = LVCaptureDevice::deviceWithUniqueID("devices.microphone");
    EXPECT_TRUE(microphone->availableStillImageFormats().empty());
    EXPECT_FALSE(microphone->stillImageSampleBufferWithFormat(formats[0], &error));
    EXPECT_TRUE(error);
}

/// A built-in camera whose privacy switch is closed, beside a virtual camera that is ready.
TEST(KernelCameras, ASuspendedBuiltInCameraIsNoDefaultAndItsFeaturesSwitchTogether)
{
    lumavex::test::TemporaryDirectory directory;
    // An ordinary file named video0 takes the place of a device node in the directory given to the
    // fake kernel.
    std::ofstream(directory.path() / "video0").put('\n');
    lumavex::test::FakeCamera kernel(
        directory.path(), {.busInfo = "platform:camera", .hasFeatureSwitches = true, .privacy = true});
    setDeviceBackends({.v4l2 = true, .pulse = false});
    setV4L2System(kernel.system());
    auto ready = VirtualCamera::install({.uniqueID = "kernel.ready"});
    settle();
    auto camera = LVCaptureDevice::deviceWithUniqueID(kernel.uniqueID());
    ASSERT_TRUE(camera);
    EXPECT_TRUE(camera->attributeForKey(LVCaptureDeviceSuspendedAttribute).boolValue());
    // A closed privacy switch shows as the suspended attribute. The camera can still be looked up
    // by its identifier, but the default for video must pass over it to one that isn't suspended.
    auto fallback = LVCaptureDevice::defaultInputDeviceWithMediaType(LVMediaTypeVideo);
    ASSERT_TRUE(fallback);
    EXPECT_NE(fallback, camera);
    EXPECT_FALSE(fallback->attributeForKey(LVCaptureDeviceSuspendedAttribute).boolValue());

    // Once the switch opens, the built-in camera is the one to use.
    kernel.setPrivacy(false);
    // The opened switch is noticed at some later turn, so the loop polls up to 300 times and stops
    // as soon as the attribute clears. The check after it fails if that never happens.
    for (int pass = 0; pass < 300 && camera->attributeForKey(LVCaptureDeviceSuspendedAttribute).boolValue(); ++pass)
        settle();
    EXPECT_FALSE(camera->attributeForKey(LVCaptureDeviceSuspendedAttribute).boolValue());
    EXPECT_EQ(LVCaptureDevice::defaultInputDeviceWithMediaType(LVMediaTypeVideo), camera);

    // One setting drives three kernel controls. Focus and white balance are plain switches of 0
    // and 1, while exposure is a choice of modes: manual when off, aperture priority when on.
    camera->setAutomaticallyAdjustsFeatureControls(false);
    EXPECT_EQ(kernel.control(V4L2_CID_FOCUS_AUTO), 0);
    EXPECT_EQ(kernel.control(V4L2_CID_AUTO_WHITE_BALANCE), 0);
    EXPECT_EQ(kernel.control(V4L2_CID_EXPOSURE_AUTO), V4L2_EXPOSURE_MANUAL);
    camera->setAutomaticallyAdjustsFeatureControls(true);
    EXPECT_EQ(kernel.control(V4L2_CID_FOCUS_AUTO), 1);
    EXPECT_EQ(kernel.control(V4L2_CID_AUTO_WHITE_BALANCE), 1);
    EXPECT_EQ(kernel.control(V4L2_CID_EXPOSURE_AUTO), V4L2_EXPOSURE_APERTURE_PRIORITY);

    // The backends and the V4L2 system are process-wide, so they are put back while the fake
    // kernel still exists. Otherwise the device code would be left with a system whose object goes
    // away at the end of this scope.
    ready->unplug();
    setV4L2System(V4L2System::real());
    setDeviceBackends({.v4l2 = false, .pulse = false});
    settle();
}

} // namespace
} // namespace lumavex::testing

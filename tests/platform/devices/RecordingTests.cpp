#include <lumavex/platform/devices/DeviceObjects.h>
#include <lumavex/platform/devices/VirtualDevices.h>
#include <tests/platform/devices/RecordingGraph.h>
#include <tests/support/Process.h>
#include <tests/support/TemporaryDirectory.h>
#include <tests/support/XDisplay.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace lumavex::test {
namespace {

using Kind = RecordingGraph::Step::Kind;

GraphNode addDevice(MediaGraph& graph, DeviceLayer& layer, const std::string& uniqueID)
{
    Value devices;
    EXPECT_EQ(layer.getProperty(kDeviceSystemObject, {fourCC("dev#")}, devices), noErr);
    for (auto& device : devices.arrayValue()) {
        Value identifier;
        (void)layer.getProperty(DeviceObjectID(device.unsignedValue()), {fourCC("uid ")}, identifier);
        if (identifier.stringValue() != uniqueID)
            continue;
        GraphNode node = 0;
        EXPECT_EQ(graph.addNode(graph::InputUnit,
                      {graph::InputUnitType,
                          &layer == &DeviceLayer::sound() ? graph::AudioDeviceSubtype : graph::VideoDeviceSubtype},
                      node),
            noErr);
        EXPECT_EQ(graph.setProperty(node, {graph::DeviceObject}, device), noErr);
        return node;
    }
    ADD_FAILURE() << "No device " << uniqueID;
    return 0;
}

/// The numbers from `first` up, one after another, with nothing lost or repeated.
void expectRun(const std::vector<int>& codes, int first)
{
    for (std::size_t index = 0; index < codes.size(); ++index)
        ASSERT_EQ(codes[index], first + int(index)) << "at picture " << index;
}

struct VirtualRecording : ::testing::Test {
    void SetUp() override
    {
        setDeviceBackends({.v4l2 = false, .pulse = false});
        camera = VirtualCamera::install({.uniqueID = "test.camera", .width = 320, .height = 240, .speed = 4});
        microphone = VirtualMicrophone::install({.uniqueID = "test.microphone", .frequency = 500, .speed = 4});
    }
    void TearDown() override
    {
        camera->unplug();
        microphone->unplug();
    }

    std::shared_ptr<VirtualCamera> camera;
    std::shared_ptr<VirtualMicrophone> microphone;
    TemporaryDirectory directory;
};

TEST_F(VirtualRecording, SwitchingFilesLosesAndRepeatsNoPicture)
{
    RecordingGraph recording;
    auto& graph = recording.graph();
    recording.addVideo(addDevice(graph, DeviceLayer::video(), "test.camera"), 0);
    recording.addSound(addDevice(graph, DeviceLayer::sound(), "test.microphone"), 0);
    auto first = directory.path() / "first.mov", second = directory.path() / "second.mov";
    recording.setScript({{Kind::Start, 0, first}, {Kind::Switch, 37, second}, {Kind::Stop, 80}});
    ASSERT_EQ(graph.start(), noErr);
    ASSERT_TRUE(recording.waitForFiles());
    graph.stop();
    EXPECT_EQ(recording.completed(), (std::map<std::string, Errstat> {{first, noErr}, {second, noErr}}));

    auto one = barCodesOf(first), two = barCodesOf(second);
    ASSERT_FALSE(one.empty());
    ASSERT_FALSE(two.empty());
    expectRun(one, one.front());
    expectRun(two, one.back() + 1);
    // Each file has its sound, and the two sounds meet where the pictures do.
    EXPECT_NEAR(streamEntry(first, "a:0", "duration"), streamEntry(first, "v:0", "duration"), 0.05);
    EXPECT_NEAR(streamEntry(second, "a:0", "duration"), streamEntry(second, "v:0", "duration"), 0.05);
}

TEST_F(VirtualRecording, APauseLeavesNoGap)
{
    RecordingGraph recording;
    auto& graph = recording.graph();
    recording.addVideo(addDevice(graph, DeviceLayer::video(), "test.camera"), 0, 0);
    auto path = directory.path() / "paused.mov";
    recording.setScript({{Kind::Start, 0, path}, {Kind::Pause, 30}, {Kind::Resume, 60}, {Kind::Stop, 90}});
    ASSERT_EQ(graph.start(), noErr);
    ASSERT_TRUE(recording.waitForFiles());
    graph.stop();

    auto codes = barCodesOf(path);
    ASSERT_EQ(codes.size(), 60u);
    expectRun(std::vector(codes.begin(), codes.begin() + 30), codes.front());
    expectRun(std::vector(codes.begin() + 30, codes.end()), codes.front() + 60);
    // Sixty pictures at 30 a second, with no time between the halves.
    EXPECT_NEAR(streamEntry(path, "v:0", "duration"), 2.0, 0.05);
}

TEST_F(VirtualRecording, SoundStaysWithThePictureForAMinute)
{
    RecordingGraph recording;
    auto& graph = recording.graph();
    recording.addVideo(addDevice(graph, DeviceLayer::video(), "test.camera"), 0);
    recording.addSound(addDevice(graph, DeviceLayer::sound(), "test.microphone"), 0);
    auto path = directory.path() / "minute.mp4";
    recording.setScript({{Kind::Start, 0, path}, {Kind::Stop, 1800}});
    ASSERT_EQ(graph.start(), noErr);
    ASSERT_TRUE(recording.waitForFiles(120));
    graph.stop();

    EXPECT_NEAR(streamEntry(path, "v:0", "start_time"), streamEntry(path, "a:0", "start_time"), 0.04);
    double video = streamEntry(path, "v:0", "duration"), sound = streamEntry(path, "a:0", "duration");
    EXPECT_NEAR(video, 60, 0.1);
    EXPECT_NEAR(sound, video, 0.04);
    EXPECT_NEAR(frequencyOf(path), 500, 5);
    auto decode = run({"ffmpeg", "-v", "error", "-i", path, "-f", "null", "-"});
    EXPECT_EQ(decode.errors, "");
}

TEST(ScreenAndMicrophone, RecordTheDisplayAndARealSoundSourceIntoOneFile)
{
    XDisplay display;
    setenv("DISPLAY", display.name().c_str(), 1);
    Process clock({"xclock", "-geometry", "200x200+40+40", "-bg", "red", "-fg", "red", "-hd", "red", "-hl", "red"},
        display.environment());
    auto module = run(
        {"pactl", "load-module", "module-sine-source", "source_name=lumavex_test_sine", "rate=48000", "frequency=880"});
    ASSERT_EQ(module.status, 0) << module.errors;
    setDeviceBackends({.v4l2 = false, .pulse = true});
    DeviceLayer::sound().refresh();
    display.xdotool("sleep 1");

    TemporaryDirectory directory;
    auto path = directory.path() / "both.mov";
    RecordingGraph recording;
    auto& graph = recording.graph();
    GraphNode screen;
    ASSERT_EQ(graph.addNode(graph::InputUnit, graph::ScreenInputUnit, screen), noErr);
    ASSERT_EQ(graph.setProperty(screen, {graph::ScreenCropRect}, Value(DWRect(0, 0, 320, 240))), noErr);
    recording.addVideo(screen, 0);
    GraphNode sine = 0;
    for (int attempt = 0; attempt < 50 && !sine; ++attempt) {
        Value devices;
        (void)DeviceLayer::sound().getProperty(kDeviceSystemObject, {fourCC("dev#")}, devices);
        for (auto& device : devices.arrayValue()) {
            Value identifier;
            (void)DeviceLayer::sound().getProperty(
                DeviceObjectID(device.unsignedValue()), {fourCC("uid ")}, identifier);
            if (identifier.stringValue() == "lumavex_test_sine")
                sine = addDevice(graph, DeviceLayer::sound(), "lumavex_test_sine");
        }
        if (!sine)
            display.xdotool("sleep 0.1");
    }
    ASSERT_NE(sine, 0u);
    recording.addSound(sine, 0);
    recording.setScript({{Kind::Start, 0, path}, {Kind::Stop, 90}});
    ASSERT_EQ(graph.start(), noErr);
    ASSERT_TRUE(recording.waitForFiles());
    graph.stop();
    run({"pactl", "unload-module", module.output.substr(0, module.output.find('\n'))});

    auto decode = run({"ffmpeg", "-v", "error", "-i", path, "-f", "null", "-"});
    EXPECT_EQ(decode.errors, "");
    EXPECT_NEAR(streamEntry(path, "v:0", "duration"), 3.0, 0.05);
    EXPECT_NEAR(streamEntry(path, "a:0", "duration"), 3.0, 0.1);
    EXPECT_NEAR(frequencyOf(path), 880, 9);
    // The clock window, red, lies at (40, 40); its corner is clear of the hands and marks.
    auto frame = run({"ffmpeg", "-v", "error", "-ss", "1.5", "-i", path, "-frames:v", "1", "-s", "320x240", "-pix_fmt",
        "rgb24", "-f", "rawvideo", "-"});
    ASSERT_EQ(frame.output.size(), 320u * 240 * 3);
    auto* corner = reinterpret_cast<const std::uint8_t*>(frame.output.data()) + (50 * 320 + 50) * 3;
    EXPECT_GT(corner[0], 200);
    EXPECT_LT(corner[1], 60);
    if (const char* keep = std::getenv("LUMAVEX_KEEP_RECORDING"))
        run({"cp", path, keep});
}

} // namespace
} // namespace lumavex::test

/*
 * Records virtual cameras and microphones, an X display and the sound server into movie files,
 * then reads the files back with ffprobe and ffmpeg. A recording case adds its sources, sets a
 * script or a callback for each buffer, and only then starts the graph, since from there on
 * control comes from the buffers that reach the writer. It then waits for the completions and
 * stops the graph before it examines the file. The virtual camera numbers its pictures with bar
 * codes, so a lost, repeated or misplaced picture shows as a break in the numbers. Device layers
 * and backends are shared by the whole process, so the fixture sets them up and unplugs its
 * devices around each test.
 */
#include <lumavex/platform/devices/DeviceObjects.h>
#include <lumavex/platform/devices/FileWriting.h>
#include <lumavex/platform/devices/VirtualDevices.h>
#include <tests/platform/devices/RecordingGraph.h>
#include <tests/support/Clips.h>
#include <tests/support/Process.h>
#include <tests/support/SoundRecorder.h>
#include <tests/support/TemporaryDirectory.h>
#include <tests/support/XDisplay.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <thread>

namespace lumavex::test {
namespace {

using Kind = RecordingGraph::Step::Kind;

// Finds the device by its identifier in the layer's list, adds an input node for it and points
// that node at the device. When no device matches, it records a failure and returns node 0 without
// ending the test. The checks are EXPECTs because gtest's ASSERTs need a function that returns
// void.
GraphNode addDevice(MediaGraph& graph, DeviceLayer& layer, const std::string& uniqueID)
{
    Value devices;
    EXPECT_EQ(layer.getProperty(kDeviceSystemObject, {fourCC("dev#")}, devices), noErr);
    // The list holds object numbers, which aren't fixed from run to run, so each device is asked
    // for its identifier string and matched by that.
    for (auto& device : devices.arrayValue()) {
        Value identifier;
        (void)layer.getProperty(DeviceObjectID(device.unsignedValue()), {fourCC("uid ")}, identifier);
        if (identifier.stringValue() != uniqueID)
            continue;
        GraphNode node = 0;
        // The layer is told apart by its address: the one that sound() returns gives an audio
        // unit, another gives a video unit.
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
    // A failed ASSERT leaves only this helper, and the calling test goes on. An empty list passes,
    // so callers check the size or emptiness themselves. With first = 7, the codes 7, 8, 10 fail
    // at picture 2, where 9 was due.
    for (std::size_t index = 0; index < codes.size(); ++index)
        ASSERT_EQ(codes[index], first + int(index)) << "at picture " << index;
}

// Gives each test a camera and a microphone that need no hardware, and a directory for its files.
struct VirtualRecording : ::testing::Test {
    void SetUp() override
    {
        // Set anew before each test, so the sound backend that the preview test turns on doesn't
        // carry over to the next test of this fixture.
        setDeviceBackends({.v4l2 = false, .pulse = false});
        // Twice the normal pace: faster than that, a busy machine can't encode what comes, and a
        // consumer that falls behind loses pictures.
        camera = VirtualCamera::install({.uniqueID = "test.camera", .width = 320, .height = 240, .speed = 2});
        // The same speed as the camera's, so that sound and pictures cover the same stretch of
        // media time in the same real time. Otherwise the durations of the two tracks couldn't
        // agree.
        microphone = VirtualMicrophone::install({.uniqueID = "test.microphone", .frequency = 500, .speed = 2});
    }
    void TearDown() override
    {
        // The next test installs devices with the same identifiers, so these have to leave the
        // layers first.
        camera->unplug();
        microphone->unplug();
    }

    std::shared_ptr<VirtualCamera> camera;
    std::shared_ptr<VirtualMicrophone> microphone;
    TemporaryDirectory directory;
};

// One script starts a file at picture 0, hands over to a second at 37 and stops at 80. The two
// files together must hold one unbroken run of pictures.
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
    EXPECT_EQ(graph.stop(), noErr);
    // Comparing the whole map also shows that no third file was started and that neither path is
    // missing.
    EXPECT_EQ(recording.completed(), (std::map<std::string, Errstat> {{first, noErr}, {second, noErr}}));

    auto one = barCodesOf(first), two = barCodesOf(second);
    ASSERT_FALSE(one.empty());
    ASSERT_FALSE(two.empty());
    // The camera's count needn't be at zero when the file begins, so the run is measured from
    // whatever code came first.
    expectRun(one, one.front());
    // If the first file ends with code 40, the second must begin with 41: a 40 would be a picture
    // written twice, a 42 one lost at the switch.
    expectRun(two, one.back() + 1);
    // Each file has its sound, and the two sounds meet where the pictures do.
    EXPECT_NEAR(streamEntry(first, "a:0", "duration"), streamEntry(first, "v:0", "duration"), 0.05);
    EXPECT_NEAR(streamEntry(second, "a:0", "duration"), streamEntry(second, "v:0", "duration"), 0.05);
}

// Pictures that arrive during a pause are left out, and those after it follow on in time as if
// nothing had come between.
TEST_F(VirtualRecording, APauseLeavesNoGap)
{
    RecordingGraph recording;
    auto& graph = recording.graph();
    recording.addVideo(addDevice(graph, DeviceLayer::video(), "test.camera"), 0, 0);
    auto path = directory.path() / "paused.mov";
    recording.setScript({{Kind::Start, 0, path}, {Kind::Pause, 30}, {Kind::Resume, 60}, {Kind::Stop, 90}});
    ASSERT_EQ(graph.start(), noErr);
    ASSERT_TRUE(recording.waitForFiles());
    EXPECT_EQ(graph.stop(), noErr);

    auto codes = barCodesOf(path);
    // Pictures 0 to 29 and 60 to 89 are written: 30 and 30. The picture at which a pause or stop
    // is due is already left out, and the one at which the resume is due is already in.
    ASSERT_EQ(codes.size(), 60u);
    expectRun(std::vector(codes.begin(), codes.begin() + 30), codes.front());
    // The thirty codes from front + 30 to front + 59 fell in the pause, so the file's picture 30
    // carries front + 60.
    expectRun(std::vector(codes.begin() + 30, codes.end()), codes.front() + 60);
    // Sixty pictures at 30 a second, with no time between the halves.
    EXPECT_NEAR(streamEntry(path, "v:0", "duration"), 2.0, 0.05);
}

// Records the same short file with the option on and off, so that the track is shown to come from
// the option and not to be there anyway.
TEST_F(VirtualRecording, AFileWithATimeCodeTrackShowsItToFFprobe)
{
    for (bool timeCode : {true, false}) {
        RecordingGraph recording;
        auto& graph = recording.graph();
        recording.addVideo(addDevice(graph, DeviceLayer::video(), "test.camera"), 0);
        recording.setOptions({{kTLIOFileWritingOptionsKey_TimecodeEnabled, timeCode}});
        auto path = directory.file(timeCode ? "timed.mov" : "untimed.mov");
        recording.setScript({{Kind::Start, 0, path}, {Kind::Stop, 45}});
        ASSERT_EQ(graph.start(), noErr);
        ASSERT_TRUE(recording.waitForFiles());
        EXPECT_EQ(graph.stop(), noErr);

        auto probed = run({"ffprobe", "-v", "error", "-show_entries",
            "stream=codec_type,codec_tag_string,duration:stream_tags=timecode", "-of", "compact", path});
        ASSERT_EQ(probed.status, 0) << probed.errors;
        // With the option off, the track's tag must be absent from the whole listing, and the
        // remaining checks have nothing to look at.
        if (!timeCode) {
            EXPECT_EQ(probed.output.find("tmcd"), std::string::npos) << probed.output;
            continue;
        }
        // The compact writer prints the two fields side by side, so one search string ties the tag
        // to a data stream and not to some other stream.
        EXPECT_NE(probed.output.find("codec_type=data|codec_tag_string=tmcd"), std::string::npos) << probed.output;
        EXPECT_NE(probed.output.find("timecode=00:00:00:00"), std::string::npos) << probed.output;
        // It lasts as long as the picture, and the pictures still all decode.
        EXPECT_NEAR(streamEntry(path, "d:0", "duration"), streamEntry(path, "v:0", "duration"), 0.05);
        auto codes = barCodesOf(path);
        // Started at picture 0 and stopped at 45, the file holds pictures 0 to 44.
        ASSERT_EQ(codes.size(), 45u);
        expectRun(codes, codes.front());
    }
}

TEST_F(VirtualRecording, OnlyAPictureRateJustUnderAWholeOneSkipsTimeCodeNumbers)
{
    // 29.97 counts in drop frame (";" before the frames); 30.02, a whole rate whose frames don't
    // divide the clock evenly, counts as 30 does.
    struct Case {
        // The camera's pictures per second; the text beside it is what ffprobe must then print for
        // the first picture.
        double rate;
        const char* timeCode;
    };
    for (auto [rate, timeCode] : {Case {29.97, "timecode=00:00:00;00"}, Case {30.02, "timecode=00:00:00:00"}}) {
        // A second camera beside the fixture's, made anew for each rate. It is unplugged before
        // the round ends, because the next round installs the same identifier.
        auto odd = VirtualCamera::install(
            {.uniqueID = "test.odd.camera", .width = 160, .height = 120, .frameRate = rate, .speed = 2});
        RecordingGraph recording;
        auto& graph = recording.graph();
        recording.addVideo(addDevice(graph, DeviceLayer::video(), "test.odd.camera"), 0);
        recording.setOptions({{kTLIOFileWritingOptionsKey_TimecodeEnabled, true}});
        // Both rounds use this name, which works because each file is probed before the next round
        // begins.
        auto path = directory.file("rate.mov");
        recording.setScript({{Kind::Start, 0, path}, {Kind::Stop, 10}});
        ASSERT_EQ(graph.start(), noErr);
        ASSERT_TRUE(recording.waitForFiles());
        EXPECT_EQ(graph.stop(), noErr);
        odd->unplug();

        auto probed = run({"ffprobe", "-v", "error", "-select_streams", "d:0", "-show_entries", "stream_tags=timecode",
            "-of", "compact", path});
        ASSERT_EQ(probed.status, 0) << probed.errors;
        // The two expected strings differ only in the mark before the last two digits, so the
        // search must match that mark exactly.
        EXPECT_NE(probed.output.find(timeCode), std::string::npos) << rate << ": " << probed.output;
    }
}

// A long recording, so that a small mismatch between the two clocks would add up to something
// measurable. At twice the pace the minute takes about half a minute to record.
TEST_F(VirtualRecording, SoundStaysWithThePictureForAMinute)
{
    RecordingGraph recording;
    auto& graph = recording.graph();
    recording.addVideo(addDevice(graph, DeviceLayer::video(), "test.camera"), 0);
    recording.addSound(addDevice(graph, DeviceLayer::sound(), "test.microphone"), 0);
    auto path = directory.path() / "minute.mp4";
    recording.setScript({{Kind::Start, 0, path}, {Kind::Stop, 1800}});
    ASSERT_EQ(graph.start(), noErr);
    // Longer than the default of 60 seconds, to leave a busy machine room.
    ASSERT_TRUE(recording.waitForFiles(120));
    EXPECT_EQ(graph.stop(), noErr);

    // Both ends are compared: the starts here and the durations below. Each may differ by 0.04
    // seconds, little more than one picture at 30 a second.
    EXPECT_NEAR(streamEntry(path, "v:0", "start_time"), streamEntry(path, "a:0", "start_time"), 0.04);
    // 1800 pictures at 30 a second; a busy machine may drop some on the way to the encoder, which
    // leaves gaps, so the file may last longer, but its sound lasts as long as its picture.
    double video = streamEntry(path, "v:0", "duration"), sound = streamEntry(path, "a:0", "duration");
    EXPECT_GT(video, 60 - 0.1);
    EXPECT_NEAR(sound, video, 0.04);
    // Sound that was stretched or squeezed to fit the picture would keep its duration right and
    // its pitch wrong, so the tone is measured too.
    EXPECT_NEAR(pitchOf(decodedSound(path)), 500, 5);
    auto decode = run({"ffmpeg", "-v", "error", "-i", path, "-f", "null", "-"});
    // At this log level ffmpeg prints only errors, so empty output means that it decoded the file
    // from end to end without a complaint.
    EXPECT_EQ(decode.errors, "");
}

// Uses a real X display and a sine source of the sound server in place of the virtual devices, and
// so doesn't use the fixture.
TEST(ScreenAndMicrophone, RecordTheDisplayAndARealSoundSourceIntoOneFile)
{
    XDisplay display;
    // Set for the whole process, and before the screen unit is made, as that unit is given no
    // display of its own.
    setenv("DISPLAY", display.name().c_str(), 1);
    Process clock({"xclock", "-geometry", "200x200+40+40", "-bg", "red", "-fg", "red", "-hd", "red", "-hl", "red"},
        display.environment());
    // On success pactl prints the new module's number, which is kept for unloading it after the
    // recording.
    auto module = run(
        {"pactl", "load-module", "module-sine-source", "source_name=lumavex_test_sine", "rate=48000", "frequency=880"});
    ASSERT_EQ(module.status, 0) << module.errors;
    setDeviceBackends({.v4l2 = false, .pulse = true});
    DeviceLayer::sound().refresh();
    // Used only as a wait, to give the clock time to put its window on the display.
    display.xdotool("sleep 1");

    TemporaryDirectory directory;
    auto path = directory.path() / "both.mov";
    RecordingGraph recording;
    auto& graph = recording.graph();
    GraphNode screen;
    ASSERT_EQ(graph.addNode(graph::InputUnit, graph::ScreenInputUnit, screen), noErr);
    // A crop from the origin makes display and picture coordinates the same, so the clock's place
    // can be used directly when the frame is sampled.
    ASSERT_EQ(graph.setProperty(screen, {graph::ScreenCropRect}, Value(DWRect(0, 0, 320, 240))), noErr);
    recording.addVideo(screen, 0);
    GraphNode sine = 0;
    // The source may show up some time after the module loads. The list is asked up to 50 times, a
    // tenth of a second apart, and the node is added only once the identifier is there, since
    // addDevice() reports a missing device as a failure.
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
    EXPECT_EQ(graph.stop(), noErr);
    // Only the first line of the output, the module's number without its newline, is passed on.
    run({"pactl", "unload-module", module.output.substr(0, module.output.find('\n'))});

    auto decode = run({"ffmpeg", "-v", "error", "-i", path, "-f", "null", "-"});
    EXPECT_EQ(decode.errors, "");
    // Ninety pictures, or a little longer where a busy machine dropped some, with the sound in step.
    double video = streamEntry(path, "v:0", "duration");
    // Ninety pictures at 30 a second make 3 seconds. Only the lower bound is fixed; the sound is
    // then held to whatever length the picture has.
    EXPECT_GT(video, 3.0 - 0.05);
    EXPECT_NEAR(streamEntry(path, "a:0", "duration"), video, 0.1);
    EXPECT_NEAR(pitchOf(decodedSound(path)), 880, 9);
    // The clock window, red, lies at (40, 40); its corner is clear of the hands and marks.
    auto frame = run({"ffmpeg", "-v", "error", "-ss", "1.5", "-i", path, "-frames:v", "1", "-s", "320x240", "-pix_fmt",
        "rgb24", "-f", "rawvideo", "-"});
    // Checked before the pointer below reaches into the data: 320 x 240 pixels of 3 bytes are
    // 230,400 bytes.
    ASSERT_EQ(frame.output.size(), 320u * 240 * 3);
    // Row 50, column 50 is pixel 50 x 320 + 50 = 16,050, so byte 48,150. It lies ten pixels inside
    // the window's corner at (40, 40).
    auto* corner = reinterpret_cast<const std::uint8_t*>(frame.output.data()) + (50 * 320 + 50) * 3;
    // The bounds are loose because the picture went through a lossy codec and a colour conversion.
    EXPECT_GT(corner[0], 200);
    EXPECT_LT(corner[1], 60);
    // When the variable is set, the movie is copied there, as the temporary directory doesn't
    // outlast the test.
    if (const char* keep = std::getenv("LUMAVEX_KEEP_RECORDING"))
        run({"cp", path, keep});
}

} // namespace
} // namespace lumavex::test

namespace lumavex::test {
namespace {

// The recorder runs as a process of its own, so that it can be killed without taking the tests
// with it.
TEST(Crash, KillingTheRecorderLeavesAFileThatOpensToItsLastSeconds)
{
    TemporaryDirectory directory;
    auto path = directory.path() / "killed.mp4";
    Process recorder({builtFile("tests/record_until_killed"), path});
    // Waits up to 4 seconds, 200 times 20 milliseconds, for the recorder to say that it has
    // started, so its launch time doesn't count towards the recording.
    for (int wait = 0; wait < 200 && recorder.outputSoFar().find("started") == std::string::npos; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_NE(recorder.outputSoFar().find("started"), std::string::npos);
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    // SIGKILL can't be caught, so the recorder gets no chance to finish the file. What is readable
    // is what it had already written in a form that opens.
    recorder.signal(SIGKILL);
    (void)recorder.wait();

    // Everything but the last second or so is there, and every frame of it decodes.
    auto frames = run({"ffprobe", "-v", "error", "-select_streams", "v", "-count_frames", "-show_entries",
        "stream=nb_read_frames", "-of", "csv=p=0", path});
    EXPECT_EQ(frames.status, 0) << frames.errors;
    // atoi gives 0 for empty output, so a file without a readable video stream fails here as well.
    EXPECT_GE(std::atoi(frames.output.c_str()), 60);
    auto codes = barCodesOf(path);
    ASSERT_GE(codes.size(), 60u);
    // Each code is compared with the one before it, so the first may have any value.
    for (std::size_t index = 1; index < codes.size(); ++index)
        ASSERT_EQ(codes[index], codes[index - 1] + 1);
}

} // namespace
} // namespace lumavex::test

namespace lumavex::test {
namespace {

/// The writer's conditions as a control callback sees them, each ending its file where it holds.
TEST_F(VirtualRecording, LimitsAndAFullDiskEndTheFileAtTheirPicture)
{
    // Counted in the writer's callback and read by the disk probe, which may run on different
    // threads, hence atomic.
    std::atomic<int> pictures = 0;
    // Reports 2^40 bytes free up to picture 45 and only 2^20 after that, so the disk seems to fill
    // up in the middle of the recording.
    setFreeDiskSpaceProbe(
        [&](const std::string&) -> std::optional<std::uint64_t> { return pictures > 45 ? 1u << 20 : 1ull << 40; });
    // `holds` is the condition at which the callback stops the file. `seconds` is the duration
    // expected then, or 0 where the size is checked instead.
    struct Case {
        std::string name;
        Dictionary options;
        std::function<bool(FileWritingControlToken&)> holds;
        double seconds;
    };
    // The disk case expects the 1.5 seconds of its first 45 pictures plus a quarter of a second
    // for the writer to notice. With the tolerance of 0.26 below, 1.49 to 2.01 seconds pass.
    std::vector<Case> cases {
        {"duration", {{kTLIOFileWritingOptionsKey_MaximumRecordDuration, Value(TLTimeMake(2, 1))}},
            [](auto& token) { return token.maximumRecordDurationHasBeenReached(); }, 2.0},
        {"size", {{kTLIOFileWritingOptionsKey_MaximumFileSize, Value(400'000)}},
            [](auto& token) { return token.maximumFileSizeHasBeenReached(); }, 0},
        {"disk", {}, [](auto& token) { return token.currentVolumeIsOutOfDiskSpace(); }, 1.5 + 0.25},
    };
    for (auto& [name, options, holds, seconds] : cases) {
        // Back to zero before the graph starts, or the disk would still seem full from the round
        // before.
        pictures = 0;
        RecordingGraph recording;
        recording.addVideo(addDevice(recording.graph(), DeviceLayer::video(), "test.camera"), 0, 0);
        auto path = directory.path() / (name + ".mov");
        recording.setOptions(options);
        // There is no Stop step, so the file ends only through the stop in the callback below.
        recording.setScript({{Kind::Start, 0, path}});
        recording.onEachBuffer = [&](FileWritingControlToken& token) {
            ++pictures;
            // The token is asked about its limit only while a file is being written. Once the stop
            // has taken effect the later buffers pass by without another stop.
            if (token.unitIsWriting() && holds(token)) {
                EXPECT_EQ(token.stopWriting(kTLIOFileWritingStopFlag_Clean), noErr);
            }
        };
        ASSERT_EQ(recording.graph().start(), noErr);
        ASSERT_TRUE(recording.waitForFiles()) << name;
        EXPECT_EQ(recording.graph().stop(), noErr);
        // Reaching a limit is an ordinary end, so the file completes with noErr and not with an
        // error of its own.
        EXPECT_EQ(recording.completed().at(path), noErr) << name;
        auto codes = barCodesOf(path);
        ASSERT_FALSE(codes.empty()) << name;
        expectRun(codes, codes.front());
        // For the size case the bound is 400,000 bytes, plus two pictures of 320 x 240 at 2 bytes
        // a pixel (153,600 each), plus 10,000 for the rest: 717,200 in all.
        if (seconds) {
            EXPECT_NEAR(streamEntry(path, "v:0", "duration"), seconds, 0.26) << name;
        } else {
            // The picture at which it stopped is kept, hidden, in case a file follows on there.
            EXPECT_LE(std::filesystem::file_size(path), 400'000u + 2 * 320 * 240 * 2 + 10'000) << name;
        }
    }
    setFreeDiskSpaceProbe(nullptr);
}

} // namespace
} // namespace lumavex::test

namespace lumavex::test {
namespace {

/// A stop that comes after the file passed its limit, as when its streams ran ahead of the one that
/// was furthest behind, still ends the file at the limit.
TEST_F(VirtualRecording, AFileEndsAtItsLimitThoughItsStopComesLater)
{
    RecordingGraph recording;
    recording.addVideo(addDevice(recording.graph(), DeviceLayer::video(), "test.camera"), 0, 0);
    auto path = directory.path() / "late.mov";
    recording.setOptions({{kTLIOFileWritingOptionsKey_MaximumRecordDuration, Value(TLTimeMake(1, 1))}});
    recording.setScript({{Kind::Start, 0, path}});
    recording.onEachBuffer = [&](FileWritingControlToken& token) {
        // Passes over the limit at one second on purpose and stops only when the file has reached
        // two. The result must still last one second, so the surplus has to be cut off when the
        // file ends.
        if (token.unitIsWriting() && token.fileDuration() >= TLTimeMake(2, 1)) {
            EXPECT_EQ(token.stopWriting(kTLIOFileWritingStopFlag_Clean), noErr);
        }
    };
    ASSERT_EQ(recording.graph().start(), noErr);
    ASSERT_TRUE(recording.waitForFiles());
    EXPECT_EQ(recording.graph().stop(), noErr);
    EXPECT_EQ(recording.completed().at(path), noErr);
    EXPECT_NEAR(streamEntry(path, "v:0", "duration"), 1.0, 0.05);
}

} // namespace
} // namespace lumavex::test

namespace lumavex::test {
namespace {

/// A consumer that takes a tenth of a second a picture beside the recording: it loses pictures, and
/// says how many, while the file gets every one and nothing piles up.
TEST_F(VirtualRecording, ASlowConsumerLosesPicturesButNeverHoldsUpTheFile)
{
    RecordingGraph recording;
    auto& graph = recording.graph();
    auto compressor = recording.addVideo(addDevice(graph, DeviceLayer::video(), "test.camera"), 0, 0);
    GraphNode fanOut = 0, consumer = 0;
    // addVideo() returns another node, so the fan-out it made is looked up by its kind. With one
    // source added there is just one to find.
    for (auto node : graph.nodes()) {
        CaptureGraph::NodeInfo info;
        (void)graph.getNodeInfo(node, info);
        if (info.code == graph::FanOutUnit)
            fanOut = node;
    }
    ASSERT_EQ(graph.addNode(graph::VideoConsumer, graph::ConsumerUnit, consumer), noErr);
    // A null pointer here means that the number of the fan-out's new output isn't wanted.
    ASSERT_EQ(graph.connectNodeToFanOut(consumer, 0, fanOut, nullptr), noErr);
    std::atomic<int> seen = 0, lost = 0;
    std::mutex timesLock;
    std::optional<TLSampleBuffer> first, last;
    auto callbacks = std::make_shared<GraphConsumerCallbacks>();
    // At double speed about 60 pictures come each second and this takes at most 10, so some five
    // in six are lost. Each buffer that does arrive carries the count dropped before it.
    callbacks->render = [&](const TLSampleBuffer& buffer) {
        ++seen;
        lost += buffer.attachments[kTLIOSampleBufferAttachmentKey_DroppedFrameCount].intValue();
        {
            // Held only while the two buffers are copied and not during the sleep.
            std::lock_guard guard(timesLock);
            first = first ? first : buffer;
            last = buffer;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return noErr;
    };
    ASSERT_EQ(graph.setProperty(consumer, {graph::ConsumerCallbacks}, Value(callbacks)), noErr);
    auto path = directory.path() / "beside.mov";
    recording.setScript({{Kind::Start, 0, path}, {Kind::Stop, 150}});
    ASSERT_EQ(graph.start(), noErr);
    ASSERT_TRUE(recording.waitForFiles());
    EXPECT_EQ(graph.stop(), noErr);
    (void)compressor;

    auto codes = barCodesOf(path);
    ASSERT_EQ(codes.size(), 150u);
    expectRun(codes, codes.front());
    // Without a loss the consumer wouldn't have been slow enough to test anything, and the sum
    // below would hold trivially.
    EXPECT_GT(lost.load(), 0);
    // What it saw and what it lost add up to every picture that the camera made from the first that
    // it saw to the last, however long the graph ran on after the file.
    ASSERT_TRUE(first && last);
    // The time between the two buffers in units of one picture. If they lie 4.9 seconds apart at
    // 30 a second, that is 147 steps, so 148 pictures counting both ends.
    double came = (last->presentationTime.seconds() - first->presentationTime.seconds()) / first->duration.seconds();
    // One picture of slack, as losses marked on the first buffer lie before the span that is
    // measured.
    EXPECT_NEAR(seen + lost, std::lround(came) + 1, 1);
}

/// A source or a fan-out that falls behind marks the next picture with the count it dropped, as a
/// governor does by design. The file goes on across such a gap: only a change of media ends it.
TEST_F(VirtualRecording, PicturesDroppedBeforeTheWriterDoNotSayTheMediaChanged)
{
    RecordingGraph recording;
    auto& graph = recording.graph();
    GraphNode governor = 0;
    ASSERT_EQ(graph.addNode(graph::FrameRateGovernor, graph::GovernorUnit, governor), noErr);
    // A fifteenth of a second is two pictures of the camera, so the governor lets every second one
    // through.
    ASSERT_EQ(graph.setProperty(governor, {graph::MinimumFrameInterval}, Value(TLTimeMake(1, 15))), noErr);
    // The governor sits between the camera and the recording, and is handed to addVideo() as if it
    // were the source.
    ASSERT_EQ(graph.connectNodeInput(addDevice(graph, DeviceLayer::video(), "test.camera"), 0, governor, 0), noErr);
    recording.addVideo(governor, 0, 0);
    std::atomic<int> marked = 0;
    recording.onEachBuffer = [&](FileWritingControlToken& token) {
        marked
            += token.sampleBuffer().attachments[kTLIOSampleBufferAttachmentKey_DroppedFrameCount].unsignedValue() > 0;
    };
    auto path = directory.path() / "halved.mov";
    recording.setScript({{Kind::Start, 0, path}, {Kind::Stop, 40}});
    ASSERT_EQ(graph.start(), noErr);
    ASSERT_TRUE(recording.waitForFiles());
    EXPECT_EQ(graph.stop(), noErr);

    // Shows that the marks did reach the writer, without which an unbroken file would prove
    // nothing.
    EXPECT_GT(marked.load(), 30);
    auto codes = barCodesOf(path);
    // Had a mark been taken for a change of media, the file would have ended early and held fewer
    // than 40 pictures.
    ASSERT_EQ(codes.size(), 40u);
    for (std::size_t index = 1; index < codes.size(); ++index)
        ASSERT_EQ(codes[index] - codes[index - 1], 2) << "at picture " << index;
}

/// A camera that stalls and then goes away mid-recording: the file ends with its last picture and opens.
TEST_F(VirtualRecording, AnUnpluggedCameraLeavesAPlayableFile)
{
    RecordingGraph recording;
    auto& graph = recording.graph();
    recording.addVideo(addDevice(graph, DeviceLayer::video(), "test.camera"), 0);
    auto path = directory.path() / "unplugged.mov";
    recording.setScript({{Kind::Start, 0, path}});
    ASSERT_EQ(graph.start(), noErr);
    // The script has no Stop step, so the test follows the count of pictures itself to choose its
    // moment.
    while (recording.pictures() < 40)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Stalls first and unplugs a little later, so that the camera is already silent when it goes
    // away.
    camera->stall(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    camera->unplug();
    EXPECT_EQ(graph.stop(), noErr);
    // Read straight after stop() with no wait, so stop() must have completed the open file by the
    // time it returns. at() throws if the path isn't there.
    EXPECT_EQ(recording.completed().at(path), noErr);
    auto codes = barCodesOf(path);
    ASSERT_GE(codes.size(), 40u);
    expectRun(codes, codes.front());
    // Puts the camera back as it was, so that TearDown() unplugs a device that is present.
    camera->stall(false);
    camera->plug();
}

} // namespace
} // namespace lumavex::test

namespace lumavex::test {
namespace {

/// The audio preview plays a microphone on a real output of the sound server, which hears the tone.
TEST_F(VirtualRecording, TheAudioPreviewIsHeardOnTheChosenOutput)
{
    SoundRecorder heard;
    setDeviceBackends({.v4l2 = false, .pulse = true});
    // Holds the number of a sound device, not a node of the graph, despite its type.
    GraphNode output = 0;
    for (int attempt = 0; attempt < 100 && !output; ++attempt) {
        Value devices;
        (void)DeviceLayer::sound().getProperty(kDeviceSystemObject, {fourCC("dev#")}, devices);
        for (auto& device : devices.arrayValue()) {
            // The identifier is asked for on the output side, since the preview needs a device to
            // play on.
            Value identifier;
            (void)DeviceLayer::sound().getProperty(
                DeviceObjectID(device.unsignedValue()), {fourCC("uid "), kDeviceScopeOutput}, identifier);
            if (identifier.stringValue() == heard.device())
                output = GraphNode(device.unsignedValue());
        }
        if (!output)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_NE(output, 0u);
    // Runs at normal speed, unlike the fixture's microphone, because a real output takes sound no
    // faster than it plays it.
    auto slow = VirtualMicrophone::install({.uniqueID = "test.slow.microphone", .frequency = 500});
    auto graph = MediaGraph::create();
    GraphNode preview;
    auto source = addDevice(*graph, DeviceLayer::sound(), "test.slow.microphone");
    ASSERT_EQ(graph->addNode(graph::AudioPreview, graph::AudioPreviewUnit, preview), noErr);
    ASSERT_EQ(graph->connectNodeInput(source, 0, preview, 0), noErr);
    ASSERT_EQ(graph->setProperty(preview, {graph::DeviceObject}, Value(output)), noErr);
    ASSERT_EQ(graph->start(), noErr);
    // Listens from half a second after the start, to let the stream settle, and then for one
    // second.
    auto start = hostTimeAfter(0.5);
    auto sound = heard.heardBetween(start, start + hostTicksFromSeconds(1));
    EXPECT_EQ(graph->stop(), noErr);
    slow->unplug();
    std::size_t crossings = 0;
    float loudest = 0;
    // Starts at 1 so that there is a sample before it. With nothing heard the loop doesn't run,
    // and the loudness check fails.
    for (std::size_t at = 1; at < sound.size(); ++at) {
        crossings += (sound[at - 1] < 0) != (sound[at] < 0);
        loudest = std::max(loudest, std::abs(sound[at]));
    }
    EXPECT_GT(loudest, 0.2f);
    // A sine crosses zero twice in each cycle, so a second of 500 Hz has about 1,000 crossings,
    // and half of them gives the frequency.
    EXPECT_NEAR(crossings / 2.0, 500, 10);
}

} // namespace
} // namespace lumavex::test

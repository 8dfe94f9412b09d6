// Recordings through the real graph, its units and file writer, judged by ffmpeg.

#include "CaptureFixtures.h"

#include <lumavex/LumavexCapture/Classes/LVCaptureDecompressedVideoOutput.h>
#include <lumavex/LumavexCapture/Classes/LVCaptureDevice.h>
#include <lumavex/LumavexCapture/Classes/LVCaptureDeviceInput.h>
#include <lumavex/LumavexCapture/Classes/LVCaptureMovieFileOutput.h>
#include <lumavex/LumavexCapture/Classes/LVCaptureScreenInput.h>
#include <lumavex/core/LVAudioCompressionOptions.h>
#include <lumavex/core/LVError.h>
#include <lumavex/platform/base/ZKNotificationCenter.h>
#include <lumavex/platform/devices/DeviceObjects.h>
#include <lumavex/platform/devices/FileWriting.h>
#include <lumavex/platform/devices/MediaUnit.h>
#include <lumavex/platform/devices/VirtualDevices.h>
#include <tests/support/BarCode.h>
#include <tests/support/Clips.h>
#include <tests/support/Process.h>
#include <tests/support/Sanitizer.h>
#include <tests/support/TemporaryDirectory.h>
#include <tests/support/Wait.h>

#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <thread>

namespace lumavex::test {
namespace {

/// An input of one device of a device layer, by its unique identifier, with one connection.
class DeviceLayerInput final : public LVCaptureInput {
public:
    DeviceLayerInput(DeviceLayer& layer, std::string uniqueID, std::string_view mediaType)
        : _layer(layer)
        , _uniqueID(std::move(uniqueID))
        , _mediaType(mediaType)
    {
    }
    std::vector<std::shared_ptr<LVCaptureConnection>> connections() override
    {
        if (!_connection)
            _connection = LVCaptureConnection::connectionWithOwner(shared(this), _mediaType);
        return {_connection};
    }
    bool addInputUnitsForConnection(const std::shared_ptr<LVCaptureConnection>&, CaptureGraph& graph, LVCaptureSession&,
        std::shared_ptr<ZKError>* error) override
    {
        std::shared_ptr<MediaUnit> unit;
        Value devices;
        if (_layer.getProperty(kDeviceSystemObject, {fourCC("dev#")}, devices) == 0)
            for (auto& device : devices.arrayValue()) {
                Value uniqueID;
                auto number = DeviceObjectID(device.unsignedValue());
                if (_layer.getProperty(number, {fourCC("uid ")}, uniqueID) == 0 && uniqueID.isString()
                    && uniqueID.stringValue() == _uniqueID)
                    unit = _layer.makeInputUnit(number);
            }
        std::uint32_t index = 0;
        if (!unit || graph.unusedNodeIndex(graph::InputUnit, index)
            || graph.createNodeWithUnit(graph::InputUnit, index, unit, _node)) {
            if (error)
                *error = lv_localizedErrorWithDomain(LumavexErrorDomain, LVErrorDeviceNotConnected);
            return false;
        }
        return true;
    }
    GraphNode connectionGraphNodeForConnection(const LVCaptureConnection&) override { return _node; }
    GraphNode clockProviderNodeForConnection(const LVCaptureConnection&) override { return _node; }

private:
    DeviceLayer& _layer;
    const std::string _uniqueID;
    const std::string _mediaType;
    std::shared_ptr<LVCaptureConnection> _connection;
    GraphNode _node = 0;
};

std::string probe(const std::string& path, std::string_view entries, std::string_view stream = {})
{
    std::vector<std::string> command {"ffprobe", "-v", "error"};
    if (!stream.empty())
        command.insert(command.end(), {"-select_streams", std::string(stream)});
    command.insert(command.end(), {"-show_entries", std::string(entries), "-of", "csv=p=0", path});
    auto result = run(command);
    return result.output;
}

/// A session that records a virtual tone microphone into one movie file.
struct ToneRecording {
    explicit ToneRecording(const std::string& uniqueID)
        : microphone(VirtualMicrophone::install({.uniqueID = uniqueID, .frequency = 1000}))
        , input(std::make_shared<DeviceLayerInput>(DeviceLayer::sound(), uniqueID, LVMediaTypeSound))
    {
        session->addInput(input);
        session->addOutput(output);
        output->setCompressionOptions(
            LVCompressionOptions::compressionOptionsWithIdentifier("LVCompressionOptionsAACAudio"),
            output->connections().at(0));
        delegate->didFinishRecording = [this](auto&, auto&, auto&, const std::shared_ptr<ZKError>& error) {
            ++finished;
            finishError = error;
        };
        output->setDelegate(delegate);
    }
    [[nodiscard]] bool recordsFor(double seconds)
    {
        auto enough = [&] {
            auto written = output->recordedDuration();
            return runtimeError || finished > 0
                || (written.timeScale > 0 && double(written.timeValue) / double(written.timeScale) >= seconds);
        };
        return waitUntil(enough, seconds + 10) && !runtimeError && finished == 0;
    }
    [[nodiscard]] bool finishes()
    {
        return waitUntil([&] { return finished > 0; }, 10);
    }
    [[nodiscard]] double duration() const
    {
        double seconds = 0;
        auto text = probe(path, "format=duration");
        std::from_chars(text.data(), text.data() + text.size(), seconds);
        return seconds;
    }
    [[nodiscard]] std::string decodingErrors() const
    {
        auto decoded = run({"ffmpeg", "-v", "error", "-i", path, "-f", "null", "-"});
        return decoded.output + decoded.errors;
    }

    std::shared_ptr<VirtualMicrophone> microphone;
    std::shared_ptr<LVCaptureSession> session = LVCaptureSession::session();
    std::shared_ptr<DeviceLayerInput> input;
    std::shared_ptr<LVCaptureMovieFileOutput> output = std::make_shared<LVCaptureMovieFileOutput>();
    std::shared_ptr<LVCaptureFileOutputDelegate> delegate = std::make_shared<LVCaptureFileOutputDelegate>();
    std::shared_ptr<ZKError> runtimeError;
    Subscription errors = ZKNotificationCenter::defaultCenter().addObserver(
        LVCaptureSessionRuntimeErrorNotification, session, [this](const ZKNotification& notification) {
            runtimeError = notification.userInfo[LVCaptureSessionErrorKey].object<ZKError>();
        });
    int finished = 0;
    std::shared_ptr<ZKError> finishError;
    TemporaryDirectory directory;
    std::string path = directory.path() / "tone.m4a";
};

TEST(Recording, AVirtualMicrophoneGoesIntoAnAACFileThatFFmpegDecodes)
{
    ToneRecording recording("org.lumavex.test.tone");
    recording.session->startRunning();
    recording.output->recordToOutputFileURL(ZKURL::fileURLWithPath(recording.path));
    ASSERT_TRUE(recording.recordsFor(1));
    // A pause closes up the time: the file goes on where it paused.
    recording.output->pauseRecording();
    ASSERT_TRUE(waitUntil([&] { return recording.output->isRecordingPaused(); }, 5));
    ZKRunLoop::currentRunLoop()->runInMode(ZKDefaultRunLoopMode, 1);
    recording.output->resumeRecording();
    ASSERT_TRUE(recording.recordsFor(2));
    recording.output->recordToOutputFileURL(std::nullopt);
    ASSERT_TRUE(recording.finishes());
    recording.session->stopRunning();
    EXPECT_EQ(recording.finished, 1);
    EXPECT_FALSE(recording.finishError) << recording.finishError->description();

    EXPECT_EQ(recording.decodingErrors(), "");
    EXPECT_EQ(probe(recording.path, "stream=codec_name"), "aac\n");
    EXPECT_NEAR(recording.duration(), 2, 0.3);
    EXPECT_NEAR(pitchOf(decodedSound(recording.path)), 1000, 10);
}

TEST(Recording, ALimitAFullDiskOrAChangeOfConfigurationEndsTheFileUsably)
{
    struct Case {
        std::string name;
        std::function<void(ToneRecording&)> before;
        std::function<void(ToneRecording&)> during;
        std::int64_t code;
    };
    auto nothing = [](ToneRecording&) { };
    for (auto& [name, before, during, code] :
        std::vector<Case> {
            {"duration", [](ToneRecording& r) { r.output->setMaximumRecordedDuration(LVMakeTime(1, 1)); }, nothing,
                LVErrorMaximumDurationReached},
            {"size", [](ToneRecording& r) { r.output->setMaximumRecordedFileSize(8'000); }, nothing,
                LVErrorMaximumFileSizeReached},
            {"disk", [](ToneRecording&) { setFreeDiskSpaceProbe([](const std::string&) { return std::uint64_t(0); }); },
                nothing, LVErrorDiskFull},
            {"configuration", nothing,
                [](ToneRecording& r) { r.session->addOutput(std::make_shared<LVCaptureMovieFileOutput>()); },
                LVErrorSessionConfigurationChanged},
        }) {
        SCOPED_TRACE(name);
        ToneRecording recording("org.lumavex.test.limited." + name);
        before(recording);
        recording.session->startRunning();
        recording.output->recordToOutputFileURL(ZKURL::fileURLWithPath(recording.path));
        ASSERT_TRUE(recording.recordsFor(0.5) || recording.finished);
        during(recording);
        ASSERT_TRUE(recording.finishes());
        setFreeDiskSpaceProbe(nullptr);
        recording.session->stopRunning();
        EXPECT_EQ(recording.finished, 1);
        ASSERT_TRUE(recording.finishError);
        EXPECT_EQ(recording.finishError->code(), code);
        EXPECT_TRUE(recording.finishError->userInfo()[LVErrorRecordingSuccesfullyFinishedKey].boolValue());
        EXPECT_EQ(recording.decodingErrors(), "");
    }
}

/// The bar codes of a file's pictures, in order.
std::vector<int> barCodesIn(const std::string& path, int width, int height)
{
    // Each stored picture once: to a raw stream ffmpeg would otherwise repeat a picture to fill a gap in the times,
    // and drop one that comes early, so that what it hands over would not be what the file holds.
    auto decoded = run({"ffmpeg", "-v", "error", "-i", path, "-map", "0:v", "-fps_mode", "passthrough", "-f",
        "rawvideo", "-pix_fmt", "rgb24", "-"});
    std::size_t frameSize = std::size_t(width) * height * 3;
    std::vector<int> numbers;
    for (std::size_t offset = 0; offset + frameSize <= decoded.output.size(); offset += frameSize)
        numbers.push_back(
            readBarCode(pictureOfPixels(decoded.output.data() + offset, width, height, std::size_t(width) * 3, "RGB")));
    return numbers;
}

double seconds(const std::string& text)
{
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

/// A camera and a microphone, recorded together.
/// The pace of a virtual camera that the whole chain keeps up with, for the tests that count every picture: a sanitized
/// build can't encode even the host clock's pace, and drops what comes late, so its camera runs at half of it.
constexpr double sanitizedPace = isSanitized ? 0.5 : 1;

struct CameraRecording {
    explicit CameraRecording(const std::string& name, double speed = 1)
        : camera(VirtualCamera::install({.uniqueID = "org.lumavex.test.camera." + name, .speed = speed}))
        , microphone(VirtualMicrophone::install({.uniqueID = "org.lumavex.test.microphone." + name, .speed = speed}))
    {
        session->addInput(std::make_shared<DeviceLayerInput>(
            DeviceLayer::video(), "org.lumavex.test.camera." + name, LVMediaTypeVideo));
        session->addInput(std::make_shared<DeviceLayerInput>(
            DeviceLayer::sound(), "org.lumavex.test.microphone." + name, LVMediaTypeSound));
        configure();
    }
    explicit CameraRecording(const std::vector<std::shared_ptr<LVCaptureInput>>& inputs)
    {
        for (auto& input : inputs)
            session->addInput(input);
        configure();
    }
    void configure()
    {
        session->addOutput(output);
        for (auto& connection : output->connections())
            output->setCompressionOptions(
                LVCompressionOptions::compressionOptionsWithIdentifier(connection->mediaType() == LVMediaTypeVideo
                        ? "LVCompressionOptionsH264Video"
                        : "LVCompressionOptionsAACAudio"),
                connection);
        delegate->didFinishRecording = [this](auto&, const ZKURL& url, auto&, const std::shared_ptr<ZKError>& error) {
            finished.push_back(url.lastPathComponent());
            if (error && !error->userInfo()[LVErrorRecordingSuccesfullyFinishedKey].boolValue())
                failure = error;
        };
        output->setDelegate(delegate);
    }
    /// The devices may run faster than the clock, but a busy machine may encode slower than it, so
    /// this waits for up to twice the media's length.
    [[nodiscard]] bool recordsFor(double mediaSeconds)
    {
        return waitUntil(
            [&] {
                auto written = output->recordedDuration();
                return written.timeScale > 0 && double(written.timeValue) / double(written.timeScale) >= mediaSeconds;
            },
            2 * mediaSeconds + 20);
    }
    [[nodiscard]] std::string file(std::string_view name) const { return directory.path() / std::string(name); }

    std::shared_ptr<VirtualCamera> camera;
    std::shared_ptr<VirtualMicrophone> microphone;
    std::shared_ptr<LVCaptureSession> session = LVCaptureSession::session();
    std::shared_ptr<LVCaptureMovieFileOutput> output = std::make_shared<LVCaptureMovieFileOutput>();
    std::shared_ptr<LVCaptureFileOutputDelegate> delegate = std::make_shared<LVCaptureFileOutputDelegate>();
    std::vector<std::string> finished;
    std::shared_ptr<ZKError> failure;
    TemporaryDirectory directory;
};

TEST(Recording, AFrameRateLimitThinsThePicturesWithoutEndingTheFile)
{
    // Half the camera's rate: every other picture is held back, and those that pass say so.
    CameraRecording recording("thinned", sanitizedPace);
    recording.output->setMinimumVideoFrameInterval(1.0 / 15);
    recording.session->startRunning();
    recording.output->recordToOutputFileURL(ZKURL::fileURLWithPath(recording.file("thin.mov")));
    ASSERT_TRUE(recording.recordsFor(2));
    EXPECT_TRUE(recording.finished.empty());
    recording.output->recordToOutputFileURL(std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return recording.finished.size() == 1; }, 10));
    recording.session->stopRunning();
    EXPECT_FALSE(recording.failure) << recording.failure->description();

    auto codes = barCodesIn(recording.file("thin.mov"), 640, 480);
    ASSERT_GT(codes.size(), 25u);
    // A sanitized chain may still drop a picture that came late, which leaves a longer step; none may be shorter.
    for (std::size_t i = 1; i < codes.size(); ++i) {
        if (isSanitized)
            EXPECT_THAT(codes[i] - codes[i - 1], testing::AllOf(testing::Ge(2), testing::Le(4))) << "picture " << i;
        else
            EXPECT_EQ(codes[i] - codes[i - 1], 2) << "picture " << i;
    }
}

TEST(Recording, SwitchingFilesLosesAndRepeatsNoPicture)
{
    CameraRecording recording("switching", sanitizedPace);
    recording.session->startRunning();
    recording.output->recordToOutputFileURL(ZKURL::fileURLWithPath(recording.file("a.mov")));
    ASSERT_TRUE(recording.recordsFor(1.5));
    recording.output->recordToOutputFileURL(ZKURL::fileURLWithPath(recording.file("b.mov")));
    ASSERT_TRUE(waitUntil([&] { return recording.finished.size() == 1; }, 10));
    ASSERT_TRUE(recording.recordsFor(1.5));
    recording.output->recordToOutputFileURL(std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return recording.finished.size() == 2; }, 10));
    recording.session->stopRunning();
    EXPECT_FALSE(recording.failure) << recording.failure->description();

    auto a = barCodesIn(recording.file("a.mov"), 640, 480);
    auto b = barCodesIn(recording.file("b.mov"), 640, 480);
    // Each file spans a second and a half of the camera's pictures; a sanitized chain on a busy machine may
    // have dropped a third of them or more, late, which the order below still holds it to.
    const std::size_t fewest = isSanitized ? 15 : 30;
    ASSERT_GT(a.size(), fewest);
    ASSERT_GT(b.size(), fewest);
    auto all = a;
    all.insert(all.end(), b.begin(), b.end());
    // A sanitized chain may drop a picture that came late, and the new file's first sync sample costs it most
    // (the encoder starts again), so a gap may fall at the switch too; nothing may ever come twice or backwards.
    for (std::size_t i = 1; i < all.size(); ++i) {
        if (isSanitized)
            ASSERT_GT(all[i], all[i - 1]) << "picture " << i << " of " << a.size() << " + " << b.size();
        else
            ASSERT_EQ(all[i], all[i - 1] + 1) << "picture " << i << " of " << a.size() << " + " << b.size();
    }
    // Each file counts its own frames from zero, in a time code track.
    for (auto name : {"a.mov", "b.mov"})
        EXPECT_EQ(
            probe(recording.file(name), "stream=codec_tag_string:stream_tags=timecode", "d"), "tmcd,00:00:00:00\n")
            << name;
}

TEST(Recording, TheDurationWrittenIsTheFilesWithTheScreenAndASineSource)
{
    // The picture encoder holds frames back while the sound server hands over sound in bursts, so
    // the two streams reach the writer far apart.
    auto loaded = run({"pactl", "load-module", "module-sine-source", "source_name=lumavex_capture_sine", "rate=48000"});
    ASSERT_EQ(loaded.status, 0) << loaded.errors;
    auto module = loaded.output.substr(0, loaded.output.find('\n'));
    auto unload = std::shared_ptr<void>(nullptr, [&](void*) { run({"pactl", "unload-module", module}); });
    std::shared_ptr<LVCaptureDevice> sine;
    ASSERT_TRUE(
        waitUntil([&] { return (sine = LVCaptureDevice::deviceWithUniqueID("lumavex_capture_sine")) != nullptr; }, 5));
    ASSERT_TRUE(sine->open(nullptr));
    // A corner of the screen, which even a sanitized build encodes as fast as it comes.
    auto screen = LVCaptureScreenInput::screenInput();
    screen->setCropRect(DWRect(0, 0, 320, 192));
    CameraRecording recording({screen, LVCaptureDeviceInput::deviceInputWithDevice(sine)});
    recording.session->startRunning();
    recording.output->recordToOutputFileURL(ZKURL::fileURLWithPath(recording.file("length.mov")));
    ASSERT_TRUE(recording.recordsFor(2));
    auto written = recording.output->recordedDuration();
    recording.output->recordToOutputFileURL(std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return recording.finished.size() == 1; }, 10));
    recording.session->stopRunning();
    EXPECT_FALSE(recording.failure) << recording.failure->description();
    // The file goes on a little past the moment the written duration was read, while it stops.
    auto length = seconds(probe(recording.file("length.mov"), "format=duration"));
    auto reported = double(written.timeValue) / double(written.timeScale);
    EXPECT_GE(length, reported - 0.1);
    EXPECT_LT(length, reported + 1);
}

TEST(Recording, SoundStaysWithThePictureOverAMinute)
{
    // A minute of media, twice as fast: faster than that, a busy machine can't encode what comes.
    // A sanitized build can't encode even that fast, and takes ten seconds at its own pace.
    constexpr double span = isSanitized ? 10 : 60, speed = isSanitized ? sanitizedPace : 2;
    CameraRecording recording("sync", speed);
    recording.session->startRunning();
    recording.output->recordToOutputFileURL(ZKURL::fileURLWithPath(recording.file("minute.mov")));
    ASSERT_TRUE(recording.recordsFor(span));
    recording.output->recordToOutputFileURL(std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return recording.finished.size() == 1; }, 20));
    recording.session->stopRunning();
    auto path = recording.file("minute.mov");
    auto videoStart = seconds(probe(path, "stream=start_time", "v"));
    auto audioStart = seconds(probe(path, "stream=start_time", "a"));
    auto videoEnd = videoStart + seconds(probe(path, "stream=duration", "v"));
    auto audioEnd = audioStart + seconds(probe(path, "stream=duration", "a"));
    EXPECT_NEAR(audioStart, videoStart, 0.040);
    EXPECT_NEAR(audioEnd, videoEnd, 0.040);
    // The stop applies after the frames already in hand, of which a sanitized build holds more: its file runs on
    // for longer past the span, but never falls short of it.
    EXPECT_GT(videoEnd - videoStart, span - 1);
    EXPECT_LT(videoEnd - videoStart, span + (isSanitized ? 3 : 1));
}

TEST(Recording, ASlowDelegateLosesFramesWithoutHoldingUpTheFile)
{
    CameraRecording recording("slow");
    auto frames = std::make_shared<LVCaptureDecompressedVideoOutput>();
    frames->setAutomaticallyDropsLateVideoFrames(true);
    auto slow = std::make_shared<LVCaptureDecompressedVideoOutputDelegate>();
    std::atomic<int> delivered = 0;
    std::atomic<int> dropped = 0;
    slow->didOutputVideoFrame = [&](auto&, auto&, auto&, auto&) {
        ++delivered;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    };
    slow->didDropVideoFrame = [&](auto&, auto&, auto&) { ++dropped; };
    frames->setDelegate(slow);
    recording.session->addOutput(frames);
    recording.session->startRunning();
    recording.output->recordToOutputFileURL(ZKURL::fileURLWithPath(recording.file("steady.mov")));
    ASSERT_TRUE(recording.recordsFor(3));
    recording.output->recordToOutputFileURL(std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return recording.finished.size() == 1; }, 10));
    recording.session->stopRunning();

    auto codes = barCodesIn(recording.file("steady.mov"), 640, 480);
    ASSERT_GE(codes.size(), 85u);
    for (std::size_t i = 1; i < codes.size(); ++i)
        ASSERT_EQ(codes[i], codes[i - 1] + 1) << i;
    // Five frames a second reach the delegate, of thirty; the others are dropped, and each is told of.
    EXPECT_GE(delivered.load() + dropped.load(), 80);
    EXPECT_LT(delivered.load() * 4, dropped.load());
}

} // namespace
} // namespace lumavex::test

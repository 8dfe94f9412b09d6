// Recordings through the real graph, its units and file writer, judged by ffmpeg.

#include "CaptureFixtures.h"

#include <lumavex/LumavexCapture/Classes/LVCaptureMovieFileOutput.h>
#include <lumavex/core/LVAudioCompressionOptions.h>
#include <lumavex/core/LVError.h>
#include <lumavex/platform/base/ZKNotificationCenter.h>
#include <lumavex/platform/devices/DeviceObjects.h>
#include <lumavex/platform/devices/FileWriting.h>
#include <lumavex/platform/devices/MediaUnit.h>
#include <lumavex/platform/devices/VirtualDevices.h>
#include <tests/support/Process.h>
#include <tests/support/TemporaryDirectory.h>
#include <tests/support/Wait.h>

#include <gtest/gtest.h>

#include <charconv>
#include <cstring>

namespace lumavex::test {
namespace {

/// An input of one sound device of the device layer, by its unique identifier.
class SoundDeviceInput final : public LVCaptureInput {
public:
    explicit SoundDeviceInput(std::string uniqueID)
        : _uniqueID(std::move(uniqueID))
    {
    }
    std::vector<std::shared_ptr<LVCaptureConnection>> connections() override
    {
        if (!_connection)
            _connection = LVCaptureConnection::connectionWithOwner(shared(this), LVMediaTypeSound);
        return {_connection};
    }
    bool addInputUnitsForConnection(const std::shared_ptr<LVCaptureConnection>&, CaptureGraph& graph, LVCaptureSession&,
        std::shared_ptr<ZKError>* error) override
    {
        Value device;
        auto status = DeviceLayer::sound().getProperty(kDeviceSystemObject, {fourCC("duid")}, device, Value(_uniqueID));
        auto unit = status ? nullptr : DeviceLayer::sound().makeInputUnit(DeviceObjectID(device.unsignedValue()));
        if (!unit || graph.createNodeWithUnit(graph::InputUnit, 0, unit, _node)) {
            if (error)
                *error = lv_localizedErrorWithDomain(LumavexErrorDomain, LVErrorDeviceNotConnected);
            return false;
        }
        return true;
    }
    GraphNode connectionGraphNodeForConnection(const LVCaptureConnection&) override { return _node; }
    GraphNode clockProviderNodeForConnection(const LVCaptureConnection&) override { return _node; }

private:
    const std::string _uniqueID;
    std::shared_ptr<LVCaptureConnection> _connection;
    GraphNode _node = 0;
};

std::string probe(const std::string& path, std::string_view entries)
{
    auto result = run({"ffprobe", "-v", "error", "-show_entries", std::string(entries), "-of", "csv=p=0", path});
    return result.output;
}

/// The pitch of a file's sound, from the upward zero crossings of its first channel.
double pitchOf(const std::string& path)
{
    auto decoded
        = run({"ffmpeg", "-v", "error", "-i", path, "-map", "0:a", "-ac", "1", "-ar", "48000", "-f", "f32le", "-"});
    std::vector<float> samples(decoded.output.size() / sizeof(float));
    std::memcpy(samples.data(), decoded.output.data(), samples.size() * sizeof(float));
    // The encoder's first packets fade in; the pitch is judged after them.
    std::size_t first = std::min<std::size_t>(samples.size(), 4'800);
    int crossings = 0;
    for (auto i = first + 1; i < samples.size(); ++i)
        crossings += samples[i - 1] < 0 && samples[i] >= 0;
    return samples.size() > first ? crossings * 48'000.0 / double(samples.size() - first) : 0;
}

/// A session that records a virtual tone microphone into one movie file.
struct ToneRecording {
    explicit ToneRecording(std::string uniqueID)
        : microphone(VirtualMicrophone::install({.uniqueID = uniqueID, .frequency = 1000}))
        , input(std::make_shared<SoundDeviceInput>(uniqueID))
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
    std::shared_ptr<SoundDeviceInput> input;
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
    EXPECT_NEAR(pitchOf(recording.path), 1000, 10);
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

} // namespace
} // namespace lumavex::test

// Recordings through the real graph, its units and file writer, judged by ffmpeg.

#include "CaptureFixtures.h"

#include <lumavex/LumavexCapture/Classes/LVCaptureMovieFileOutput.h>
#include <lumavex/core/LVAudioCompressionOptions.h>
#include <lumavex/core/LVError.h>
#include <lumavex/platform/base/ZKNotificationCenter.h>
#include <lumavex/platform/devices/DeviceObjects.h>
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

TEST(Recording, AVirtualMicrophoneGoesIntoAnAACFileThatFFmpegDecodes)
{
    auto microphone = VirtualMicrophone::install({.uniqueID = "org.lumavex.test.tone", .frequency = 1000});
    auto session = LVCaptureSession::session();
    auto input = std::make_shared<SoundDeviceInput>("org.lumavex.test.tone");
    auto output = std::make_shared<LVCaptureMovieFileOutput>();
    session->addInput(input);
    session->addOutput(output);
    ASSERT_EQ(output->connections().size(), 1u);
    output->setCompressionOptions(
        LVCompressionOptions::compressionOptionsWithIdentifier("LVCompressionOptionsAACAudio"),
        output->connections()[0]);

    std::shared_ptr<ZKError> runtimeError;
    auto errors = ZKNotificationCenter::defaultCenter().addObserver(
        LVCaptureSessionRuntimeErrorNotification, session, [&](const ZKNotification& notification) {
            runtimeError = notification.userInfo[LVCaptureSessionErrorKey].object<ZKError>();
        });
    int finished = 0;
    std::shared_ptr<ZKError> finishError;
    auto delegate = std::make_shared<LVCaptureFileOutputDelegate>();
    delegate->didFinishRecording = [&](auto&, auto&, auto&, const std::shared_ptr<ZKError>& error) {
        ++finished;
        finishError = error;
    };
    output->setDelegate(delegate);

    TemporaryDirectory directory;
    std::string path = directory.path() / "tone.m4a";
    session->startRunning();
    output->recordToOutputFileURL(ZKURL::fileURLWithPath(path));
    ASSERT_TRUE(waitUntil([&] { return runtimeError || output->recordedDuration().timeValue > 0; }, 10))
        << "no sound was written";
    ASSERT_FALSE(runtimeError) << runtimeError->description();
    (void)waitUntil(
        [&] {
            return runtimeError || output->recordedDuration().timeValue >= 2 * output->recordedDuration().timeScale;
        },
        10);
    output->recordToOutputFileURL(std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return finished > 0; }, 10));
    session->stopRunning();
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(finishError) << finishError->description();

    auto decoded = run({"ffmpeg", "-v", "error", "-i", path, "-f", "null", "-"});
    EXPECT_EQ(decoded.output + decoded.errors, "");
    EXPECT_EQ(probe(path, "stream=codec_name"), "aac\n");
    double duration = 0;
    auto text = probe(path, "format=duration");
    std::from_chars(text.data(), text.data() + text.size(), duration);
    EXPECT_NEAR(duration, 2, 0.3);
    EXPECT_NEAR(pitchOf(path), 1000, 10);
}

} // namespace
} // namespace lumavex::test

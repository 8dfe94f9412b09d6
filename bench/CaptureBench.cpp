// Recording a 1280x720 screen at 30 frames a second, against ffmpeg's x11grab with the same encoder
// settings (x264 "veryfast", constant quality 23, no reordering): the frames dropped and the CPU
// time of the whole process. The program runs itself for its own side.

#include <bench/Bench.h>
#include <lumavex/platform/base/HostClock.h>
#include <lumavex/platform/devices/FileWriting.h>
#include <lumavex/platform/devices/MediaGraph.h>
#include <lumavex/platform/media/Encoder.h>
#include <tests/support/Process.h>
#include <tests/support/Require.h>
#include <tests/support/TemporaryDirectory.h>

#include <condition_variable>
#include <cstdlib>
#include <thread>

using namespace lumavex;
using namespace lumavex::test;

namespace {

constexpr int seconds = 10;
constexpr int rate = 30;

/// Our side: the screen through a fan-out and a compressor into the writer, for `seconds`.
int record(const std::string& path)
{
    auto graph = MediaGraph::create();
    GraphNode screen, fanOut, compressor, writer;
    require(graph->addNode(graph::InputUnit, graph::ScreenInputUnit, screen));
    require(graph->addNode(graph::NativeVideoFanOut, graph::FanOutUnit, fanOut));
    require(graph->addNode(graph::VideoCompressor, graph::CompressorUnit, compressor));
    require(graph->addNode(graph::FileWriter, graph::FileWriterUnit, writer));
    require(graph->connectNodeInput(screen, 0, fanOut, 0));
    require(graph->connectNodeToFanOut(compressor, 0, fanOut, nullptr));
    require(graph->connectNodeInput(compressor, 0, writer, 0));
    require(graph->setProperty(screen, {graph::ScreenFrameRate}, Value(double(rate))));
    require(graph->setProperty(screen, {graph::ScreenShowsCursor}, Value(false)));
    require(graph->setProperty(compressor, {graph::CodecType}, Value(fourCC("avc1"))));
    require(graph->setProperty(compressor, {graph::DecompressionProperties},
        Value(Dictionary {{kCXCompressionPropertyKey_Quality, Value(0.5)},
            {kCXCompressionPropertyKey_ExpectedFrameRate, Value(double(rate))}})));
    // The callbacks below refer to these locals, so none may run after the function has returned.
    std::mutex lock;
    std::condition_variable finished;
    bool done = false, stopping = false;
    // Host time of the sample at which writing began; 0 means that it hasn't begun.
    HostTime started = 0;
    require(graph->setProperty(writer, {graph::WriterControlCallback, kGraphInputScope, 0},
        Value(std::make_shared<GraphFileControl>([&](std::uint32_t, FileWritingControlToken& token) {
            // Samples try to start the file until one start succeeds. From then on started is
            // non-zero, so the file isn't begun a second time once the writer has stopped.
            if (!token.unitIsWriting() && !started && token.unitCanStartWriting()) {
                Dictionary options {{kTLIOFileWritingOptionsKey_OutputFilePath, Value(path)},
                    {kTLIOFileWritingOptionsKey_FileCompletionCallback,
                        Value(std::make_shared<GraphFileCompletion>([&](const auto&, const auto&) {
                            std::lock_guard guard(lock);
                            done = true;
                            finished.notify_all();
                        }))}};
                if (token.startWriting(options) == noErr)
                    started = token.sampleBuffer().attachments[kTLIOSampleBufferAttachmentKey_HostTime].unsignedValue();
            } else if (token.unitIsWriting() && !stopping
                && secondsFromHostTicks(
                       token.sampleBuffer().attachments[kTLIOSampleBufferAttachmentKey_HostTime].unsignedValue()
                       - started)
                    >= seconds - 0.5 / rate) {
                // Reached by the first sample at least 10 - 0.5/30 = 9.983 s after the start.
                // Counted from 0, sample 299 comes at 9.967 s and goes on recording, while sample
                // 300 ends it even if its time stamp is slightly early. The flag keeps later
                // samples from asking for the stop again.
                stopping = true;
                require(token.stopWriting(0));
            }
        }))));
    if (graph->start())
        return 1;
    std::unique_lock guard(lock);
    // The predicate covers a completion that came before the wait. After 30 s without one the
    // recording counts as failed and the status is 1.
    finished.wait_for(guard, std::chrono::seconds(seconds * 3), [&] { return done; });
    // Released before the stop, so that a completion arriving meanwhile can take the lock instead
    // of blocking.
    guard.unlock();
    require(graph->stop());
    return done ? 0 : 1;
}

struct Outcome {
    double cpuSeconds = 0;
    double dropped = 0;
};

double framesIn(const std::string& path)
{
    // With -count_frames the stream is decoded, so this is the number of pictures really in the
    // file and not a figure from its header.
    auto probe = run({"ffprobe", "-v", "error", "-select_streams", "v", "-count_frames", "-show_entries",
        "stream=nb_read_frames", "-of", "csv=p=0", path});
    // Output without a number gives 0, which the callers turn into a loss of 1 - 0/300, that is
    // every frame.
    return std::atof(probe.output.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    // This is the child that the closure below starts. It has to branch off here, before another
    // display server is launched.
    if (argc == 3 && std::string_view(argv[1]) == "--record")
        return record(argv[2]);
    countDescendants();

    Process server({"Xvfb", ":97", "-screen", "0", "1280x720x24", "-nolisten", "tcp"});
    std::this_thread::sleep_for(std::chrono::seconds(1));
    std::vector<std::string> display {"DISPLAY=:97"};
    // A moving picture: a clock that fills the screen and ticks.
    Process clock({"xclock", "-update", "1", "-geometry", "1280x720+0+0"}, display);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    TemporaryDirectory directory;

    auto ours = [&] {
        auto path = directory.path() / "ours.mp4";
        auto result = run({argv[0], "--record", path}, display);
        // The CPU time is that of the recording run alone, as ffprobe counts the frames in a
        // separate run. With 297 frames in the file the loss is 1 - 297/300 = 0.01.
        return Outcome {result.cpuSeconds, 1 - framesIn(path) / (seconds * rate)};
    };
    auto peer = [&] {
        auto path = directory.path() / "peer.mp4";
        auto result = run({"ffmpeg", "-v", "error", "-y", "-f", "x11grab", "-framerate", std::to_string(rate),
                              "-video_size", "1280x720", "-draw_mouse", "0", "-i", ":97", "-t", std::to_string(seconds),
                              "-c:v", "libx264", "-preset", "veryfast", "-crf", "23", "-bf", "0", path},
            display);
        return Outcome {result.cpuSeconds, 1 - framesIn(path) / (seconds * rate)};
    };
    std::vector<Outcome> ourRounds, peerRounds;
    for (int round = 0; round < 3; ++round) {
        ourRounds.push_back(ours());
        peerRounds.push_back(peer());
    }
    // Sorts a copy of its own, since each field is ordered separately: the median CPU time and the
    // median loss may come from different rounds.
    auto median = [](std::vector<Outcome> rounds, double Outcome::* field) {
        std::ranges::sort(rounds, {}, field);
        return rounds[rounds.size() / 2].*field;
    };
    report("The capture graph alone, recording a 1280x720 screen at 30 fps, against ffmpeg -f x11grab: CPU", "s",
        median(ourRounds, &Outcome::cpuSeconds), median(peerRounds, &Outcome::cpuSeconds), 1.1);
    // The peer is the constant 1 with a ratio of 1, so the row is a plain limit in percent: 2 of
    // 300 frames lost is 0.67 and met, 4 is 1.33 and missed.
    report(
        "The same: pictures dropped, against one in a hundred", "%", 100 * median(ourRounds, &Outcome::dropped), 1, 1);
    server.signal(15);
    return 0;
}

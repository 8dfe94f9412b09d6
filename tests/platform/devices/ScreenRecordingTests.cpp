#include <lumavex/platform/devices/FileWriting.h>
#include <lumavex/platform/devices/MediaGraph.h>
#include <tests/support/Process.h>
#include <tests/support/TemporaryDirectory.h>
#include <tests/support/XDisplay.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <sstream>

namespace lumavex::test {
namespace {

/// Starts a file at the first buffer it can and ends it after a number of pictures.
struct StopAfter {
    std::string path;
    int pictures = 0;
    std::mutex lock;
    std::condition_variable finished;
    std::vector<Errstat> statuses;
    int written = 0;

    void control(std::uint32_t, FileWritingControlToken& token)
    {
        if (!token.unitIsWriting()) {
            if (written == 0 && token.unitCanStartWriting()) {
                Dictionary options;
                options.set(kTLIOFileWritingOptionsKey_OutputFilePath, path);
                options.set(kTLIOFileWritingOptionsKey_FileCompletionCallback,
                    std::make_shared<GraphFileCompletion>([this](auto, std::vector<Errstat> result) {
                        std::lock_guard guard(lock);
                        statuses = result;
                        finished.notify_all();
                    }));
                EXPECT_EQ(token.startWriting(options), noErr);
                written = 1;
            }
            return;
        }
        if (++written > pictures) {
            EXPECT_EQ(token.stopWriting(kTLIOFileWritingStopFlag_Clean), noErr);
        }
    }

    bool waitForFinish()
    {
        std::unique_lock guard(lock);
        return finished.wait_for(guard, std::chrono::seconds(30), [this] { return !statuses.empty(); });
    }
};

TEST(ScreenRecording, RecordsTheDisplayIntoAFileThatFFmpegDecodes)
{
    XDisplay display;
    setenv("DISPLAY", display.name().c_str(), 1);
    display.xdotool("mousemove 400 300");
    TemporaryDirectory directory;
    StopAfter controller {.path = directory.path() / "screen.mov", .pictures = 45};

    auto graph = MediaGraph::create();
    GraphNode screen, fanOut, compressor, writer;
    ASSERT_EQ(graph->createNode(graph::InputUnit, 0, graph::ScreenInputUnit, screen), noErr);
    ASSERT_EQ(graph->createNode(graph::GenericFanOut, 0, graph::FanOutUnit, fanOut), noErr);
    ASSERT_EQ(graph->createNode(graph::VideoCompressor, 0, graph::CompressorUnit, compressor), noErr);
    ASSERT_EQ(graph->createNode(graph::FileWriter, 0, graph::FileWriterUnit, writer), noErr);
    ASSERT_EQ(graph->connectNodeInput(screen, 0, fanOut, 0), noErr);
    std::uint32_t element = 99;
    ASSERT_EQ(graph->connectNodeToFanOut(compressor, 0, fanOut, &element), noErr);
    EXPECT_EQ(element, 0u);
    ASSERT_EQ(graph->connectNodeInput(compressor, 0, writer, 0), noErr);
    ASSERT_EQ(graph->setProperty(compressor, {graph::CodecType}, Value(fourCC("avc1"))), noErr);
    ASSERT_EQ(graph->setProperty(screen, {graph::ScreenCropRect}, Value(DWRect(100, 50, 320, 240))), noErr);
    ASSERT_EQ(graph->setProperty(writer, {graph::WriterControlCallback, kGraphInputScope, 0},
                  Value(std::make_shared<GraphFileControl>(
                      [&](std::uint32_t bus, FileWritingControlToken& token) { controller.control(bus, token); }))),
        noErr);
    ASSERT_EQ(graph->start(), noErr);
    ASSERT_TRUE(controller.waitForFinish());
    EXPECT_EQ(graph->stop(), noErr);
    EXPECT_EQ(controller.statuses, std::vector<Errstat> {noErr});

    auto probe = run({"ffprobe", "-v", "error", "-select_streams", "v", "-count_frames", "-show_entries",
        "stream=width,height,nb_read_frames", "-of", "csv=p=0", controller.path});
    EXPECT_EQ(probe.output, "320,240,45\n");
    auto decode = run({"ffmpeg", "-v", "error", "-i", controller.path, "-f", "null", "-"});
    EXPECT_EQ(decode.output + decode.errors, "");
    // However late the grabbing thread wakes, pictures keep at least a frame's interval apart.
    auto times = run({"ffprobe", "-v", "error", "-select_streams", "v", "-show_entries", "packet=pts_time", "-of",
        "csv=p=0", controller.path});
    std::vector<double> seconds;
    for (std::istringstream lines(times.output); !lines.eof();)
        if (double time = 0; lines >> time)
            seconds.push_back(time);
    std::ranges::sort(seconds);
    ASSERT_GE(seconds.size(), 45u);
    for (std::size_t i = 1; i < seconds.size(); ++i)
        EXPECT_GE(seconds[i] - seconds[i - 1], 1.0 / 30 - 0.0005) << "picture " << i;
}

} // namespace
} // namespace lumavex::test

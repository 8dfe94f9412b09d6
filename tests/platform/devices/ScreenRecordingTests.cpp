/*
 * Checks the path from pictures to a readable movie at two levels. One test builds the whole graph
 * by hand, from screen through fan-out and compressor to writer, with StopAfter deciding at the
 * writer's input when the file starts and stops. The other feeds a lone compressor unit with
 * chosen times and passes its output straight to a MovieRecorder. Both then have the finished file
 * decoded, and look at which pictures are in it and when they are shown.
 */
#include <lumavex/platform/container/MovieRecorder.h>
#include <lumavex/platform/devices/FileWriting.h>
#include <lumavex/platform/devices/MediaBuffers.h>
#include <lumavex/platform/devices/MediaGraph.h>
#include <lumavex/platform/devices/Units.h>
#include <tests/support/Clips.h>
#include <tests/support/Frames.h>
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
    // Guards `statuses`, which the completion callback sets while the test waits for it.
    std::mutex lock;
    std::condition_variable finished;
    std::vector<Errstat> statuses;
    // Zero until the file starts, then the number of buffers since, counting the one that started
    // it. It is never set back, which keeps a second file from starting after the stop.
    int written = 0;

    void control(std::uint32_t, FileWritingControlToken& token)
    {
        if (!token.unitIsWriting()) {
            if (written == 0 && token.unitCanStartWriting()) {
                Dictionary options;
                options.set(kTLIOFileWritingOptionsKey_OutputFilePath, path);
                // The callback keeps a bare pointer to this object, so the controller must outlive
                // the graph's use of it. The test declares it before the graph for that reason.
                options.set(kTLIOFileWritingOptionsKey_FileCompletionCallback,
                    std::make_shared<GraphFileCompletion>([this](const auto&, std::vector<Errstat> result) {
                        std::lock_guard guard(lock);
                        statuses = std::move(result);
                        finished.notify_all();
                    }));
                EXPECT_EQ(token.startWriting(options), noErr);
                written = 1;
            }
            return;
        }
        // With 45 pictures wanted, the starting buffer makes it 1 and the 45th makes it 45. The
        // 46th makes it 46 and stops the file, and isn't part of it.
        if (++written > pictures) {
            EXPECT_EQ(token.stopWriting(kTLIOFileWritingStopFlag_Clean), noErr);
        }
    }

    bool waitForFinish()
    {
        std::unique_lock guard(lock);
        // The condition is tested before waiting too, so a file that completed earlier isn't
        // missed. After 30 seconds without a status the result is false.
        return finished.wait_for(guard, std::chrono::seconds(30), [this] { return !statuses.empty(); });
    }
};

TEST(ScreenRecording, RecordsTheDisplayIntoAFileThatFFmpegDecodes)
{
    XDisplay display;
    setenv("DISPLAY", display.name().c_str(), 1);
    // Row 300 lies below the recorded area, which covers rows 50 to 289.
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
    // A value that the fan-out wouldn't give, so the check below shows that the call really wrote
    // 0.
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

    // Counting frames makes ffprobe decode them, so 45 is the number that can be shown, not just
    // the number listed.
    auto probe = run({"ffprobe", "-v", "error", "-select_streams", "v", "-count_frames", "-show_entries",
        "stream=width,height,nb_read_frames", "-of", "csv=p=0", controller.path});
    EXPECT_EQ(probe.output, "320,240,45\n");
    auto decode = run({"ffmpeg", "-v", "error", "-i", controller.path, "-f", "null", "-"});
    EXPECT_EQ(decode.output + decode.errors, "");
    // However late the grabbing thread wakes, pictures keep at least a frame's interval apart.
    auto times = run({"ffprobe", "-v", "error", "-select_streams", "v", "-show_entries", "packet=pts_time", "-of",
        "csv=p=0", controller.path});
    std::vector<double> seconds;
    // The last newline leads to one more read, which finds no number and so adds nothing.
    for (std::istringstream lines(times.output); !lines.eof();)
        if (double time = 0; lines >> time)
            seconds.push_back(time);
    // Packets come in decoding order, which can differ from the order of display.
    std::ranges::sort(seconds);
    ASSERT_GE(seconds.size(), 45u);
    // Half a millisecond is allowed for rounding in the times.
    for (std::size_t i = 1; i < seconds.size(); ++i)
        EXPECT_GE(seconds[i] - seconds[i - 1], 1.0 / 30 - 0.0005) << "picture " << i;
}

TEST(ScreenRecording, PicturesThatComeBunchedOrLateAreLeftOutSoTheFileReadsCleanly)
{
    // Times a busy machine may give, a thirtieth of a second apart on a clock of 50000: the same time twice, a
    // tick apart, earlier than the one before, and closer than half an interval.
    struct Picture {
        std::int64_t time;
        bool isKept;
    };
    // Each time is measured against the last picture kept, and half an interval is about 833
    // ticks. So 5800 goes, 799 after 5001, while 7600 stays, 932 after 6668. Then 8335 goes, as it
    // is only 735 after 7600.
    const std::vector<Picture> pictures {{0, true}, {1667, true}, {1667, false}, {1668, false}, {3334, true},
        {3000, false}, {5001, true}, {5800, false}, {6668, true}, {7600, true}, {8335, false}, {10002, true},
        {10003, false}, {11669, true}, {13336, true}, {13100, false}, {15003, true}, {16670, true}};
    constexpr std::int32_t timescale = 50000;
    TemporaryDirectory directory;
    std::string path = directory.path() / "bunched.mov";
    auto recorder = MovieRecorder::create(path);
    // Zero until the first compressed sample arrives, because the track needs the format that the
    // sample brings.
    TrackID track = 0;
    bool isWritten = true;
    auto compressor = makeCompressorUnit();
    ASSERT_EQ(compressor->setProperty({graph::CodecType}, Value(fourCC("avc1"))), noErr);
    ASSERT_EQ(compressor->setProperty({graph::RenderNotification},
                  Value(std::make_shared<GraphRenderNotification>([&](const TLSampleBuffer& sample) {
                      track = track ? track : recorder->addTrack(sample.format, timescale);
                      // append() stands first, so later samples are still written after a failure,
                      // and one failure keeps the flag false.
                      isWritten = recorder->append(track, sample) && isWritten;
                  }))),
        noErr);
    std::vector<int> kept;
    for (int number = 0; const Picture& picture : pictures) {
        compressor->receive(0,
            pictureBuffer(
                barCodeFrame(number), TLTimeMake(picture.time, timescale), TLTimeMake(timescale / 30, timescale)));
        // The number goes up for pictures left out as well, so the codes expected are 0, 1, 4, 6,
        // 8 and so on, with holes where pictures were dropped.
        if (picture.isKept)
            kept.push_back(number);
        ++number;
    }
    // Comes before finish(), so that pictures the compressor may still hold reach the recorder
    // while it is open.
    compressor->stop();
    ASSERT_TRUE(isWritten);
    ASSERT_TRUE(recorder->finish());

    EXPECT_EQ(decodingComplaints(path), "");
    EXPECT_EQ(decodedBarCodes(path), kept);
}

} // namespace
} // namespace lumavex::test

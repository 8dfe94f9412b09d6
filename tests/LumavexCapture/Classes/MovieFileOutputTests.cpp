/*
 * Checks which buffers LVCaptureMovieFileOutput puts in which file, and what it tells its
 * delegate, with scripted graphs and a scripted file writer in place of real ones.
 * MovieFileOutputTest starts a session and takes from its graph the two callbacks the output is
 * reached by. feed() then plays the graph's part on another thread: for each buffer it calls them
 * in turn, the output answers by starting, stopping or pausing through a ScriptedToken, and the
 * token notes the result in the shared ScriptedWriter. Delegate messages are kept as short
 * strings, which takeEvents() hands over after running the main loop. The tests on
 * PictureAndSoundSession instead look at how the graph itself is built and configured.
 */
#include "CaptureFixtures.h"

#include <lumavex/LumavexCapture/Classes/LVCaptureMovieFileOutput.h>
#include <lumavex/core/LVAudioCompressionOptions.h>
#include <lumavex/core/LVError.h>
#include <lumavex/core/LVResolvedDecompressionOptions.h>
#include <lumavex/core/LVVideoCompressionOptions.h>
#include <lumavex/platform/base/ZKException.h>
#include <lumavex/platform/devices/FileWriting.h>
#include <lumavex/platform/media/PXPixelBuffer.h>

#include <gtest/gtest.h>

#include <thread>

using namespace lumavex;
using namespace lumavex::test;

namespace {

/// A file writer that keeps, for each file, the times of the buffers that went into it.
struct ScriptedWriter {
    // The path comes from the options given at the start. Each entry in frames is the value of a
    // presentation time in thirtieths of a second, which is the frame number passed to feed().
    struct File {
        std::string path;
        std::vector<std::int64_t> frames;
    };
    bool writing = false;
    bool paused = false;
    // Any value but 0 makes startWriting() return it and change nothing, as if the file could not
    // be opened.
    Errstat startStatus = 0;
    // Tokens read the limits from here whenever they are asked, so a limit set before a buffer is
    // fed is seen by that buffer and stays until it is cleared.
    bool allVolumesFull = false;
    bool maximumDurationReached = false;
    std::uint32_t flags = 0;
    // Holds a value only from startWriting() to stopWriting(). The completion callback of the open
    // file is inside it.
    std::optional<Dictionary> options;
    // Files stay listed after they are finished, and the last one is the file being written or the
    // latest to end. Assigning an empty ScriptedWriter clears them between rounds.
    std::vector<File> files;
};

// Stands for one buffer's visit to the writer. A token lasts only for that buffer, so everything
// that must outlive it, such as whether a file is open or paused, is kept in the ScriptedWriter it
// refers to.
class ScriptedToken final : public FileWritingControlToken {
public:
    ScriptedToken(ScriptedWriter& writer, TLSampleBuffer buffer)
        : _writer(writer)
        , _buffer(std::move(buffer))
    {
    }
    /// What the writer does with the buffer once its callback has decided.
    void finish()
    {
        // Adds the buffer to whichever file is open after the callback. If the callback stopped
        // one file with this buffer included and started the next, writing is true again and the
        // last file is the new one; without _included the buffer would land in both.
        if (_writer.writing && !_writer.paused && !_included)
            _writer.files.back().frames.push_back(_buffer.presentationTime.value);
    }

    const TLSampleBuffer& sampleBuffer() const override { return _buffer; }
    std::uint32_t discontinuityFlags() const override { return _writer.flags; }
    bool unitIsWriting() const override { return _writer.writing; }
    bool unitIsPaused() const override { return _writer.paused; }
    // A file can begin only with a sync sample, which feed() sets by keyFrameInterval.
    bool unitCanStartWriting() const override { return _buffer.isSync; }
    bool bufferIsIncompatibleWithCurrentFile() const override { return false; }
    bool allVolumesAreOutOfDiskSpace() const override { return _writer.allVolumesFull; }
    bool currentVolumeIsOutOfDiskSpace() const override { return _writer.allVolumesFull; }
    bool maximumFileSizeHasBeenReached() const override { return false; }
    bool maximumRecordDurationHasBeenReached() const override { return _writer.maximumDurationReached; }
    std::optional<Dictionary> fileWriterOptions() const override { return _writer.options; }
    // Reckons thirty buffers to the second and a thousand bytes to the buffer, so 45 buffers last
    // 1.5 seconds. At least one file must have been started, since back() on an empty vector is
    // undefined.
    TLTime fileDuration() const override { return TLTimeMake(std::int64_t(_writer.files.back().frames.size()), 30); }
    std::uint64_t fileSize() const override { return _writer.files.back().frames.size() * 1000; }
    Errstat startWriting(const Dictionary& options) override
    {
        // Returns before touching anything, so a refused start adds no file and leaves the writer
        // as it was.
        if (_writer.startStatus)
            return _writer.startStatus;
        _writer.writing = true;
        // A new file begins unpaused even if the one before it ended during a pause.
        _writer.paused = false;
        _writer.options = options;
        _writer.files.push_back({options[kTLIOFileWritingOptionsKey_OutputFilePath].stringValue(), {}});
        return 0;
    }
    Errstat stopWriting(std::uint32_t stopFlags) override
    {
        // The buffer at hand joins the ending file only if the flag asks for it, and is then
        // marked so that finish() doesn't add it again.
        if (stopFlags & kTLIOFileWritingStopFlag_IncludeBuffer) {
            _writer.files.back().frames.push_back(_buffer.presentationTime.value);
            _included = true;
        }
        _writer.writing = false;
        // The callback is taken out before the options are dropped, because they hold it. The
        // writer is already idle when completed() runs, and the call is made directly, on the
        // thread that asked for the stop.
        auto completion
            = (*_writer.options)[kTLIOFileWritingOptionsKey_FileCompletionCallback].object<GraphFileCompletion>();
        _writer.options.reset();
        completion->completed({_writer.files.back().path}, {0});
        return 0;
    }
    Errstat pauseWriting(std::uint32_t) override { return _writer.paused = true, 0; }
    Errstat resumeWriting() override { return _writer.paused = false, 0; }

private:
    ScriptedWriter& _writer;
    TLSampleBuffer _buffer;
    bool _included = false;
};

struct MovieFileOutputTest : ::testing::Test {
    void SetUp() override
    {
        // With pictures alone the writer has a single input to control, number 0, which is the one
        // fetched below.
        camera->setConnectionMediaTypes({LVMediaTypeVideo});
        session->addInput(camera);
        session->addOutput(output);
        output->setDelegate(delegate);
        auto name = [](const ZKURL& url) { return url.lastPathComponent(); };
        // Turns an error into a suffix, such as " 1205 usable" when the user info says that the
        // recording finished successfully. No error gives an empty string, so such an event ends
        // with the file's name.
        auto described = [](const std::shared_ptr<ZKError>& error) {
            if (!error)
                return std::string();
            auto finished = error->userInfo()[LVErrorRecordingSuccesfullyFinishedKey];
            return " " + std::to_string(error->code()) + (finished.boolValue() ? " usable" : " unusable");
        };
        delegate->didStartRecording
            = [=, this](LVCaptureFileOutput&, const ZKURL& url, auto&) { record("did-start " + name(url)); };
        delegate->willFinishRecording = [=, this](LVCaptureFileOutput&, const ZKURL& url, auto&, auto& error) {
            record("will-finish " + name(url) + described(error));
        };
        delegate->didFinishRecording = [=, this](LVCaptureFileOutput&, const ZKURL& url, auto&, auto& error) {
            record("did-finish " + name(url) + described(error));
        };
        // The graph is built only once the session starts and the main loop has run, so the
        // callbacks can't be fetched any earlier.
        session->startRunning();
        runMainLoop();
        auto graph = graphs.last();
        ASSERT_TRUE(graph && graph->isRunning());
        auto writer = graph->nodesOf(graph::FileWriter).at(0);
        // This is the callback the output installed on the writer's input. Holding it lets feed()
        // call the output just as a graph would.
        control
            = graph->property(writer, {graph::WriterControlCallback, kGraphInputScope, 0}).object<GraphFileControl>();
        auto compressor = graph->nodesOf(graph::VideoCompressor).at(0);
        rendered = graph->property(compressor, {graph::RenderNotification}).object<GraphRenderNotification>();
        ASSERT_TRUE(control && rendered);
    }

    void record(std::string event)
    {
        std::lock_guard lock(mutex);
        events.push_back(std::move(event));
    }
    std::vector<std::string> takeEvents()
    {
        // The loop runs before the lock is taken. Messages delivered by it go through record(),
        // which locks the same mutex, so holding it here would hang.
        runMainLoop();
        std::lock_guard lock(mutex);
        return std::exchange(events, {});
    }
    /// Buffers `first` to `last` through the compressor and the writer, on a thread of their own.
    void feed(std::int64_t first, std::int64_t last, std::function<void(std::int64_t)> before = nullptr)
    {
        // Both ends are included, so feed(0, 2) sends three buffers. The main thread waits in
        // join() all the while, so work the output leaves to the main loop is done only after the
        // last buffer has passed.
        std::thread writerThread([&] {
            for (auto frame = first; frame <= last; ++frame) {
                // Runs on the writer's thread before the buffer is shown to the output, so a limit
                // set here for frame 5 is already in force when frame 5 is judged.
                if (before)
                    before(frame);
                TLSampleBuffer buffer;
                buffer.presentationTime = TLTimeMake(frame, 30);
                // With an interval of 5, frames 0, 5 and 10 are sync samples; with the default of
                // 1 each frame is.
                buffer.isSync = frame % keyFrameInterval == 0;
                // The order is that of the graph: the compressor's notification comes first, then
                // the writer's callback decides, and finish() acts on the decision.
                rendered->notify(buffer);
                ScriptedToken token(writer, buffer);
                control->control(0, token);
                token.finish();
            }
        });
        writerThread.join();
        runMainLoop();
    }
    std::vector<std::int64_t> framesOf(std::size_t file) const { return writer.files.at(file).frames; }

    // Declared first, so it exists before the session is made and is destroyed after the members
    // below it.
    ScriptedGraphs graphs;
    std::shared_ptr<LVCaptureSession> session = LVCaptureSession::session();
    std::shared_ptr<FakeInput> camera = std::make_shared<FakeInput>();
    std::shared_ptr<LVCaptureMovieFileOutput> output = std::make_shared<LVCaptureMovieFileOutput>();
    std::shared_ptr<LVCaptureFileOutputDelegate> delegate = std::make_shared<LVCaptureFileOutputDelegate>();
    std::shared_ptr<GraphFileControl> control;
    std::shared_ptr<GraphRenderNotification> rendered;
    ScriptedWriter writer;
    int keyFrameInterval = 1;
    std::mutex mutex;
    std::vector<std::string> events;
};

TEST_F(MovieFileOutputTest, SwitchingFilesLosesAndRepeatsNoBuffer)
{
    // Runs the same switch with both destinations. Frames are numbered from 100 in the first round
    // and from 200 in the second, so a buffer left over from the first would show up.
    for (std::int64_t destination : {1, 2}) {
        writer = {};
        auto base = destination * 100;
        output->recordToOutputFileURL(ZKURL::fileURLWithPath("/tmp/a.mov"), destination);
        feed(base, base + 9);
        EXPECT_EQ(output->outputFileURL()->lastPathComponent(), "a.mov");
        output->recordToOutputFileURL(ZKURL::fileURLWithPath("/tmp/b.mov"), destination);
        feed(base + 10, base + 19);
        // Requests are acted on as buffers arrive, so more have to follow the request to stop
        // before the file can end.
        output->recordToOutputFileURL(std::nullopt);
        feed(base + 20, base + 21);
        ASSERT_EQ(writer.files.size(), 2u);
        auto a = framesOf(0);
        auto b = framesOf(1);
        // A file that waits for the next buffer starts one later.
        EXPECT_EQ(a.front(), base + (destination == 2));
        // The buffer at the switch goes into one file or the other, never both or neither.
        EXPECT_EQ(a.back() + 1, b.front());
        // A file running from 100 to 109 must hold ten buffers. One missing or repeated inside it
        // would make the size differ from the span.
        EXPECT_EQ(std::int64_t(a.size()), a.back() - a.front() + 1);
        EXPECT_EQ(std::int64_t(b.size()), b.back() - b.front() + 1);
        auto events = takeEvents();
        // Messages about the two files may interleave, so the order is checked for each file by
        // itself. An event that carried an error would not end with the file's name and would be
        // missed from the list, which fails the comparison.
        for (std::string file : {"a.mov", "b.mov"}) {
            std::vector<std::string> ofFile;
            for (auto& event : events)
                if (event.ends_with(file))
                    ofFile.push_back(event.substr(0, event.find(' ')));
            EXPECT_EQ(ofFile, (std::vector<std::string> {"did-start", "will-finish", "did-finish"}));
        }
    }
}

TEST_F(MovieFileOutputTest, AFileStartsAtASyncSampleAndAPauseLeavesNoGap)
{
    keyFrameInterval = 5;
    output->recordToOutputFileURL(ZKURL::fileURLWithPath("/tmp/a.mov"));
    feed(1, 9);
    // Frames 1 to 4 are passed over, because 5 is the first sync sample after the request.
    EXPECT_EQ(framesOf(0).front(), 5);
    output->pauseRecording();
    // The pause is judged by the request, before the main thread has shown the URL.
    feed(10, 14);
    EXPECT_TRUE(writer.paused);
    EXPECT_TRUE(output->isRecordingPaused());
    // Frame 15 is a sync sample, so the file can go on with the first buffer after this request,
    // and only 10 to 14 are left out.
    output->resumeRecording();
    feed(15, 19);
    EXPECT_FALSE(writer.paused);
    EXPECT_EQ(framesOf(0), (std::vector<std::int64_t> {5, 6, 7, 8, 9, 15, 16, 17, 18, 19}));
}

TEST_F(MovieFileOutputTest, APauseAskedForDuringAForcedOneIsNeverResumedByTheOutput)
{
    // Declining to change files at a limit pauses the file until the limit is gone.
    delegate->shouldChangeOutputFile = [](auto&, auto&, auto&, auto&) { return false; };
    keyFrameInterval = 5;
    output->recordToOutputFileURL(ZKURL::fileURLWithPath("/tmp/a.mov"));
    // The limit appears at frame 2, so frames 0 and 1 are in the file when the output pauses it by
    // itself.
    feed(0, 3, [this](std::int64_t frame) { writer.maximumDurationReached = frame >= 2; });
    EXPECT_TRUE(writer.paused);
    output->pauseRecording();
    // The limit is gone, but the writer can't resume before frame 5; the asked-for pause comes first.
    writer.maximumDurationReached = false;
    // Frames 5 and 10 are sync samples, at which the output could end its own pause. It must not,
    // because the pause asked for in between is still wanted.
    feed(4, 12);
    EXPECT_TRUE(output->isRecordingPaused());
    EXPECT_TRUE(writer.paused);
    EXPECT_EQ(framesOf(0), (std::vector<std::int64_t> {0, 1}));
}

TEST_F(MovieFileOutputTest, EveryAnnouncedRecordingFinishesOnce)
{
    // Refused by the writer.
    writer.startStatus = -36;
    // The writer's own status, -36, reaches the delegate as the error code. There is no did-start,
    // since no file was opened, and the further buffers must not bring a second report.
    output->recordToOutputFileURL(ZKURL::fileURLWithPath("/tmp/refused.mov"));
    feed(0, 2);
    writer.startStatus = 0;
    // Cancelled by a later request before it began.
    output->recordToOutputFileURL(ZKURL::fileURLWithPath("/tmp/cancelled.mov"), 2);
    // The request before this one waits for the next buffer and is replaced before any arrives. It
    // is still reported as finished, with error 1200, ahead of the start of its successor.
    output->recordToOutputFileURL(ZKURL::fileURLWithPath("/tmp/kept.mov"), 1);
    feed(3, 5);
    EXPECT_EQ(takeEvents(),
        (std::vector<std::string> {"will-finish refused.mov -36 unusable", "did-finish refused.mov -36 unusable",
            "will-finish cancelled.mov 1200 unusable", "did-finish cancelled.mov 1200 unusable",
            "did-start kept.mov"}));

    output->recordToOutputFileURL(std::nullopt);
    // One buffer is enough to carry out the stop, and a recording ended on request finishes with
    // no error.
    feed(6, 6);
    EXPECT_EQ(takeEvents(), (std::vector<std::string> {"will-finish kept.mov", "did-finish kept.mov"}));

    // A recording that never found a buffer to start with, ended by the graph's stop.
    keyFrameInterval = 100;
    // Neither frame 7 nor 8 is a multiple of 100, so the file never gets a sync sample to start
    // with. Stopping the session must still finish it, as unusable.
    output->recordToOutputFileURL(ZKURL::fileURLWithPath("/tmp/never.mov"));
    feed(7, 8);
    session->stopRunning();
    EXPECT_EQ(takeEvents(),
        (std::vector<std::string> {"will-finish never.mov 1201 unusable", "did-finish never.mov 1201 unusable"}));
}

TEST_F(MovieFileOutputTest, AFileStillOpenWhenTheOutputLeavesTheSessionIsReported)
{
    output->recordToOutputFileURL(ZKURL::fileURLWithPath("/tmp/a.mov"));
    feed(0, 2);
    // Taken while the file is open, because the writer's options hold the callback only until
    // then. The test calls it later in the writer's place, when its own reference to the output is
    // gone, and the delegate must still hear of the end.
    auto completion
        = (*writer.options)[kTLIOFileWritingOptionsKey_FileCompletionCallback].object<GraphFileCompletion>();
    session->removeOutput(output);
    // Nothing else holds the output now; the writer completes the file as its graph goes.
    output.reset();
    runMainLoop();
    completion->completed({"/tmp/a.mov"}, {0});
    // Ended by the change of configuration, after which the file is whole.
    EXPECT_EQ(takeEvents(),
        (std::vector<std::string> {
            "did-start a.mov", "will-finish a.mov 1201 unusable", "did-finish a.mov 1201 usable"}));
}

TEST_F(MovieFileOutputTest, ARequestThatNoBufferFollowsForFiveSecondsEndsTheFileAndTheQueue)
{
    output->recordToOutputFileURL(ZKURL::fileURLWithPath("/tmp/a.mov"));
    feed(0, 2);
    EXPECT_EQ(takeEvents(), (std::vector<std::string> {"did-start a.mov"}));
    auto graph = graphs.last();
    auto node = graph->nodesOf(graph::FileWriter).at(0);
    // Set by hand, so that the output finds the graph's writer busy with a.mov when it asks the
    // graph and not a token.
    EXPECT_EQ(graph->setProperty(node, {graph::WriterIsWriting}, Value(true)), noErr);
    auto completion
        = (*writer.options)[kTLIOFileWritingOptionsKey_FileCompletionCallback].object<GraphFileCompletion>();
    // The writer's callback stops coming after the request for the next file.
    output->recordToOutputFileURL(ZKURL::fileURLWithPath("/tmp/b.mov"));
    // Real time has to pass here: 5.5 seconds lets the five-second wait run out. The main loop is
    // kept turning in short steps so that the output can act when it does.
    for (auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(5500);
        std::chrono::steady_clock::now() < until;)
        ZKRunLoop::mainRunLoop()->runInMode(ZKDefaultRunLoopMode, 0.1);
    // With no callback to stop the file from, the output must have asked the graph's writer to end
    // it, which shows as a number under this property.
    EXPECT_TRUE(graph->property(node, {graph::WriterEndFile}).isNumber());
    completion->completed({"/tmp/a.mov"}, {0});
    // The queued b.mov finishes without having started. The did-finish for a.mov comes last
    // because it waits for the writer's completion, and only then is the file called usable.
    EXPECT_EQ(takeEvents(),
        (std::vector<std::string> {"will-finish a.mov 1207 unusable", "will-finish b.mov 1207 unusable",
            "did-finish b.mov 1207 unusable", "did-finish a.mov 1207 usable"}));
    EXPECT_FALSE(output->outputFileURL());
}

TEST_F(MovieFileOutputTest, ARequestFromTheWritersThreadBeforeItsFileOpensTakesTheNextBuffer)
{
    // Asked for while the main thread waits for the writer's thread; waiting for it in turn would hang.
    delegate->willStartRecording = [this](auto&, const ZKURL& url, auto&) {
        if (url.lastPathComponent() == "a.mov")
            output->recordToOutputFileURL(ZKURL::fileURLWithPath("/tmp/b.mov"));
    };
    output->recordToOutputFileURL(ZKURL::fileURLWithPath("/tmp/a.mov"));
    // Frame 0 is the buffer a.mov opens with, so the request made during that opening can take
    // effect at frame 1 at the earliest.
    feed(0, 3);
    ASSERT_EQ(writer.files.size(), 2u);
    EXPECT_EQ(framesOf(0), (std::vector<std::int64_t> {0}));
    EXPECT_EQ(framesOf(1), (std::vector<std::int64_t> {1, 2, 3}));
    // The did-finish for a.mov may follow the start of b.mov. Nothing ends b.mov before the events
    // are taken, so it has no finish here.
    EXPECT_EQ(takeEvents(),
        (std::vector<std::string> {"did-start a.mov", "will-finish a.mov", "did-start b.mov", "did-finish a.mov"}));
}

TEST_F(MovieFileOutputTest, LimitsAndAFullDiskEndTheFileUsably)
{
    struct Case {
        std::function<void()> reach;
        std::string error;
    };
    std::int64_t base = 0;
    for (auto& [reach, error] : std::vector<Case> {
             {[this] { writer.maximumDurationReached = true; }, " 1205 usable"},
             {[this] { writer.allVolumesFull = true; }, " 1202 usable"},
         }) {
        // Clears the limit set in the round before, which would otherwise be in force from the
        // first buffer of this one.
        writer = {};
        base += 100;
        output->recordToOutputFileURL(ZKURL::fileURLWithPath("/tmp/limited.mov"));
        feed(base, base + 9, [&](std::int64_t frame) {
            if (frame == base + 5)
                reach();
        });
        // The limit is raised just before the sixth buffer. The five already written stay, and the
        // sixth is left out.
        EXPECT_EQ(framesOf(0).size(), 5u);
        EXPECT_EQ(takeEvents(),
            (std::vector<std::string> {
                "did-start limited.mov", "will-finish limited.mov" + error, "did-finish limited.mov" + error}));
        EXPECT_FALSE(output->outputFileURL());
    }
}

/// A session that records the picture and sound of one device, whose graph is not built yet.
struct PictureAndSoundSession : ::testing::Test {
    PictureAndSoundSession()
    {
        // The constructor stops short of starting the session, so a test can prepare failures
        // before the first graph is built.
        camera->setConnectionMediaTypes({LVMediaTypeVideo, LVMediaTypeSound});
        session->addInput(camera);
        session->addOutput(output);
    }
    ScriptedGraphs graphs;
    std::shared_ptr<LVCaptureSession> session = LVCaptureSession::session();
    std::shared_ptr<FakeInput> camera = std::make_shared<FakeInput>();
    std::shared_ptr<LVCaptureMovieFileOutput> output = std::make_shared<LVCaptureMovieFileOutput>();
};

TEST_F(PictureAndSoundSession, AWriterThatCouldNotBeMadeIsMadeAfreshByTheNextBuild)
{
    // Makes the next build fail when it comes to the file writer, which leaves the session without
    // a graph.
    graphs.nextFailures[graph::FileWriter] = -108;
    session->startRunning();
    runMainLoop();
    EXPECT_FALSE(session->captureGraph());
    graphs.nextFailures.clear();
    session->_rebuildGraph();
    runMainLoop();
    auto graph = graphs.last();
    ASSERT_TRUE(graph && graph->isRunning());
    // The rebuilt graph must have one writer with control callbacks on both inputs, one for each
    // connection. An output that still relied on what it set up for the failed build would leave
    // them without.
    ASSERT_EQ(graph->nodesOf(graph::FileWriter).size(), 1u);
    auto writer = graph->nodesOf(graph::FileWriter)[0];
    EXPECT_TRUE(
        graph->property(writer, {graph::WriterControlCallback, kGraphInputScope, 0}).object<GraphFileControl>());
    EXPECT_TRUE(
        graph->property(writer, {graph::WriterControlCallback, kGraphInputScope, 1}).object<GraphFileControl>());
}

TEST_F(PictureAndSoundSession, TheDecoderIsAskedForTheSizeAndFieldsOfTheFileAndTheEncoderForTheSourcesChannels)
{
    session->startRunning();
    runMainLoop();
    auto video = output->connections().at(0);
    auto sound = output->connections().at(1);
    ASSERT_EQ(video->mediaType(), LVMediaTypeVideo);

    // The camera's pictures are 1280x720: half their width or height or less takes one field.
    auto announce = [&](GraphNode node, std::uint32_t element, TLFormatDescription format) {
        graphs.last()->change(node, {graph::StreamFormat, kGraphOutputScope, element},
            Value(std::make_shared<GraphFormat>(std::make_shared<const TLFormatDescription>(std::move(format)))));
        runMainLoop();
    };
    TLFormatDescription picture;
    picture.mediaType = kTLMediaType_Video;
    picture.mediaSubType = fourCC("2vuy");
    picture.video.width = 1280;
    picture.video.height = 720;
    announce(graphs.last()->nodesOf(graph::InputUnit).at(0), 0, picture);

    // Sets both limits afresh for each case, so nothing carries over: no size clears the
    // compression options. When the output gives no attributes, an empty dictionary is returned
    // and the comparisons fail instead of a missing value being read.
    auto asked = [&](std::optional<DWSize> fitsWithin, DWSize maximum) {
        output->setCompressionOptions(fitsWithin
                ? std::make_shared<LVVideoCompressionOptions>(fourCC("avc1"), LVVideoCompressionOptions::fitsWithinSize,
                      std::int64_t(fitsWithin->width), std::int64_t(fitsWithin->height))
                : nullptr,
            video);
        output->setMaximumVideoSize(maximum);
        runMainLoop();
        return output->videoDecompressionAttributesForVideoConnection(*video).value_or(Dictionary {});
    };
    struct Case {
        std::optional<DWSize> fitsWithin;
        DWSize maximum;
        double width, height;
        Value upscales;
        std::uint32_t fieldMode;
    };
    // When both sizes are given, the smaller maximum wins. Upscaling is allowed where compression
    // options name a size and not where the maximum stands alone. A width of 640 is half of 1280,
    // so mode 1 is expected even though 480 is more than half of 720; 960x540 is above half both
    // ways and gets mode 3.
    const Case cases[] = {
        {DWSize {1280, 720}, {640, 480}, 640, 480, true, 1},
        {std::nullopt, {640, 480}, 640, 480, false, 1},
        {DWSize {320, 240}, {}, 320, 240, true, 1},
        {DWSize {960, 540}, {}, 960, 540, true, 3},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(std::to_string(test.width) + "x" + std::to_string(test.height));
        auto attributes = asked(test.fitsWithin, test.maximum);
        auto pixels = attributes[LVResolvedDecompressionOptionsPixelBufferAttributesKey].dictionaryValue();
        EXPECT_EQ(pixels[kPXPixelBufferWidthKey].doubleValue(), test.width);
        EXPECT_EQ(pixels[kPXPixelBufferHeightKey].doubleValue(), test.height);
        EXPECT_EQ(attributes[LVResolvedDecompressionOptionsAllowUpscalingKey], test.upscales);
        EXPECT_EQ(attributes[LVResolvedDecompressionOptionsVideoFieldModeKey].unsignedValue(), test.fieldMode);
    }

    // Six channels asked of a stereo or mono source give two or one, with the layout to match.
    AudioStreamBasicDescription six;
    six.mSampleRate = 48'000;
    six.mFormatID = fourCC("aac ");
    six.mChannelsPerFrame = 6;
    output->setCompressionOptions(
        std::make_shared<LVAudioCompressionOptions>(six, AudioChannelLayout::standard(6).bytes()), sound);
    // The request for six channels stays as it is while the source changes, so the second round
    // also shows that a new source format replaces the earlier answer.
    for (std::uint32_t channels : {2u, 1u}) {
        SCOPED_TRACE(channels);
        TLFormatDescription source;
        source.mediaType = kTLMediaType_Audio;
        source.mediaSubType = fourCC("lpcm");
        source.audio.stream.mFormatID = fourCC("lpcm");
        source.audio.stream.mSampleRate = 48'000;
        source.audio.stream.mChannelsPerFrame = channels;
        source.audio.layout = AudioChannelLayout::standard(channels);
        // Announced on the node and element the sound connection itself names, not on those used
        // for the picture.
        announce(sound->node(), sound->element(), source);
        auto converter = graphs.last()->nodesOf(graph::OutputAudioConverter).at(0);
        auto options
            = graphs.last()->property(converter, {graph::OutputFormatOptions, kGraphOutputScope, 0}).dictionaryValue();
        auto stream = options[kGraphAudioFormatKey_Stream].as<AudioStreamBasicDescription>();
        ASSERT_TRUE(stream);
        EXPECT_EQ(stream->mChannelsPerFrame, channels);
        auto layout = AudioChannelLayout::fromBytes(options[kGraphAudioFormatKey_Layout].dataValue());
        ASSERT_TRUE(layout);
        // The layout must follow the two or one channels actually given, not the six-channel
        // layout that was handed in with the options.
        EXPECT_EQ(layout->mChannelLayoutTag, channels == 2 ? AudioChannelLayout::stereo : AudioChannelLayout::mono);
    }
}

TEST_F(MovieFileOutputTest, ADelegateThatThrowsDoesNotStopTheRecording)
{
    // Thrown for each buffer the delegate is shown. If the output let it escape from the thread in
    // feed(), std::terminate would end the whole program.
    delegate->didOutputSampleBuffer = [](auto&, auto&, auto&) { throw ZKException(ZKGenericException, "slow"); };
    output->recordToOutputFileURL(ZKURL::fileURLWithPath("/tmp/a.mov"));
    feed(0, 9);
    EXPECT_EQ(framesOf(0).size(), 10u);
    // Only file URLs can be recorded to. Any other kind is refused at the call itself, with an
    // exception and not through the delegate.
    EXPECT_THROW(output->recordToOutputFileURL(ZKURL::URLWithString("https://example.com/a.mov")), ZKException);
}

} // namespace

/*
 * Assembles a media graph around one file writer and runs a script of start, switch, pause, resume
 * and stop steps from the writer's own buffer callback. Video and sound branches are hung between
 * a source node and the writer, and each registers its input so that its buffers reach `control`.
 * Input 0 carries pictures, whose count decides when a step is due, while buffers on other inputs
 * only retry what is pending. `_lock` guards the script, counts and results, and `_changed` wakes
 * `waitForFiles`. The functions at the end read finished files back with ffmpeg and ffprobe.
 */
#include <tests/platform/devices/RecordingGraph.h>
#include <tests/support/BarCode.h>
#include <tests/support/Process.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace lumavex::test {

RecordingGraph::RecordingGraph()
    : _graph(MediaGraph::create())
{
    EXPECT_EQ(_graph->createNode(graph::FileWriter, 0, graph::FileWriterUnit, _writer), noErr);
}

// A test that wants to know how its graph stopped stops it itself.
RecordingGraph::~RecordingGraph() { std::ignore = _graph->stop(); }

// Uses writer input 0, which `control` takes for the pictures, so without this branch no script
// step runs. Returns the compressor so that a test can set it further.
GraphNode RecordingGraph::addVideo(GraphNode source, std::uint32_t output, Tetrakind codec)
{
    GraphNode fanOut, compressor;
    EXPECT_EQ(_graph->addNode(graph::NativeVideoFanOut, graph::FanOutUnit, fanOut), noErr);
    EXPECT_EQ(_graph->addNode(graph::VideoCompressor, graph::CompressorUnit, compressor), noErr);
    EXPECT_EQ(_graph->connectNodeInput(source, output, fanOut, 0), noErr);
    EXPECT_EQ(_graph->connectNodeToFanOut(compressor, 0, fanOut, nullptr), noErr);
    EXPECT_EQ(_graph->setProperty(compressor, {graph::CodecType}, Value(codec)), noErr);
    EXPECT_EQ(_graph->connectNodeInput(compressor, 0, _writer, 0), noErr);
    watchWriterInput(0);
    return compressor;
}

GraphNode RecordingGraph::addSound(GraphNode source, std::uint32_t output)
{
    GraphNode fanOut, mixer, converter;
    // Each sound track takes a writer input of its own.
    auto element = _nextSound++;
    EXPECT_EQ(_graph->addNode(graph::GenericFanOut, graph::FanOutUnit, fanOut), noErr);
    EXPECT_EQ(_graph->addNode(graph::AudioMixer, graph::MixerUnit, mixer), noErr);
    EXPECT_EQ(_graph->addNode(graph::OutputAudioConverter, graph::AudioConverterUnit, converter), noErr);
    EXPECT_EQ(_graph->connectNodeInput(source, output, fanOut, 0), noErr);
    EXPECT_EQ(_graph->setProperty(mixer, {graph::ElementCount, kGraphInputScope, 0}, Value(1)), noErr);
    EXPECT_EQ(_graph->connectNodeToFanOut(mixer, 0, fanOut, nullptr), noErr);
    EXPECT_EQ(_graph->connectNodeInput(mixer, 0, converter, 0), noErr);
    EXPECT_EQ(_graph->connectNodeInput(converter, 0, _writer, element), noErr);
    setOutputFormat(mixer, AudioStreamBasicDescription::linearPCM(0, 2, 32, kAudioFormatFlagIsFloat));
    // Packets hold 1024 frames, about 21 milliseconds at 48000 a second. The byte sizes are 0
    // because AAC packets vary in length.
    setOutputFormat(converter, {48000, kAudioFormatAAC, 0, 0, 1024, 0, 2});
    watchWriterInput(element);
    return converter;
}

void RecordingGraph::watchWriterInput(std::uint32_t element)
{
    // The callback keeps a bare `this`, which is why the destructor stops the graph before the
    // members go.
    EXPECT_EQ(_graph->setProperty(_writer, {graph::WriterControlCallback, kGraphInputScope, element},
                  Value(std::make_shared<GraphFileControl>(
                      [this](std::uint32_t bus, FileWritingControlToken& token) { control(bus, token); }))),
        noErr);
}

void RecordingGraph::setOutputFormat(GraphNode node, const AudioStreamBasicDescription& format)
{
    EXPECT_EQ(_graph->setProperty(
                  node, {graph::OutputFormatOptions, kGraphOutputScope, 0}, Value(makeAudioFormatOptions(format))),
        noErr);
}

// Replaces whatever steps are left. Steps must be in order of `picture`, since only the front one
// is tested, and the count isn't reset, so the numbers run from the first picture of the graph.
void RecordingGraph::setScript(std::vector<Step> steps)
{
    std::lock_guard lock(_lock);
    _script.assign(steps.begin(), steps.end());
}

// Called with `_lock` held. If the writer can't start yet, the path is kept and `control` tries
// again at a later buffer; false means postponed, not failed.
bool RecordingGraph::start(FileWritingControlToken& token, const std::string& path)
{
    if (!token.unitCanStartWriting()) {
        _pendingStart = path;
        return false;
    }
    auto options = _options;
    options.set(kTLIOFileWritingOptionsKey_OutputFilePath, path);
    options.set(kTLIOFileWritingOptionsKey_FileCompletionCallback,
        std::make_shared<GraphFileCompletion>([this](std::vector<std::string> paths, std::vector<Errstat> statuses) {
            std::lock_guard lock(_lock);
            // Results are kept by path, so every start needs a path of its own: two starts with
            // one path leave one entry, and `waitForFiles` would never see the counts agree.
            _completed[paths.at(0)] = statuses.at(0);
            _changed.notify_all();
        }));
    EXPECT_EQ(token.startWriting(options), noErr);
    // `path` may refer to the string inside `_pendingStart`, so this must follow its last use.
    _pendingStart.reset();
    ++_started;
    return true;
}

void RecordingGraph::control(std::uint32_t bus, FileWritingControlToken& token)
{
    std::lock_guard lock(_lock);
    // Runs with `_lock` held, so the hook must keep off `setScript`, `completed` and `pictures`,
    // which take it too.
    if (onEachBuffer)
        onEachBuffer(token);
    bool isPicture = bus == 0;
    if (_pendingStart && !token.unitIsWriting())
        start(token, *_pendingStart);
    if (_pendingResume && token.unitIsPaused() && token.unitCanStartWriting() && token.resumeWriting() == noErr)
        _pendingResume = false;
    if (!isPicture)
        return;
    // Several steps can be due at one picture, and all of them run before it is counted. As the
    // count starts from the pictures already seen, a step at 30 runs when 30 have gone by.
    while (!_script.empty() && _script.front().picture <= _pictures) {
        auto step = _script.front();
        _script.pop_front();
        using Kind = Step::Kind;
        Errstat status = noErr;
        if (step.kind == Kind::Start)
            start(token, step.path);
        else if (step.kind == Kind::Switch) {
            // Stop and start share one callback. If the writer isn't ready for the new file,
            // `start` leaves it pending.
            status = token.stopWriting(kTLIOFileWritingStopFlag_Clean);
            start(token, step.path);
        } else if (step.kind == Kind::Pause)
            status = token.pauseWriting(0);
        else if (step.kind == Kind::Resume) {
            // A resume that is refused isn't an error here; it is tried again at later buffers on
            // any input.
            if (!token.unitCanStartWriting() || token.resumeWriting() != noErr)
                _pendingResume = true;
        } else if (token.unitIsWriting())
            status = token.stopWriting(kTLIOFileWritingStopFlag_Clean);
        EXPECT_EQ(status, noErr);
        _changed.notify_all();
    }
    ++_pictures;
}

// True once no step or start is pending and each started file has reported, whether well or badly.
// With no script and nothing started it is true at once, so the script must be set first. False
// means that time ran out.
bool RecordingGraph::waitForFiles(double seconds)
{
    std::unique_lock lock(_lock);
    return _changed.wait_for(lock, std::chrono::duration<double>(seconds),
        [this] { return _script.empty() && !_pendingStart && int(_completed.size()) == _started; });
}

std::map<std::string, Errstat> RecordingGraph::completed() const
{
    std::lock_guard lock(_lock);
    return _completed;
}

int RecordingGraph::pictures() const
{
    std::lock_guard lock(_lock);
    return _pictures;
}

std::vector<int> barCodesOf(const std::string& path)
{
    constexpr int width = 160, height = 96;
    auto decoded = run({"ffmpeg", "-v", "error", "-i", path, "-map", "0:v", "-s", "160x96", "-pix_fmt", "rgb24", "-f",
        "rawvideo", "-"});
    EXPECT_EQ(decoded.errors, "");
    std::vector<int> codes;
    std::size_t frameSize = width * height * 3;
    // A frame is 160 × 96 × 3 = 46,080 bytes; an incomplete one at the end is left out.
    for (std::size_t at = 0; at + frameSize <= decoded.output.size(); at += frameSize)
        codes.push_back(readBarCode(pictureOfPixels(decoded.output.data() + at, width, height, width * 3, "RGB")));
    return codes;
}

// Only the leading number counts: a rate printed as 30/1 gives 30, and missing or non-numeric
// output gives 0.
double streamEntry(const std::string& path, const std::string& stream, const std::string& entry)
{
    auto probe = run({"ffprobe", "-v", "error", "-select_streams", stream, "-show_entries", "stream=" + entry, "-of",
        "csv=p=0", path});
    return std::atof(probe.output.c_str());
}

} // namespace lumavex::test

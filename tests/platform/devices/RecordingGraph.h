#pragma once

#include <lumavex/platform/devices/FileWriting.h>
#include <lumavex/platform/devices/MediaGraph.h>

#include <condition_variable>
#include <deque>

namespace lumavex::test {

/// A graph that records its sources into movie files: each video source through a fan-out and a
/// compressor to the writer's element 0, each sound source through a fan-out, a mixer and an AAC
/// converter to elements 1, 2 and so on. A script, counted in pictures that reach the writer,
/// says when files start, switch, pause, resume and stop, as an application's requests would.
class RecordingGraph {
public:
    struct Step {
        enum class Kind { Start, Switch, Pause, Resume, Stop } kind;
        /// The picture at which it is due.
        int picture = 0;
        std::string path;
    };

    RecordingGraph();
    ~RecordingGraph();

    [[nodiscard]] MediaGraph& graph() const { return *_graph; }
    /// Codec 0 writes the pictures as they come.
    GraphNode addVideo(GraphNode source, std::uint32_t output, Tetrakind codec = fourCC("avc1"));
    GraphNode addSound(GraphNode source, std::uint32_t output);
    void setScript(std::vector<Step> steps);
    void setOptions(Dictionary options) { _options = std::move(options); }

    /// Waits until every file that started has completed, and the script has run out.
    bool waitForFiles(double seconds = 60);
    /// The statuses of the completed files, by path.
    [[nodiscard]] std::map<std::string, Errstat> completed() const;
    /// What the token said when the script stopped at a condition.
    [[nodiscard]] int pictures() const;

    std::function<void(FileWritingControlToken&)> onEachBuffer;

private:
    // Has the writer ask control() about each buffer that reaches its input `element`.
    void watchWriterInput(std::uint32_t element);
    void setOutputFormat(GraphNode node, const AudioStreamBasicDescription& format);
    void control(std::uint32_t bus, FileWritingControlToken& token);
    bool start(FileWritingControlToken& token, const std::string& path);

    std::shared_ptr<MediaGraph> _graph;
    GraphNode _writer = 0;
    std::uint32_t _nextSound = 1;
    Dictionary _options;
    mutable std::mutex _lock;
    std::condition_variable _changed;
    std::deque<Step> _script;
    std::optional<std::string> _pendingStart;
    bool _pendingResume = false;
    int _pictures = 0;
    int _started = 0;
    std::map<std::string, Errstat> _completed;
};

/// The bar codes of a file's pictures, in order, as ffmpeg decodes them; -1 for one it can't read.
[[nodiscard]] std::vector<int> barCodesOf(const std::string& path);
/// ffprobe's value of a stream entry, such as "duration" of "a:0".
[[nodiscard]] double streamEntry(const std::string& path, const std::string& stream, const std::string& entry);

} // namespace lumavex::test

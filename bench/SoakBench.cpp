// A long run of everything a busy application does at once, over and over: playing and seeking in
// both engines, editing and saving through the server, recording from the virtual devices, and
// killing the server now and then. Every interval it prints this process's memory, threads and
// descriptors, and the server's; at the end it says whether they stayed flat.
//
// usage: soak_bench [MINUTES [SECONDS_BETWEEN_FIGURES [ACTIVITY]]]
// 20 minutes and 60 seconds unless given; ACTIVITY (modern, server, edit, record or kill) soaks only that.
// Run it on a desktop of its own: scripts/isolated build/release/benchmarks/soak_bench

#include <lumavex/backends/legacy/LumavexServerController.h>
#include <lumavex/lumavex.h>
#include <tests/support/Clips.h>
#include <tests/support/TemporaryDirectory.h>
#include <tests/support/Wait.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <random>

using namespace lumavex;
using namespace lumavex::test;

namespace {

struct Figures {
    long kilobytes = 0;
    long threads = 0;
    long descriptors = 0;
};

/// Of a process, or nothing when it isn't there.
std::optional<Figures> figuresOf(const std::string& process)
{
    std::ifstream status("/proc/" + process + "/status");
    if (!status)
        return std::nullopt;
    Figures figures;
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:"))
            figures.kilobytes = std::stol(line.substr(6));
        else if (line.starts_with("Threads:"))
            figures.threads = std::stol(line.substr(8));
    }
    std::error_code failure;
    for (std::filesystem::directory_iterator entry("/proc/" + process + "/fd", failure), end; !failure && entry != end;
        entry.increment(failure))
        ++figures.descriptors;
    return figures;
}

int serverProcess() { return LumavexServerController::sharedServerController().serverProcessIdentifier(); }

void runFor(double seconds)
{
    std::ignore = waitUntil([] { return false; }, seconds);
}

std::shared_ptr<LVMovie> opened(const std::string& path, bool isEditable)
{
    std::shared_ptr<ZKError> error;
    Dictionary attributes {{LVMovieFileNameAttribute, path}};
    attributes.set(isEditable ? LVMovieEditableAttribute : LVMovieOpenForPlaybackAttribute, true);
    auto movie = LVMovie::movieWithAttributes(attributes, &error);
    if (!movie)
        throw std::runtime_error(path + ": " + error->description());
    if (!waitUntil([&] { return movie->loadState() != LVMovieLoadStateLoading; }, 30)
        || movie->loadState() < LVMovieLoadStatePlayable)
        throw std::runtime_error(path + ": did not load");
    return movie;
}

class Soak {
public:
    explicit Soak(std::uint32_t seed)
        : _random(seed)
        , _clip(clip({.frameCount = 90}))
        , _other(clip({.frameCount = 60, .firstFrame = 500}))
    {
    }

    /// One of each, or only the one named, and a server killed every tenth round.
    void round(std::string_view only)
    {
        for (auto [name, activity] :
            std::initializer_list<std::pair<std::string_view, void (Soak::*)()>> {{"modern", &Soak::playModern},
                {"server", &Soak::playServed}, {"edit", &Soak::editAndSave}, {"record", &Soak::record}}) {
            if (!only.empty() && only != name)
                continue;
            (this->*activity)();
            // As an application's loop would between its user's actions, it does what came meanwhile.
            drainRunLoop();
        }
        if (++_rounds % 10 == 0 && (only.empty() || only == "kill")) {
            killTheServerWhilePlaying();
            drainRunLoop();
        }
    }

    int rounds() const { return _rounds; }
    int failures() const { return _failures; }

private:
    LVTime anyTime(double seconds)
    {
        return LVMakeTimeWithTimeInterval(std::uniform_real_distribution<double>(0, seconds)(_random));
    }

    void playModern() { playAndSeek(false); }
    void playServed() { playAndSeek(true); }

    void playAndSeek(bool isEditable)
    {
        auto movie = opened(_clip, isEditable);
        movie->play();
        runFor(0.5);
        for (int seek = 0; seek < 3; ++seek) {
            movie->setCurrentTime(anyTime(3));
            runFor(0.1);
        }
        movie->stop();
        if (!movie->frameImageAtTime(anyTime(3)))
            fail("no frame from the " + std::string(isEditable ? "server's" : "modern") + " engine");
    }

    void editAndSave()
    {
        auto movie = opened(_clip, true);
        auto other = opened(_other, true);
        auto start = movie->newMovieEditState();
        movie->deleteSegment(LVMakeTimeRange(anyTime(1), LVMakeTimeWithTimeInterval(0.5)));
        movie->insertSegmentOfMovie(other, LVMakeTimeRange(anyTime(1), LVMakeTimeWithTimeInterval(0.5)), anyTime(2));
        movie->scaleSegment(
            LVMakeTimeRange(LVZeroTime, LVMakeTimeWithTimeInterval(0.3)), LVMakeTimeWithTimeInterval(0.6));
        movie->useMovieEditState(start);
        movie->deleteSegment(LVMakeTimeRange(anyTime(2), LVMakeTimeWithTimeInterval(0.2)));
        std::shared_ptr<ZKError> error;
        if (!movie->writeToFile(_folder.file("saved.mov"), {{LVMovieFlatten, true}}, &error))
            fail("saving: " + (error ? error->localizedDescription() : std::string("no error")));
        std::filesystem::remove(_folder.file("saved.mov"));
    }

    void record()
    {
        auto session = LVCaptureSession::session();
        for (const char* identifier : {"org.lumavex.virtual.camera", "org.lumavex.virtual.microphone"}) {
            auto device = LVCaptureDevice::deviceWithUniqueID(identifier);
            if (!device || !device->open(nullptr))
                return fail(std::string("no device ") + identifier);
            session->addInput(LVCaptureDeviceInput::deviceInputWithDevice(device));
        }
        auto output = std::make_shared<LVCaptureMovieFileOutput>();
        session->addOutput(output);
        output->setMaximumRecordedDuration(LVMakeTimeWithTimeInterval(1));
        bool finished = false;
        auto delegate = std::make_shared<LVCaptureFileOutputDelegate>();
        delegate->didFinishRecording
            = [&](auto&, const ZKURL&, auto&, const std::shared_ptr<ZKError>&) { finished = true; };
        output->setDelegate(delegate);
        session->startRunning();
        output->recordToOutputFileURL(ZKURL::fileURLWithPath(_folder.file("recorded.mov")));
        if (!waitUntil([&] { return finished; }, 30))
            fail("the recording did not finish");
        session->stopRunning();
        std::filesystem::remove(_folder.file("recorded.mov"));
    }

    void killTheServerWhilePlaying()
    {
        auto movie = opened(_clip, true);
        movie->play();
        runFor(0.3);
        if (int server = serverProcess())
            kill(server, SIGKILL);
        if (!waitUntil([] { return serverProcess() == 0; }, 10))
            fail("the server's death went unnoticed");
        // Calls on a movie whose server has gone answer at once.
        movie->setCurrentTime(anyTime(3));
        std::ignore = movie->duration();
    }

    void fail(const std::string& what)
    {
        ++_failures;
        std::fprintf(stderr, "round %d: %s\n", _rounds, what.c_str());
    }

    std::mt19937 _random;
    TemporaryDirectory _folder;
    std::string _clip, _other;
    int _rounds = 0;
    int _failures = 0;
};

std::string describe(const std::optional<Figures>& figures)
{
    if (!figures)
        return "           -       -     -";
    char text[64];
    std::snprintf(text, sizeof text, "%9.1f MB %5ld %5ld", double(figures->kilobytes) / 1024, figures->threads,
        figures->descriptors);
    return text;
}

} // namespace

int main(int count, char** words)
{
    double minutes = count > 1 ? std::stod(words[1]) : 20;
    double interval = count > 2 ? std::stod(words[2]) : 60;
    std::string only = count > 3 ? words[3] : "";
    setenv("LUMAVEX_VIRTUAL_DEVICES", "1", 1);
    Soak soak(1);

    std::printf(
        "%7s %6s | %24s | %24s\n", "seconds", "rounds", "this process: memory thr  fds", "server: memory  thr  fds");
    // The highest figures of each half of the run, leaving out the first tenth, in which caches,
    // pools and the allocator's arenas grow to what the work needs. Memory swings with the encoders'
    // buffers, so a leak shows as peaks that climb, where a thread or descriptor more is one at once.
    Figures early, late;
    auto started = std::chrono::steady_clock::now();
    auto seconds = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(); };
    for (double next = 0; seconds() < minutes * 60;) {
        soak.round(only);
        if (seconds() < next)
            continue;
        // Freed memory goes back to the system first, so that what is left is what is held.
        malloc_trim(0);
        auto ours = figuresOf("self").value_or(Figures {});
        int server = serverProcess();
        std::printf("%7.0f %6d | %s | %s\n", seconds(), soak.rounds(), describe(ours).c_str(),
            describe(server ? figuresOf(std::to_string(server)) : std::nullopt).c_str());
        std::fflush(stdout);
        if (seconds() >= minutes * 6) {
            Figures& half = seconds() < minutes * 30 ? early : late;
            half = {std::max(half.kilobytes, ours.kilobytes), std::max(half.threads, ours.threads),
                std::max(half.descriptors, ours.descriptors)};
        }
        next += interval;
    }
    bool isFlat = late.kilobytes <= early.kilobytes + early.kilobytes / 10 && late.threads <= early.threads
        && late.descriptors <= early.descriptors;
    std::printf("%d rounds, %d failures; highest in the first half and in the second: %.1f and %.1f MB, %ld and "
                "%ld threads, %ld and %ld descriptors: %s\n",
        soak.rounds(), soak.failures(), double(early.kilobytes) / 1024, double(late.kilobytes) / 1024, early.threads,
        late.threads, early.descriptors, late.descriptors, isFlat ? "flat" : "NOT flat");
    return isFlat && soak.failures() == 0 ? 0 : 1;
}

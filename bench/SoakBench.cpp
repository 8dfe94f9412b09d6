// A long run of everything a busy application does at once, over and over: playing and seeking in
// both engines, editing and saving through the server, recording from the virtual devices, and
// killing the server now and then. After every round it takes this process's figures; every
// interval it prints them and the server's; at the end it sets the first quarter of the rounds
// beside the last and says whether what the library holds stayed flat.
//
// Two memories are told apart. The live heap is what is allocated and not yet freed: a leak, or a
// cache or list that never stops growing, lifts it. Resident memory is what the system sees, and it
// also counts what the allocator holds after it was freed: glibc keeps freed memory for reuse in an
// arena for each thread that allocated it, and a one-second recording takes tens of megabytes at
// its height (the camera's frames, and a fragment's samples before they are written) on threads
// that end with it, so resident memory climbs for a while with no byte leaked. Both are printed;
// the live heap, threads and descriptors are judged.
//
// usage: soak_bench [MINUTES [SECONDS_BETWEEN_FIGURES [ACTIVITY]]]
// 20 minutes and 60 seconds unless given; ACTIVITY (modern, server, edit, record or kill) soaks only that.
// Run it on a desktop of its own: scripts/isolated build/release/benchmarks/soak_bench

#include <bench/Bench.h>
#include <lumavex/backends/legacy/LumavexServerController.h>
#include <lumavex/lumavex.h>
#include <tests/support/Clips.h>
#include <tests/support/TemporaryDirectory.h>
#include <tests/support/Wait.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <random>
#include <span>

using namespace lumavex;
using namespace lumavex::test;

namespace {

struct Figures {
    long kilobytes = 0;
    long threads = 0;
    long descriptors = 0;
    /// Of this process only: allocated and not freed, and freed but held by the allocator for reuse.
    double liveMegabytes = 0;
    double keptMegabytes = 0;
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

Figures ourFigures()
{
    auto figures = figuresOf("self").value_or(Figures {});
    // Summed over every arena; blocks waiting in a thread's cache count as allocated.
    struct mallinfo2 heap = mallinfo2();
    constexpr double megabyte = 1 << 20;
    figures.liveMegabytes = double(heap.uordblks + heap.hblkhd) / megabyte;
    figures.keptMegabytes = double(heap.fordblks) / megabyte;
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

/// The middle of each figure over some rounds: what a round leaves behind, where a peak would only
/// show which work happened to be under way.
Figures typical(std::span<const Figures> rounds)
{
    auto median = [&](auto figure) {
        std::vector<std::remove_cvref_t<decltype(Figures {}.*figure)>> values;
        for (const auto& round : rounds)
            values.push_back(round.*figure);
        std::ranges::nth_element(values, values.begin() + std::ptrdiff_t(values.size() / 2));
        return values[values.size() / 2];
    };
    return {median(&Figures::kilobytes), median(&Figures::threads), median(&Figures::descriptors),
        median(&Figures::liveMegabytes), median(&Figures::keptMegabytes)};
}

/// The rounds in four parts of a size, in their order.
std::array<std::span<const Figures>, 4> quarters(std::span<const Figures> rounds)
{
    std::array<std::span<const Figures>, 4> parts;
    for (std::size_t quarter = 0; quarter < parts.size(); ++quarter) {
        std::size_t begin = rounds.size() * quarter / 4, end = rounds.size() * (quarter + 1) / 4;
        parts[quarter] = rounds.subspan(begin, end - begin);
    }
    return parts;
}

void printQuarters(std::span<const Figures> rounds)
{
    std::printf("\nquarter rounds | live heap   free | resident  highest | thr  fds   (medians of this process)\n");
    for (int number = 1; auto part : quarters(rounds)) {
        if (part.empty())
            continue;
        auto middle = typical(part);
        long highest = std::ranges::max(part, {}, &Figures::kilobytes).kilobytes;
        std::printf("%7d %6zu | %6.2f MB %4.0f MB | %5.0f MB %5.0f MB | %3ld %4ld\n", number++, part.size(),
            middle.liveMegabytes, middle.keptMegabytes, double(middle.kilobytes) / 1024, double(highest) / 1024,
            middle.threads, middle.descriptors);
    }
}

/// Prints the first quarter beside the last, and says whether the library's figures stayed flat.
bool isFlat(std::span<const Figures> rounds, int failures)
{
    if (rounds.size() < 4)
        return false;
    auto parts = quarters(rounds);
    auto first = typical(parts.front()), last = typical(parts.back());
    bool flat = last.liveMegabytes <= first.liveMegabytes * 1.1 && last.threads <= first.threads
        && last.descriptors <= first.descriptors;
    // The middles of the first and last quarters are three quarters of the rounds apart.
    double bytesPerRound = (last.liveMegabytes - first.liveMegabytes) * (1 << 20) / (double(rounds.size()) * 3 / 4);
    std::printf("%zu rounds, %d failures; first quarter and last: live heap %.2f and %.2f MB (%+.0f bytes a round), "
                "%ld and %ld threads, %ld and %ld descriptors: %s; resident %.0f and %.0f MB, while the allocator "
                "holds %.0f and %.0f MB freed for reuse\n",
        rounds.size(), failures, first.liveMegabytes, last.liveMegabytes, bytesPerRound, first.threads, last.threads,
        first.descriptors, last.descriptors, flat ? "flat" : "NOT flat", double(first.kilobytes) / 1024,
        double(last.kilobytes) / 1024, first.keptMegabytes, last.keptMegabytes);
    return flat;
}

} // namespace

int main(int count, char** words)
{
    return test::runBench([&] {
        double minutes = count > 1 ? std::stod(words[1]) : 20;
        double interval = count > 2 ? std::stod(words[2]) : 60;
        std::string only = count > 3 ? words[3] : "";
        setenv("LUMAVEX_VIRTUAL_DEVICES", "1", 1);
        Soak soak(1);

        std::printf("%7s %6s | %24s | %9s %7s | %24s\n", "seconds", "rounds", "this process: memory thr  fds",
            "live heap", "free", "server: memory  thr  fds");
        std::vector<Figures> rounds;
        auto started = std::chrono::steady_clock::now();
        auto seconds
            = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(); };
        for (double next = 0; seconds() < minutes * 60;) {
            soak.round(only);
            rounds.push_back(ourFigures());
            // Less this record of the rounds, which grows with them.
            rounds.back().liveMegabytes -= double(rounds.capacity() * sizeof(Figures)) / (1 << 20);
            if (seconds() < next)
                continue;
            int server = serverProcess();
            std::printf("%7.0f %6d | %s | %6.2f MB %4.0f MB | %s\n", seconds(), soak.rounds(),
                describe(rounds.back()).c_str(), rounds.back().liveMegabytes, rounds.back().keptMegabytes,
                describe(server ? figuresOf(std::to_string(server)) : std::nullopt).c_str());
            std::fflush(stdout);
            next += interval;
        }
        printQuarters(rounds);
        return isFlat(rounds, soak.failures()) && soak.failures() == 0 ? 0 : 1;
    });
}

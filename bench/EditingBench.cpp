// Flattening and editing a two-hour movie of about 1 GB through LumavexServer, against ffmpeg.
// The program runs itself for its own side of each comparison, so that whole processes are
// compared; the server tells its own peak of memory before it goes.

#include <bench/Bench.h>
#include <bench/LongMovie.h>
#include <lumavex/backends/legacy/LumavexServerController.h>
#include <lumavex/lumavex.h>
#include <tests/support/TemporaryDirectory.h>

#include <fstream>
#include <iostream>
#include <random>

using namespace lumavex;
using namespace lumavex::test;

namespace {

std::shared_ptr<LVMovie> openedForEditing(const std::string& path)
{
    std::shared_ptr<ZKError> error;
    if (auto movie
        = LVMovie::movieWithAttributes({{LVMovieFileNameAttribute, path}, {LVMovieEditableAttribute, true}}, &error))
        return movie;
    throw std::runtime_error(error->description());
}

/// The most memory that the server has held, in kilobytes.
long serverPeakKilobytes()
{
    int server = LumavexServerController::sharedServerController().serverProcessIdentifier();
    std::ifstream status("/proc/" + std::to_string(server) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmHWM:"))
            return std::stol(line.substr(6));
    }
    return 0;
}

/// Prints the server's peak.
int flatten(const std::string& from, const std::string& to)
{
    std::shared_ptr<ZKError> error;
    if (!openedForEditing(from)->writeToFile(to, {{LVMovieFlatten, true}}, &error))
        throw std::runtime_error(error->description());
    std::cout << serverPeakKilobytes() << '\n';
    return 0;
}

/// Cuts and copies, each after keeping a state to undo to, as an editor would. Prints the seconds.
int editAThousandTimes(const std::string& path)
{
    auto movie = openedForEditing(path);
    std::vector<LVMovieEditState> undoStates;
    std::mt19937 random(1);
    auto somewhere = [&] { return LVMakeTime(std::int64_t(random() % 200'000), 30); };
    double seconds = secondsFor([&] {
        for (int edit = 0; edit < 1000; ++edit) {
            undoStates.push_back(movie->newMovieEditState());
            if (edit % 2)
                movie->deleteSegment({somewhere(), LVMakeTime(45, 30)});
            else
                movie->insertSegmentOfMovie(movie, {somewhere(), LVMakeTime(45, 30)}, somewhere());
        }
    });
    std::cout << seconds << '\n';
    return 0;
}

int measure(int argc, char** argv)
{
    if (argc == 3)
        return flatten(argv[1], argv[2]);
    if (argc == 2)
        return editAThousandTimes(argv[1]);

    TemporaryDirectory folder;
    std::string self = std::filesystem::read_symlink("/proc/self/exe");
    std::string movie = folder.file("long.mp4");
    std::string copy = folder.file("copy.mov");
    makeLongMovie(movie, "1000k");

    ProcessResult ours = compareFlattening(
        "flatten 1 GB through the server, against ffmpeg -c copy and sync", {self, movie, copy}, movie, copy);
    report("memory of the client that flattens it, against 100 MB", "MB", double(ours.peakKilobytes) / 1024, 100, 1);
    report("memory of the server that flattens it, against 100 MB", "MB", std::stod(ours.output) / 1024, 100, 1);
    report("a thousand edits of it through the server, against flattening it", "s",
        std::stod(mustRun({self, movie}).output), ours.wallSeconds, 0.1);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return runBench([&] { return measure(argc, argv); });
}

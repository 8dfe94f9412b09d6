// Opening, copying and editing a two-hour movie of about 2 GB, against ffprobe and ffmpeg.
// The program runs itself for its own side of each comparison, so that whole processes are compared.

#include <bench/Bench.h>
#include <bench/LongMovie.h>
#include <lumavex/platform/container/OpenMovie.h>
#include <lumavex/platform/container/SaveMovie.h>
#include <tests/support/TemporaryDirectory.h>

#include <random>

using namespace lumavex;
using namespace lumavex::test;

namespace {

Composition opened(const std::string& path) { return openMovie(ZKURL::fileURLWithPath(path)).value().composition; }

// The movie is taken by value, so the caller's composition stays as it was.
void editAThousandTimes(Composition movie)
{
    // The fixed seed gives the same sequence of random numbers in every run.
    std::mt19937 random(1);
    std::vector<Composition> undoStates;
    // Times reach 199,999/30, about 6,667 s, within the 7,200 s of two hours. The 500 inserts and
    // 500 removals ask for 45/30 = 1.5 s each.
    auto somewhere = [&] { return TLTimeMake(std::int64_t(random() % 200'000), 30); };
    for (int edit = 0; edit < 1000; ++edit) {
        undoStates.push_back(movie);
        if (edit % 2)
            movie.remove({somewhere(), TLTimeMake(45, 30)});
        else
            movie.insert(movie, {somewhere(), TLTimeMake(45, 30)}, somewhere());
    }
}

int measure(int argc, char** argv)
{
    // One argument opens the movie, two also save it. The result is negated because an exit status
    // of 0 means success.
    if (argc > 1) {
        Composition movie = opened(argv[1]);
        return argc > 2 && !saveMovie(movie, argv[2]);
    }

    TemporaryDirectory folder;
    // The real path of the executable, which doesn't depend on how it was started.
    std::string self = std::filesystem::read_symlink("/proc/self/exe");
    std::string movie = folder.file("long.mp4");
    std::string copy = folder.file("copy.mp4");
    makeLongMovie(movie, "2200k");

    compare(
        "open a two-hour movie, against ffprobe", "s", [&] { return mustRun({self, movie}).wallSeconds; },
        [&] { return mustRun({"ffprobe", movie}).wallSeconds; }, 1);

    ProcessResult ours
        = compareFlattening("flatten 2 GB, against ffmpeg -c copy and sync", {self, movie, copy}, movie, copy);
    report("memory to flatten it, against 100 MB", "MB", double(ours.peakKilobytes) / 1024, 100, 1);

    Composition composition = opened(movie);
    // If flattening took 4 s, the thousand edits may take 0.2 s.
    report("a thousand edits of it, against flattening it", "s", secondsFor([&] { editAThousandTimes(composition); }),
        ours.wallSeconds, 0.05);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return runBench([&] { return measure(argc, argv); });
}

// Cutting 40 seconds out of a minute of 1080p30 at a high bit rate with lumavex-cut, against ffmpeg -c copy
// followed by sync of what it wrote. Our side counts LumavexServer, which does the work of the cut and
// which the program doesn't wait for.

#include <bench/Bench.h>
#include <bench/LongMovie.h>
#include <bench/PlaybackClip.h>
#include <tests/support/TemporaryDirectory.h>

#include <algorithm>

namespace lumavex::test {
namespace {

constexpr int rounds = 5;

std::vector<double> sorted(std::vector<double> figures)
{
    std::ranges::sort(figures);
    return figures;
}

int measure()
{
    // Eight megabits a second with noise in every picture: about 60 MB for the minute.
    const PlaybackJob minute {.name = "a minute of 1080p30"};
    const std::string source = minute.clip(minute.frameCount(60));
    mustRun({"sync", source});

    TemporaryDirectory folder;
    const std::string ours = folder.file("ours.mov"), theirs = folder.file("theirs.mov");
    std::vector<double> ourWall, ourCPU, theirWall, theirCPU;
    for (int round = 0; round < rounds; ++round) {
        std::filesystem::remove(ours);
        const ProcessResult cut = mustRun({builtFile("bin/lumavex-cut"), ours, source, "10", "40"});
        ourWall.push_back(cut.wallSeconds);
        ourCPU.push_back(cut.cpuSeconds);

        std::filesystem::remove(theirs);
        const ProcessResult copy
            = mustRun({"ffmpeg", "-v", "error", "-ss", "10", "-t", "40", "-i", source, "-c", "copy", theirs});
        const ProcessResult synced = mustRun({"sync", theirs});
        theirWall.push_back(copy.wallSeconds + synced.wallSeconds);
        theirCPU.push_back(copy.cpuSeconds + synced.cpuSeconds);
    }
    const auto median = [](const std::vector<double>& figures) { return sorted(figures)[figures.size() / 2]; };
    report("cut 40 s of a minute of 1080p30, with the server, against ffmpeg -c copy and sync", "s", median(ourWall),
        median(theirWall), 0.9);
    report("The same: CPU", "s", median(ourCPU), median(theirCPU), 1);
    return 0;
}

} // namespace
} // namespace lumavex::test

int main()
{
    return lumavex::test::runBench([] { return lumavex::test::measure(); });
}

/*
 * Compares lumavex-export with an ffmpeg command on generated 1080p movies, by wall time, size of
 * the output and peak memory. Each command runs as a process of its own through succeeded, which
 * turns a failed run into an exception that runBench prints. The row for the size reads the files
 * that the last round of timing left behind, so it has to follow the timing.
 */
#include <bench/Bench.h>
#include <tests/support/Process.h>
#include <tests/support/TemporaryDirectory.h>

#include <stdexcept>

namespace lumavex::test {
namespace {

using Command = std::vector<std::string>;

ProcessResult succeeded(const Command& command)
{
    ProcessResult result = run(command);
    if (result.status != 0)
        throw std::runtime_error(command[0] + ": " + result.errors);
    return result;
}

std::string sourceLasting(const TemporaryDirectory& directory, int seconds)
{
    std::string path = directory.file("1080p-" + std::to_string(seconds) + ".mp4");
    succeeded({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=30:d=" + std::to_string(seconds),
        "-f", "lavfi", "-i", "sine=d=" + std::to_string(seconds) + ":r=48000", "-ac", "2", "-c:v", "libx264", "-preset",
        "veryfast", "-g", "60", "-c:a", "aac", path});
    return path;
}

Command ours(const std::string& source, const std::string& destination)
{
    return {builtFile("bin/lumavex-export"), "LVExportOptionsKestraneMovie720p", source, destination};
}

/// The same encoders with the settings of that preset, and the same scaler.
Command peer(const std::string& source, const std::string& destination)
{
    return {"ffmpeg", "-v", "error", "-y", "-i", source, "-vf",
        "scale=1280:720:flags=bicubic+accurate_rnd+full_chroma_int", "-c:v", "libx264", "-preset", "medium", "-crf",
        "19.4", "-g", "90", "-c:a", "aac", "-b:a", "192k", "-ar", "48000", "-movflags", "+faststart", destination};
}

void measure()
{
    TemporaryDirectory directory;
    const std::string shortSource = sourceLasting(directory, 10);
    const std::string longSource = sourceLasting(directory, 40);
    const std::string ourFile = directory.file("ours.mov"), theirFile = directory.file("theirs.mov");
    auto wall = [](const Command& command, const std::string& destination) {
        // Captures copies, because the references may be to temporaries that are gone by the time
        // compare calls this.
        return [command, destination] {
            // Removed first, so that the file of an earlier round can't pass for this one's. The
            // wall time is that of the process and leaves the removal out.
            std::filesystem::remove(destination);
            return succeeded(command).wallSeconds;
        };
    };
    compare("1080p to 720p, 10 s: lumavex-export / ffmpeg", "s", wall(ours(shortSource, ourFile), ourFile),
        wall(peer(shortSource, theirFile), theirFile), 1.1, 3);

    auto size = [](const std::string& path) { return double(std::filesystem::file_size(path)) / 1e6; };
    report("720p file of 10 s: ours / ffmpeg's", "MB", size(ourFile), size(theirFile), 1.1);

    auto peak = [](const Command& command, const std::string& destination) {
        std::filesystem::remove(destination);
        return double(succeeded(command).peakKilobytes) / 1024;
    };
    double shortPeak = peak(ours(shortSource, ourFile), ourFile);
    // This limits growth with the length of the movie: with 200 MB for 10 s, the one four times as
    // long may use 230 MB. Each figure comes from a single run.
    report("memory, 40 s / 10 s of the same movie", "MB", peak(ours(longSource, ourFile), ourFile), shortPeak, 1.15);
    report(
        "memory, 10 s: lumavex-export / ffmpeg", "MB", shortPeak, peak(peer(shortSource, theirFile), theirFile), 1.1);
}

} // namespace
} // namespace lumavex::test

int main()
{
    return lumavex::test::runBench([] {
        lumavex::test::measure();
        return 0;
    });
}

/*
 * Compares the library's command-line programs with ffprobe, ffmpeg and mpv on movies it generates
 * first, then counts how often other threads run while a movie is paused. Given exactly one
 * argument, the program plays that movie to its end and exits, and the CPU comparison launches it
 * in this form. The movies and the picture live in a temporary directory that has to outlast the
 * comparisons.
 */
#include <bench/Bench.h>
#include <lumavex/movie/LVMovie.h>
#include <lumavex/platform/base/ZKRunLoop.h>
#include <lumavex/render/LVImageConsumer.h>
#include <tests/support/Encoders.h>
#include <tests/support/Process.h>
#include <tests/support/TemporaryDirectory.h>

#include <sys/resource.h>

namespace lumavex::test {
namespace {

using Command = std::vector<std::string>;

// Discards each picture, so that no drawing enters the figures.
struct BlindConsumer final : LVImageConsumer {
    void setImageBuffer(const PXImageBufferRef&, HostTime) override { }
    void flushImageBuffersAfterHostTime(HostTime) override { }
};

std::shared_ptr<LVMovie> openWithConsumer(const std::string& path)
{
    auto movie = LVMovie::movieWithAttributes({{LVMovieFileNameAttribute, path},
        {LVMovieOpenForPlaybackAttribute, true}, {LVMovieOpenAsyncOKAttribute, false}});
    movie->addImageConsumer(std::make_shared<BlindConsumer>());
    return movie;
}

/// This program runs itself for it, so that a whole process is measured against a whole process.
void playToTheEnd(const std::string& path)
{
    auto movie = openWithConsumer(path);
    movie->play();
    // play() has to come first, because a rate of 0 is what ends this wait.
    ZKRunLoop::currentRunLoop()->runUntil([&] { return movie->rate() == 0; });
}

/// How often threads other than the caller's have been on a processor.
long runsOfOtherThreads()
{
    rusage all {};
    rusage own {};
    getrusage(RUSAGE_SELF, &all);
    getrusage(RUSAGE_THREAD, &own);
    // Context switches, voluntary and forced, of the whole process less those of the calling
    // thread: 50 in all with 20 of the caller's give 30.
    return all.ru_nvcsw + all.ru_nivcsw - own.ru_nvcsw - own.ru_nivcsw;
}

/// Counted rather than timed, because merely sleeping is charged some time on a busy machine.
double wakeUpsWhilePaused(const std::string& path)
{
    auto movie = openWithConsumer(path);
    auto wait = [](double seconds) { ZKRunLoop::currentRunLoop()->runInMode(ZKDefaultRunLoopMode, seconds); };
    movie->play();
    wait(1);
    movie->stop();
    // Lets the work of stopping die down, so that the two seconds counted next hold only the
    // pause.
    wait(3);
    long before = runsOfOtherThreads();
    wait(2);
    return double(runsOfOtherThreads() - before);
}

// Each call of the result starts the command anew. The command is captured by copy, since callers
// pass temporaries. Seconds become milliseconds: 0.042 gives 42.
std::function<double()> measuring(double ProcessResult::* figure, const Command& command)
{
    return [=] {
        ProcessResult result = run(command);
        // A program that fails early would otherwise pass for a fast one.
        if (result.status != 0)
            throw std::runtime_error(command[0] + ": " + result.errors);
        return 1000 * result.*figure;
    };
}

void measure()
{
    TemporaryDirectory directory;
    const std::string path = directory.file("1080p.mp4");
    const std::string picture = directory.file("frame.png");
    // Key frames are at most 60 pictures apart, so the frame at 3.5 s, 105 pictures in, needs at
    // most a short run of decoding.
    run({"ffmpeg", "-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=30:d=6", "-f", "lavfi", "-i", "sine=d=6:r=48000", "-ac",
        "2", "-c:v", videoEncoder("avc1"), "-preset", "veryfast", "-g", "60", path});

    constexpr auto wall = &ProcessResult::wallSeconds;
    constexpr auto cpu = &ProcessResult::cpuSeconds;
    compare("1080p: lumavex-info / ffprobe", "ms", measuring(wall, {builtFile("bin/lumavex-info"), path}),
        measuring(wall, {"ffprobe", path}), 1);
    compare("1080p: lumavex-frame / ffmpeg", "ms",
        measuring(wall, {builtFile("bin/lumavex-frame"), path, "3.5", picture}),
        measuring(wall, {"ffmpeg", "-y", "-ss", "3.5", "-i", path, "-frames:v", "1", picture}), 1);
    // Only the first frame is a key frame, so that the frame at 5.5 s is the 166th to decode.
    const std::string longScene = directory.file("1080p-one-key-frame.mp4");
    run({"ffmpeg", "-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=30:d=10", "-f", "lavfi", "-i", "sine=d=10:r=48000",
        "-ac", "2", "-c:v", videoEncoder("avc1"), "-preset", "veryfast", "-g", "300", longScene});
    compare("1080p, 5.5 s after its key frame: lumavex-frame / ffmpeg", "ms",
        measuring(wall, {builtFile("bin/lumavex-frame"), longScene, "5.5", picture}),
        measuring(wall, {"ffmpeg", "-y", "-ss", "5.5", "-i", longScene, "-frames:v", "1", picture}), 0.8, 7);
    // CPU time rather than wall time, as playing in real time takes about the movie's length in
    // either program.
    compare("1080p: CPU to play / mpv --vo=null", "ms",
        measuring(cpu, {builtFile("benchmarks/modern_engine_bench"), path}),
        measuring(cpu, {"mpv", "--no-config", "--vo=null", path}), 1, 3);
    report("1080p: engine wake-ups in 2 s of pause / one", "runs", wakeUpsWhilePaused(path), 1, 0);
}

} // namespace

} // namespace lumavex::test

int main(int count, char** words)
{
    if (count == 2) {
        lumavex::test::playToTheEnd(words[1]);
        return 0;
    }
    // Reached with two or more arguments as well as with none.
    lumavex::test::countDescendants();
    lumavex::test::measure();
    return 0;
}

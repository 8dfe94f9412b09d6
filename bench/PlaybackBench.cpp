#include <bench/Bench.h>
#include <bench/PlaybackClip.h>
#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/compositor/RZContext.h>
#include <lumavex/platform/ui/ZKScreen.h>
#include <lumavex/platform/window/WindowServer.h>
#include <tests/support/Process.h>

#include <lumavex/lumavex.h>

#include <algorithm>
#include <span>

namespace lumavex::test {
namespace {

constexpr double seconds = 10;
constexpr int rounds = 5;
constexpr DWRect picture(0, 0, 1920, 1080);

/// Counts the pictures that reach a window.
struct CountingSurface final : DWSurface {
    PXPixelBufferRef beginFrame() override { return window->beginFrame(); }
    void endFrame(std::span<const DWRect> damage) override
    {
        window->endFrame(damage);
        count += !damage.empty();
    }

    std::shared_ptr<DWSurface> window;
    std::atomic<int> count = 0;
};

/// The movie in a 1920x1080 window of our own, as a layer.
double percentDropped(const std::string& path, int frameCount)
{
    const auto movie
        = LVMovie::movieWithAttributes({{LVMovieFileNameAttribute, path}, {LVMovieOpenForPlaybackAttribute, true}});
    const auto window = WindowServer::shared()->createWindow(picture, {});
    window->orderFront();
    const auto surface = std::make_shared<CountingSurface>();
    surface->window = window->buffer();
    RZContext context(surface);
    const auto layer = LVMovieLayer::layerWithMovie(movie);
    layer->setFrame(picture);
    context.setLayer(layer);

    const auto loop = ZKRunLoop::currentRunLoop();
    loop->runInMode(ZKDefaultRunLoopMode, 1);
    // The first frame is on show.
    surface->count = 1;
    const Subscription ending = ZKNotificationCenter::defaultCenter().addObserver(
        LVMovieDidEndNotification, movie, [&](const ZKNotification&) { loop->stop(); });
    movie->play();
    loop->run();
    return 100.0 * std::max(0, frameCount - surface->count) / frameCount;
}

/// The middle of each figure of a program's runs.
struct Runs {
    std::vector<double> cpuSeconds;
    std::vector<double> peakMegabytes;
    int status = 0;

    void add(const ProcessResult& result)
    {
        cpuSeconds.push_back(result.cpuSeconds);
        peakMegabytes.push_back(double(result.peakKilobytes) / 1024);
        status |= result.status;
    }

    static double median(std::vector<double> figures)
    {
        std::ranges::sort(figures);
        return figures[figures.size() / 2];
    }
};

/// Each program plays the whole movie in a window on the same display, with software decoding, in turns.
int measure(const PlaybackJob& job, double mostRatio)
{
    const int frameCount = job.frameCount(seconds);
    const std::string path = job.clip(frameCount);
    Runs ours, mpv, gstreamer;
    for (int round = 0; round < rounds; ++round) {
        ours.add(run({builtFile("bin/lumavex-play"), "--quit-at-end", path}));
        mpv.add(run({"mpv", "--no-config", "--really-quiet", "--hwdec=no", "--vo=x11", "--ao=pulse", path}));
        gstreamer.add(run({"gst-launch-1.0", "-q", "playbin", "uri=file://" + path, "video-sink=ximagesink",
            "audio-sink=pulsesink"}));
    }

    const double peerCPU = std::min(Runs::median(mpv.cpuSeconds), Runs::median(gstreamer.cpuSeconds));
    // Where the window's size depends on the screen's, so does the work of showing each frame.
    const DWSize screen = ZKScreen::mainScreen().frame.size;
    report(formatString("%@ in a window on a %gx%g screen, against the better of mpv and GStreamer: CPU", job.name,
               screen.width, screen.height),
        "s", Runs::median(ours.cpuSeconds), peerCPU, mostRatio);

    report("The same: peak memory", "MB", Runs::median(ours.peakMegabytes),
        std::min(Runs::median(mpv.peakMegabytes), Runs::median(gstreamer.peakMegabytes)), 1.25);
    report("The same: frames dropped, against one in a hundred", "%", percentDropped(path, frameCount), 1, 1);
    return ours.status | mpv.status | gstreamer.status;
}

/// Every movie, or those whose names are given (such as "4K HEVC").
int measure(std::span<char*> names)
{
    // The first run of GStreamer builds its registry, which isn't the cost of playing.
    run({"gst-inspect-1.0", "playbin"});
    int status = 0;
    for (const auto& [job, mostRatio] : {std::pair {&hd30, 0.8}, {&hd60, 0.8}, {&uhd30, 0.85}})
        if (names.empty()
            || std::ranges::find(names, job->name, [](const char* name) { return std::string(name); }) != names.end())
            status |= measure(*job, mostRatio);
    return status;
}

} // namespace

} // namespace lumavex::test

int main(int argc, char** argv)
{
    return lumavex::test::runBench([&] { return lumavex::test::measure({argv + 1, argv + argc}); });
}

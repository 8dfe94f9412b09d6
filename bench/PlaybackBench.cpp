#include <bench/Bench.h>
#include <lumavex/platform/compositor/RZContext.h>
#include <lumavex/platform/window/WindowServer.h>
#include <tests/support/Clips.h>
#include <tests/support/Process.h>

#include <lumavex/lumavex.h>

namespace lumavex::test {
namespace {

constexpr int frameCount = 300;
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

double percentDropped(const std::string& path)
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

int measure()
{
    const std::string path = clip({.frameCount = frameCount,
        .width = 1920,
        .height = 1080,
        .keyFrameInterval = 60,
        .options = {"-vf", "scale=1920:1080,noise=alls=12:allf=t", "-b:v", "8M"}});
    // The first run of GStreamer builds its registry, which isn't the cost of playing.
    run({"gst-inspect-1.0", "playbin"});
    const ProcessResult ours = run({builtFile("bin/lumavex-play"), "--quit-at-end", path});
    const ProcessResult mpv = run({"mpv", "--no-config", "--really-quiet", "--vo=x11", "--ao=pulse", path});
    const ProcessResult gstreamer = run(
        {"gst-launch-1.0", "-q", "playbin", "uri=file://" + path, "video-sink=ximagesink", "audio-sink=pulsesink"});

    const double peerCPU = std::min(mpv.cpuSeconds, gstreamer.cpuSeconds);
    report("1080p30 H.264 in a window, against the better of mpv and GStreamer: CPU", "s", ours.cpuSeconds, peerCPU, 1);
    report("The same, against the target of four fifths of that", "s", ours.cpuSeconds, peerCPU, 0.8);
    report("The same: peak memory", "MB", double(ours.peakKilobytes) / 1024,
        double(std::min(mpv.peakKilobytes, gstreamer.peakKilobytes)) / 1024, 1.25);
    report("The same: frames dropped, against one in a hundred", "%", percentDropped(path), 1, 1);
    return ours.status | mpv.status | gstreamer.status;
}

} // namespace

} // namespace lumavex::test

int main() { return lumavex::test::measure(); }

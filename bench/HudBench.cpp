/*
 * Measures how much processor time a heads-up panel adds while a movie plays beneath it. measure
 * plays one clip with and without the panel through playingCPU, which builds a new movie, view and
 * window each time and runs the run loop until the movie's end notification stops it. The panel's
 * timeline is bound to the controller's current time, which is updated periodically, so the panel
 * has work to do during playback.
 */
#include <bench/Bench.h>
#include <bench/PlaybackClip.h>
#include <lumavex/platform/compositor/RZTransaction.h>

#include <lumavex/lumavex.h>

#include <sys/resource.h>

namespace lumavex::test {
namespace {

constexpr int frameCount = 300;
constexpr DWRect picture(0, 0, 1920, 1080);

double cpuSeconds()
{
    rusage usage {};
    // RUSAGE_SELF covers all threads of this process, but not other processes.
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& time) { return double(time.tv_sec) + double(time.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

/// The movie filling the window.
class Stage final : public ZKView {
public:
    explicit Stage(const std::shared_ptr<LVMovie>& movie)
        : ZKView(picture)
        , _movieLayer(LVMovieLayer::layerWithMovie(movie))
    {
        setWantsLayer(true);
        layer()->addSublayer(_movieLayer);
    }
    void layoutSublayersOfLayer(RZLayer&) override
    {
        const RZTransaction transaction(RZTransaction::withoutActions);
        _movieLayer->setFrame(bounds());
    }

private:
    const std::shared_ptr<LVMovieLayer> _movieLayer;
};

/// The CPU time of the whole process while the movie plays to its end, with or without a panel that follows it.
double playingCPU(const std::string& path, bool isUnderPanel)
{
    const auto movie
        = LVMovie::movieWithAttributes({{LVMovieFileNameAttribute, path}, {LVMovieOpenForPlaybackAttribute, true}});
    const auto stage = std::make_shared<Stage>(movie);
    const auto controller = LVMoviePlaybackController::init();
    std::vector<std::shared_ptr<ZKView>> controls;
    if (isUnderPanel) {
        controller->setMovie(movie);
        // Ten updates a second, about one for every three frames at 30 frames a second.
        controller->setUpdateInterval(0.1);
        controller->setPeriodicallyUpdatesTime(true);
        auto panel = std::make_shared<LVHUDBackgroundView>(DWRect(560, 40, 800, 68));
        panel->setBackgroundStyle(1);
        panel->setWantsLayer(true);
        stage->addSubview(panel);
        auto play = std::make_shared<LVHUDButton>(DWRect(16, 38, 28, 22));
        play->setTarget(controller);
        play->setAction("togglePlaying:");
        panel->addSubview(play);
        auto slider = std::make_shared<LVHUDTimeline>(DWRect(60, 44, 600, 13));
        slider->setTimeRange({LVZeroTime, movie->duration()});
        panel->addSubview(slider);
        slider->bind(ZKValueBinding, controller, "currentTime");
        auto volume = std::make_shared<LVHUDSlider>(DWRect(680, 42, 100, 14));
        volume->setMaxValue(1);
        panel->addSubview(volume);
        volume->bind(ZKValueBinding, controller, "volume");
        controls = {play, slider, volume};
    }
    const auto window = std::make_shared<ZKWindow>(picture);
    window->setContentView(stage);
    window->makeKeyAndOrderFront();

    const auto loop = ZKRunLoop::currentRunLoop();
    // A second of running before the measurement takes in the opening of the window, so that this
    // isn't part of the cost.
    loop->runInMode(ZKDefaultRunLoopMode, 1);
    // Registered before play, so that the end can't come unobserved and leave the loop running.
    const Subscription ending = ZKNotificationCenter::defaultCenter().addObserver(
        LVMovieDidEndNotification, movie, [&](const ZKNotification&) { loop->stop(); });
    // Only the difference counts, since the process's time also holds the setup and the earlier
    // rounds.
    const double start = cpuSeconds();
    movie->play();
    loop->run();
    const double spent = cpuSeconds() - start;
    window->close();
    return spent;
}

int measure()
{
    const std::string path = playbackClip(frameCount);
    // If playing without the panel costs 2 s, playing under it may cost 2.4 s.
    compare(
        "1080p30 H.264 under the heads-up panel, against without it: CPU", "s", [&] { return playingCPU(path, true); },
        [&] { return playingCPU(path, false); }, 1.2, 3);
    return 0;
}

} // namespace
} // namespace lumavex::test

int main() { return lumavex::test::measure(); }

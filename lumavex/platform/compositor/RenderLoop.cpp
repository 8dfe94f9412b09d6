/*
 * Sleeps until a scene, an animation step or a video frame is due, then draws it with the mutex
 * released. Other threads change the shared state under _mutex and signal _changed, on which both
 * run and waitUntilDrawn wait. A pair of counters tells a waiter when a frame begun after its
 * request is finished.
 */
#include <lumavex/platform/compositor/RenderLoop.h>

#include <algorithm>

namespace lumavex {
namespace {

constexpr HostTime animationInterval = hostTicksPerSecond / 60;
/// A change waits this long for the next frame of a video that is playing. Drawing it sooner, over the
/// video, would convert that frame a second time.
constexpr HostTime longestWaitForVideo = hostTicksPerSecond / 23;
/// Keeps the clock arithmetic of a timed wait in range.
constexpr HostTime longestSleep = 3600 * hostTicksPerSecond;

void forEachQueue(const LayerSnapshot& tree, const std::function<void(RZImageQueue&)>& visit)
{
    tree.forEachLayer([&](const LayerSnapshot& layer) {
        if (layer.queue)
            visit(*layer.queue);
    });
}

} // namespace

RenderLoop::RenderLoop(std::shared_ptr<DWSurface> surface)
    : _surface(std::move(surface))
{
}

void RenderLoop::stop()
{
    const std::scoped_lock lock(_mutex);
    _isStopped = true;
    _changed.notify_all();
}

void RenderLoop::wake()
{
    const std::scoped_lock lock(_mutex);
    _changed.notify_all();
}

void RenderLoop::show(std::shared_ptr<const Scene> scene)
{
    if (scene) {
        forEachQueue(scene->tree, [this](RZImageQueue& queue) {
            // The weak pointer keeps a queue from prolonging the loop's life. Observers lock
            // _mutex through wake, so they are set before it is taken below.
            queue.setObserver([loop = weak_from_this()] {
                if (const auto self = loop.lock())
                    self->wake();
            });
        });
    }
    const std::scoped_lock lock(_mutex);
    _scene.swap(scene);
    // Keeping the earlier time stops a stream of new scenes from pushing the deadline back again
    // and again.
    _sceneTime = std::min(_sceneTime, currentHostTime());
    _changed.notify_all();
}

void RenderLoop::waitUntilDrawn()
{
    std::unique_lock lock(_mutex);
    // A frame already being drawn took a lower count, so finishing it doesn't end this wait.
    const std::uint64_t request = ++_requestCount;
    _changed.notify_all();
    _changed.wait(lock, [&] { return _servedCount >= request || _isStopped; });
}

HostTime RenderLoop::nextFrameTime() const
{
    if (_servedCount < _requestCount)
        return 0;
    HostTime videoTime = noHostTime;
    if (_scene)
        forEachQueue(
            _scene->tree, [&](RZImageQueue& queue) { videoTime = std::min(videoTime, queue.nextChangeTime()); });
    const HostTime otherTime = std::min(_sceneTime, _animationTime);
    // Video wins if it is due first or within 1/23 second, about 43 ms, of the other work. A scene
    // due now waits for a frame 40 ms away, but is drawn at once if that frame is 50 ms away.
    return videoTime <= otherTime || videoTime - otherTime <= longestWaitForVideo ? videoTime : otherTime;
}

void RenderLoop::run()
{
    std::unique_lock lock(_mutex);
    while (!_isStopped) {
        const HostTime due = nextFrameTime(), now = currentHostTime();
        if (due > now) {
            _changed.wait_for(lock, std::chrono::nanoseconds(std::min(due - now, longestSleep)));
            continue;
        }
        // The copied pointer keeps the scene alive if show replaces it during drawing. The times
        // are cleared before unlocking, so that a scene arriving meanwhile sets its own.
        auto scene = _scene;
        const std::uint64_t request = _requestCount;
        _sceneTime = _animationTime = noHostTime;
        lock.unlock();
        if (scene)
            drawFrame(*scene);
        else
            _compositor = {};
        // If this is the last reference, the scene is destroyed here, without holding up threads
        // that need the mutex.
        scene = nullptr;
        lock.lock();
        _servedCount = request;
        _changed.notify_all();
    }
}

void RenderLoop::drawFrame(const Scene& scene)
{
    const HostTime now = currentHostTime();
    forEachQueue(scene.tree, [now](RZImageQueue& queue) { queue.advanceTo(now); });
    scene.tree.forEachLayer([&](const LayerSnapshot& layer) {
        if (std::ranges::any_of(
                layer.animations, [now](const RunningAnimation& running) { return !running.isOverAt(now); }))
            _animationTime = now + animationInterval;
    });
    if (const PXPixelBufferRef pixels = _surface->beginFrame())
        _surface->endFrame(_compositor.composite(scene.tree, scene.scale, now, pixels));
}

} // namespace lumavex

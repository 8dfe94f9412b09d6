#pragma once

#include <lumavex/platform/compositor/Compositor.h>
#include <lumavex/platform/graphics/DWSurface.h>

#include <condition_variable>

namespace lumavex {

/// The work of a context's thread: it draws each tree that it is given, each frame of video at its time,
/// and the steps of animations. Between those it sleeps. Any thread may call it.
class RenderLoop : public std::enable_shared_from_this<RenderLoop> {
public:
    struct Scene {
        LayerSnapshot tree;
        double scale = 1;
    };

    explicit RenderLoop(std::shared_ptr<DWSurface> surface);

    /// Returns when it is stopped.
    void run();
    void stop();

    /// Replaces any scene that hasn't been drawn yet. Null draws nothing more.
    void show(std::shared_ptr<const Scene> scene);
    /// Has the scene drawn at once, and waits for that.
    void waitUntilDrawn();

private:
    void wake();
    [[nodiscard]] HostTime nextFrameTime() const;
    void drawFrame(const Scene& scene);

    const std::shared_ptr<DWSurface> _surface;
    Compositor _compositor;
    /// When an animation next wants a frame.
    HostTime _animationTime = noHostTime;

    std::mutex _mutex;
    std::condition_variable _changed;
    std::shared_ptr<const Scene> _scene;
    /// Since when the scene has been waiting to be drawn.
    HostTime _sceneTime = noHostTime;
    std::uint64_t _requestCount = 0;
    std::uint64_t _servedCount = 0;
    bool _isStopped = false;
};

} // namespace lumavex

#pragma once

#include <lumavex/platform/compositor/RZLayer.h>
#include <lumavex/platform/graphics/DWSurface.h>

namespace lumavex {

class RenderLoop;
class SignalledSource;
class ZKThread;

/// Shows a layer tree on a surface, such as a window's buffer. The root layer is placed in points from the
/// surface's bottom left corner.
///
/// It belongs to the thread that made it, whose run loop commits the tree after each change: lays it out, draws
/// what needs it and hands a copy to the context's own thread. Video and animations go on there however busy the
/// first thread is.
class RZContext {
public:
    explicit RZContext(std::shared_ptr<DWSurface> surface);
    RZContext(const RZContext&) = delete;
    /// The surface isn't touched afterwards.
    ~RZContext();

    [[nodiscard]] const RZLayerRef& layer() const { return _layer; }
    /// The layer leaves any superlayer or other context.
    void setLayer(RZLayerRef layer);

    /// Pixels to the point.
    [[nodiscard]] double scale() const { return _scale; }
    void setScale(double scale);
    /// True at first. Nothing is drawn while it is false.
    [[nodiscard]] bool isVisible() const { return _isVisible; }
    void setVisible(bool isVisible);
    /// The display that the surface is on, and its OpenGL display mask; 0 until they are set.
    [[nodiscard]] std::uint32_t displayNumber() const { return _displayNumber; }
    void setDisplay(std::uint32_t number, std::uint32_t mask);

    /// Layers call this themselves. The surface's owner calls it when the surface has new pixels to fill.
    void setNeedsCommit();
    /// Commits now, and waits until the surface shows the result.
    void flush();

private:
    friend class RZLayer;
    void layerDidLeave(const RZLayerRef& layer);
    void commit();
    void dismissDepartedLayers();

    const std::shared_ptr<RenderLoop> _loop;
    const std::shared_ptr<ZKThread> _thread;
    const std::shared_ptr<SignalledSource> _commitSource;
    RZLayerRef _layer;
    /// They are told that they aren't visible at the next commit, unless they have come back by then.
    std::vector<std::weak_ptr<RZLayer>> _departedLayers;
    double _scale = 1;
    bool _isVisible = true;
    std::uint32_t _displayNumber = 0;
    std::uint32_t _displayMask = 0;
    bool _needsCommit = false;
    bool _isCommitting = false;
};

} // namespace lumavex

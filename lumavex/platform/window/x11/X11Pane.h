#pragma once

#include <lumavex/platform/window/DWSRegion.h>
#include <lumavex/platform/window/Pane.h>
#include <lumavex/platform/window/x11/X11Connection.h>

namespace lumavex {

/// An X window and the means to put pixels in it: shared memory where the server allows, else the socket.
///
/// Only a compositing manager can blend windows. Without one, and in child windows, a pane that isn't
/// opaque is cut to the shape of its more opaque pixels.
class X11Pane final : public Pane {
public:
    /// A child of the root window is top-level. Without a visual it has the screen's.
    X11Pane(std::shared_ptr<X11Connection> connection, xcb_window_t parent,
        std::optional<xcb_visualid_t> translucentVisual = {});
    ~X11Pane() override;

    [[nodiscard]] xcb_window_t window() const { return _window; }
    void configure(const DWRect& frame);

    void place(const DWRect& frame, bool isVisible) override;
    [[nodiscard]] PXPixelBufferRef makePixels(int width, int height) override;
    void present(const PXPixelBufferRef& pixels, std::span<const DWRect> damage, bool isOpaque) override;

private:
    void detachMemory();
    void putThroughSocket(const PXPixelBuffer& pixels, const xcb_rectangle_t& rect);
    void setShape(std::optional<DWSRegion> shape);

    const std::shared_ptr<X11Connection> _x;
    const xcb_window_t _window;
    const xcb_gcontext_t _graphics;
    const bool _isTopLevel;
    const std::uint8_t _depth;
    xcb_colormap_t _colormap = XCB_NONE;
    std::uint32_t _segment = XCB_NONE;
    std::optional<DWSRegion> _shape;
};

} // namespace lumavex

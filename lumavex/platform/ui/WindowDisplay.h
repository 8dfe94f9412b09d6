#pragma once

#include <lumavex/platform/compositor/RZContext.h>
#include <lumavex/platform/compositor/RZLayer.h>

namespace lumavex {

class ServerWindow;
class ZKWindow;

/// Gets a window's views onto the screen. Those without layers are drawn into the root layer, under the
/// layers of the rest, and the compositor puts the tree into the window's buffer on its own thread.
class WindowDisplay {
public:
    explicit WindowDisplay(ZKWindow& window);

    [[nodiscard]] RZLayer& rootLayer() const { return *_root; }

    /// Null stops the compositor.
    void showIn(const ServerWindow* serverWindow);
    void setVisible(bool isVisible);
    /// Follows the window's size, background and display.
    void windowDidChange();
    /// In window coordinates. With an empty rectangle the views are only told that drawing is due.
    void invalidate(const DWRect& rect);
    void flush();

private:
    void draw(DWContext& context);

    ZKWindow& _window;
    const RZLayerRef _root = RZLayer::layer();
    const std::shared_ptr<RZLayerDelegate> _delegate;
    std::unique_ptr<RZContext> _context;
};

} // namespace lumavex

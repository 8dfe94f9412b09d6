#pragma once

#include <lumavex/platform/graphics/DWImage.h>
#include <lumavex/platform/window/ServerWindow.h>

namespace lumavex {

/// A window of the MemoryWindowServer. What a screen would show of it can be read back.
class MemoryWindow final : public ServerWindow {
public:
    struct Appearance {
        /// Rises each time that a window is ordered front; 0 while this one is out of sight.
        std::uint64_t stackingOrder = 0;
        std::string title;
        DWSize minimumSize;
        double alpha = 1;
        CursorShape cursor = CursorShape::Arrow;
        std::uint32_t parentNumber = 0;
    };

    MemoryWindow(std::shared_ptr<WindowServer> server, std::uint32_t number, const WindowTraits& traits);

    [[nodiscard]] const Appearance& appearance() const { return _appearance; }
    /// The window's pixels with its surfaces over them. Null for an empty window.
    [[nodiscard]] DWImageRef screenshot() const;
    /// The frames, in pixels, of the surfaces that are in sight.
    [[nodiscard]] std::vector<DWRect> surfaceFrames() const;

    void orderFront() override;
    void orderOut() override { _appearance.stackingOrder = 0; }
    void setTitle(const std::string& title) override { _appearance.title = title; }
    void setMinimumSize(DWSize size) override { _appearance.minimumSize = size; }
    void setAlpha(double alpha) override { _appearance.alpha = alpha; }
    void setCursor(CursorShape shape) override { _appearance.cursor = shape; }
    void setParent(const ServerWindow& parent) override { _appearance.parentNumber = parent.number(); }
    // With no other programs, the focus and all input are ours already.
    void takeFocus() override { }
    Subscription grabInput() override { return {}; }

private:
    class MemoryPane;

    MemoryWindow(std::shared_ptr<WindowServer> server, std::uint32_t number, const WindowTraits& traits,
        std::shared_ptr<MemoryPane> pane);

    void applyFrame() override { }
    [[nodiscard]] std::shared_ptr<Pane> makeChildPane() override;
    [[nodiscard]] std::vector<std::shared_ptr<MemoryPane>> childPanes() const;

    const std::shared_ptr<MemoryPane> _pane;
    Appearance _appearance;
    mutable std::mutex _mutex;
    std::vector<std::weak_ptr<MemoryPane>> _childPanes;
};

} // namespace lumavex

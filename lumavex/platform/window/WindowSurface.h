#pragma once

#include <lumavex/platform/base/Subscription.h>
#include <lumavex/platform/graphics/DWSurface.h>
#include <lumavex/platform/window/DWSRegion.h>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace lumavex {

class Pane;
class WindowServer;

/// The pixels of a window, or of a surface that lies over a part of it. What `beginFrame` gives is the
/// back buffer: it is drawn into where it lies, and reaches the screen at `endFrame`.
///
/// Any thread may use it. A surface leaves its window when it is destroyed.
class WindowSurface final : public DWSurface {
public:
    WindowSurface(std::shared_ptr<WindowServer> server, std::shared_ptr<Pane> pane);

    /// Pixels to the point.
    [[nodiscard]] double scale() const;
    /// In points from the window's top left corner. Another size gives other pixels from the next frame on.
    [[nodiscard]] DWRect bounds() const;
    void setBounds(const DWRect& bounds);
    void moveTo(DWPoint origin) { setBounds({origin, bounds().size}); }
    /// Puts the surface above the window's own drawing, or takes it out of sight, where it starts.
    void setOrderedIn(bool isOrderedIn);
    /// What lies behind shows through the clear pixels of a surface that isn't opaque, as it is at first.
    void setOpaque(bool isOpaque);

    [[nodiscard]] PXPixelBufferRef beginFrame() override;
    void endFrame(std::span<const DWRect> damage) override;

    /// Leaves that area of the screen, in points from the surface's top left corner, to another
    /// program that draws there itself, as long as the subscription lasts: what this surface shows
    /// never covers it.
    [[nodiscard]] Subscription leaveToOthers(const DWSRegion& area);

    /// Shows everything again, after the screen has lost it.
    void expose();
    /// Shows what was held back while screen updates were disabled.
    void flush();

private:
    template <class T>
    void place(T& property, const T& value);
    [[nodiscard]] DWRect frameInPixels() const;
    void damageAll();
    void showChanges();

    const std::shared_ptr<WindowServer> _server;
    const std::shared_ptr<Pane> _pane;
    mutable std::mutex _mutex;
    DWRect _bounds;
    PXPixelBufferRef _pixels;
    std::vector<DWRect> _damage;
    struct LeftToOthers {
        /// Guards the fields below; taken after the surface's own.
        std::mutex mutex;
        /// By the number of the subscription that left it.
        std::map<std::uint64_t, DWSRegion> areas;
        std::uint64_t lastNumber = 0;
    };
    /// Shared with the subscriptions, which may outlive the surface.
    const std::shared_ptr<LeftToOthers> _leftToOthers = std::make_shared<LeftToOthers>();
    bool _isOrderedIn = false;
    bool _isOpaque = false;
    bool _isPlaced = true;
    bool _isBeingDrawn = false;
};

} // namespace lumavex

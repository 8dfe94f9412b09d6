#pragma once

#include <lumavex/platform/base/Subscription.h>
#include <lumavex/platform/window/DWEvent.h>
#include <lumavex/platform/window/DataOffer.h>
#include <lumavex/platform/window/WindowSurface.h>

#include <atomic>

namespace lumavex {

enum class CursorShape { Arrow, ResizeLeft, ResizeRight, ResizeLeftRight };

/// What a window is made with, and keeps for life.
struct WindowTraits {
    /// It has no title bar, floats above ordinary windows, and is placed exactly where it asks.
    bool isBorderless = false;
    bool isResizable = false;
    bool isOpaque = true;
    bool ignoresMouse = false;

    bool operator==(const WindowTraits&) const = default;
};

/// How far a window manager's title bar and borders reach beyond a window's frame, in points.
struct WindowDecorations {
    double left = 0, right = 0, top = 0, bottom = 0;

    bool operator==(const WindowDecorations&) const = default;
};

/// Hears what happens to a window, on the main thread. Points are measured from its bottom left corner.
class WindowListener {
public:
    virtual ~WindowListener() = default;

    virtual void serverDidSendEvent(const DWEvent& event) = 0;
    /// The user or the window manager moved or resized the window.
    virtual void serverDidChangeFrame() = 0;
    virtual void serverDidChangeFocus(bool hasFocus) = 0;
    virtual void serverDidRequestClose() = 0;

    // Another program's drag. Each ends with an exit or a drop; the answers say whether it is wanted.
    virtual bool foreignDragDidMove(const DataOffer& offer, DWPoint location) = 0;
    virtual void foreignDragDidExit() = 0;
    virtual bool foreignDragDidDrop() = 0;
};

/// A window as the window server knows it. It is for the main thread, except where it says otherwise.
class ServerWindow {
public:
    /// How far other processes may go with the window's pixels.
    enum class SharingState : std::int32_t { None, ReadOnly, ReadWrite };
    static constexpr SharingState defaultSharingState = SharingState::ReadOnly;

    virtual ~ServerWindow() = default;

    // Any thread may use these.
    [[nodiscard]] std::uint32_t number() const { return _number; }
    /// The window's own pixels. The window keeps their bounds in step with its size.
    [[nodiscard]] const std::shared_ptr<WindowSurface>& buffer() const { return _buffer; }
    /// A new surface, empty and ordered out.
    [[nodiscard]] std::shared_ptr<WindowSurface> addSurface();
    [[nodiscard]] SharingState sharingState() const { return _sharingState; }
    void setSharingState(SharingState state) { _sharingState = state; }

    [[nodiscard]] const WindowTraits& traits() const { return _traits; }
    [[nodiscard]] std::shared_ptr<WindowListener> listener() const { return _listener.lock(); }
    void setListener(std::weak_ptr<WindowListener> listener) { _listener = std::move(listener); }

    /// In global coordinates, without the window manager's decorations.
    [[nodiscard]] const DWRect& frame() const { return _frame; }
    void setFrame(const DWRect& frame);
    [[nodiscard]] DWPoint locationOfGlobalPoint(DWPoint point) const;
    [[nodiscard]] DWPoint globalPointOfLocation(DWPoint location) const;
    /// For back ends: the frame has been changed from outside.
    void frameDidChange(const DWRect& frame);

    virtual void orderFront() = 0;
    virtual void orderOut() = 0;
    virtual void setTitle(const std::string& title) = 0;
    virtual void setMinimumSize(DWSize size) = 0;
    virtual void setAlpha(double alpha) = 0;
    virtual void setCursor(CursorShape shape) = 0;
    /// Keeps the window above another.
    virtual void setParent(const ServerWindow& parent) = 0;
    virtual void takeFocus() = 0;
    /// While this lasts, the window gets the clicks and keys that are meant for other programs.
    virtual Subscription grabInput() = 0;

protected:
    ServerWindow(std::shared_ptr<WindowServer> server, std::uint32_t number, const WindowTraits& traits,
        std::shared_ptr<Pane> pane);

    virtual void applyFrame() = 0;
    /// Any thread may call it.
    [[nodiscard]] virtual std::shared_ptr<Pane> makeChildPane() = 0;

    const std::shared_ptr<WindowServer> _server;

private:
    void storeFrame(const DWRect& frame);

    const std::uint32_t _number;
    const WindowTraits _traits;
    const std::shared_ptr<WindowSurface> _buffer;
    std::atomic<SharingState> _sharingState = defaultSharingState;
    std::weak_ptr<WindowListener> _listener;
    DWRect _frame;
};

} // namespace lumavex

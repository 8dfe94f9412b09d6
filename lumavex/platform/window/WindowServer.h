#pragma once

#include <lumavex/platform/window/DWDisplay.h>
#include <lumavex/platform/window/ServerWindow.h>

#include <map>

namespace lumavex {

/// Posted on the main thread, with no sender, when displays come, go or change.
inline constexpr std::string_view DWDisplayDidReconfigureNotification = "DWDisplayDidReconfigureNotification";

/// Posted on the main thread, once and with no sender, when the connection to the display is lost: its X
/// server has ended, or has closed the connection, as it does when the user kills one of the program's
/// windows. Windows show nothing from then on, and the connection doesn't come back; a program that
/// lives in its windows should say so and end.
inline constexpr std::string_view DWWindowServerDidLoseConnectionNotification
    = "DWWindowServerDidLoseConnectionNotification";

/// The process's connection to what shows its windows: an X server, or memory when there is none.
class WindowServer : public std::enable_shared_from_this<WindowServer> {
public:
    virtual ~WindowServer() = default;

    // Any thread may use these.

    /// Connects on first use.
    [[nodiscard]] static std::shared_ptr<WindowServer> shared();
    /// Makes `server` the shared one for as long as the subscription lives.
    static Subscription install(std::shared_ptr<WindowServer> server);

    /// Differs from server to server, and is 0 once the connection is lost.
    [[nodiscard]] std::uint32_t connectionID() const { return isConnected() ? _connectionID : 0; }
    /// Pixels to the point.
    [[nodiscard]] double scale() const { return _scale; }
    /// The name of the display, such as ":1"; empty for the in-memory server.
    [[nodiscard]] virtual std::string displayName() const { return {}; }
    [[nodiscard]] virtual std::vector<DWDisplay> displays() const = 0;
    /// Whether its windows reach a screen that a person sees. The in-memory server, which stands in where
    /// there is no display, says no: a program that only shows a window can then say so and end.
    [[nodiscard]] virtual bool showsWindows() const { return true; }
    /// Null unless it is one of ours.
    [[nodiscard]] std::shared_ptr<ServerWindow> windowWithNumber(std::uint32_t number) const;
    /// Holds back what windows and surfaces would show, until every such subscription has ended.
    Subscription disableUpdates();
    [[nodiscard]] bool areUpdatesDisabled() const { return _updateHolds > 0; }

    // These are for the main thread. Points are in global coordinates.

    /// The window starts out of sight.
    [[nodiscard]] std::shared_ptr<ServerWindow> createWindow(const DWRect& frame, const WindowTraits& traits);
    /// The window that a click there would reach, if it is ours.
    [[nodiscard]] virtual std::shared_ptr<ServerWindow> windowAtPoint(DWPoint point) const = 0;
    [[nodiscard]] virtual DWPoint mouseLocation() const = 0;
    /// What the window manager would put around a window of those traits, asked of it before any such
    /// window is shown, so that one can be sized to fit at once. None where no window manager runs, or
    /// where it can't tell in advance; the wait for its answer is short.
    [[nodiscard]] virtual WindowDecorations decorationsOf(const WindowTraits&) { return {}; }

    /// Puts the offer on the clipboard, until another program takes that.
    virtual void offerOnClipboard(DataOffer offer) = 0;
    /// Nothing when the clipboard is empty or holds our own offer.
    [[nodiscard]] virtual std::optional<DataOffer> foreignClipboard() = 0;
    /// Null when there are no other programs.
    [[nodiscard]] virtual std::unique_ptr<OutgoingDrag> beginDrag(DataOffer offer) = 0;

protected:
    explicit WindowServer(double scale);

    [[nodiscard]] virtual bool isConnected() const { return true; }
    [[nodiscard]] virtual std::shared_ptr<ServerWindow> makeWindow(const WindowTraits& traits) = 0;
    /// Null unless a window's buffer or a surface shows in that pane.
    [[nodiscard]] std::shared_ptr<WindowSurface> surfaceOfPane(const Pane* pane) const;

private:
    friend class ServerWindow;

    [[nodiscard]] std::shared_ptr<WindowSurface> makeSurface(std::shared_ptr<Pane> pane);
    void flushSurfaces();

    const std::uint32_t _connectionID;
    const double _scale;
    std::atomic<int> _updateHolds = 0;
    mutable std::mutex _mutex;
    std::map<std::uint32_t, std::weak_ptr<ServerWindow>> _windows;
    std::map<const Pane*, std::weak_ptr<WindowSurface>> _surfaces;
};

[[nodiscard]] inline std::uint32_t DWSMainConnectionID() { return WindowServer::shared()->connectionID(); }
/// Null unless that is the shared server's connection, and the window is one of its own.
[[nodiscard]] std::shared_ptr<ServerWindow> DWSFindWindow(std::uint32_t connectionID, std::uint32_t windowNumber);

} // namespace lumavex

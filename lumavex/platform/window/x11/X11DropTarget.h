#pragma once

#include <lumavex/platform/window/ServerWindow.h>
#include <lumavex/platform/window/x11/X11Selection.h>

namespace lumavex {

inline constexpr std::uint32_t xdndVersion = 5;

/// The receiving side of XDND: it tells a window's listener of other programs' drags.
class X11DropTarget {
public:
    X11DropTarget(X11Connection& connection, X11Selection& selection);

    /// Ignores messages that aren't about a drag.
    void handle(const xcb_client_message_event_t& message, const ServerWindow& window, WindowListener& listener);

private:
    void enter(const xcb_client_message_event_t& message);
    [[nodiscard]] xcb_atom_t actionIf(bool isWanted);

    X11Connection& _x;
    X11Selection& _selection;
    xcb_window_t _source = XCB_NONE;
    DataOffer _offer;
};

} // namespace lumavex

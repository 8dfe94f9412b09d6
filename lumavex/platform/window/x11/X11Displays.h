#pragma once

#include <lumavex/platform/window/DWDisplay.h>
#include <lumavex/platform/window/x11/X11Connection.h>

namespace lumavex {

/// Asks to hear of changes to the displays, and to the root's properties, where the work area is kept.
/// Answers the kind of the displays' events, or nothing without RandR.
[[nodiscard]] std::optional<int> watchDisplays(X11Connection& connection);
/// Whether the property of the root that changed is one of those that the displays are read from.
[[nodiscard]] bool shapesDisplays(X11Connection& connection, xcb_atom_t property);
/// The displays as RandR lists them, with the primary one first; without RandR, the whole screen as one.
/// Each has the part of the window manager's work area that falls on it.
/// The connection's global coordinates start at the first from then on.
[[nodiscard]] std::vector<DWDisplay> readDisplays(X11Connection& connection, bool hasRandR);

} // namespace lumavex

#pragma once

#include <lumavex/platform/window/DWDisplay.h>
#include <lumavex/platform/window/x11/X11Connection.h>

namespace lumavex {

/// Asks to hear of changes to the displays. Answers the kind of those events, or nothing without RandR.
[[nodiscard]] std::optional<int> watchDisplays(X11Connection& connection);
/// The displays as RandR lists them, with the primary one first; without RandR, the whole screen as one.
/// The connection's global coordinates start at the first from then on.
[[nodiscard]] std::vector<DWDisplay> readDisplays(X11Connection& connection, bool hasRandR);

} // namespace lumavex

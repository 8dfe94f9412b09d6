#pragma once

#include <lumavex/platform/window/WindowServer.h>

namespace lumavex {

/// A window server on that X display, or on the one that DISPLAY names. Null when it can't be reached.
[[nodiscard]] std::shared_ptr<WindowServer> connectToXServer(const char* displayName = nullptr);

} // namespace lumavex

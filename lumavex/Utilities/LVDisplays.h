#pragma once

#include <cstdint>

namespace lumavex {

// Any thread may ask these.

/// Whether windows can be made, be it only in memory. False once the connection to a display is lost.
[[nodiscard]] bool LumavexIsWindowServerAvailable();
/// The OpenGL display mask of all the active displays that are accelerated.
[[nodiscard]] std::uint32_t LVAcceleratedDisplayMask();

} // namespace lumavex

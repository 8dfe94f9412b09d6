#pragma once

#include <string>

namespace lumavex {

/// What the firmware calls this model of computer; empty when it doesn't say.
[[nodiscard]] std::string hardwareModel();

} // namespace lumavex

#pragma once

#include <lumavex/platform/graphics/DWColor.h>

namespace lumavex {

/// Views and movies use the same colours as drawing contexts. "No colour" is an empty std::optional.
using ZKColor = DWColor;

inline constexpr ZKColor ZKAlternateSelectedControlColor {0.21, 0.47, 0.87};
inline constexpr ZKColor ZKKeyboardFocusIndicatorColor {0.33, 0.6, 0.95};

} // namespace lumavex

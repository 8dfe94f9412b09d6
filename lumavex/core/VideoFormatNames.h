#pragma once

#include <lumavex/platform/base/Geometry.h>

#include <string>
#include <string_view>

// What both engines call a track's pictures, so that the two describe a track alike.

namespace lumavex {

/// What a depth of pixels is called, such as "Millions of colors"; gray depths say so.
[[nodiscard]] std::string nameOfDepth(int depth);
/// What a track of pictures of that codec name, size and depth is summed up as.
[[nodiscard]] std::string videoFormatString(std::string_view name, DWSize size, int depth);

} // namespace lumavex

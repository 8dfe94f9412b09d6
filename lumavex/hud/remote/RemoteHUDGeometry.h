#pragma once

#include <lumavex/platform/base/Geometry.h>

namespace lumavex {

class DWContext;

/// A closed pill whose round ends follow the rectangle's height.
void add_pillbox_path(DWContext& context, const DWRect& rect);
/// The largest rectangle of the size's shape centred in the rectangle, grown to whole device pixels.
[[nodiscard]] DWRect integral_rect_with_aspect_ratio_for_rect(
    const DWContext& context, DWSize size, const DWRect& rect);

} // namespace lumavex

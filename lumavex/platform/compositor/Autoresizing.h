#pragma once

#include <lumavex/platform/base/Geometry.h>

namespace lumavex {

/// Bits that say which lengths give when a container changes its size.
enum AutoresizingMask : unsigned {
    NotSizable = 0,
    FlexibleMinXMargin = 1,
    FlexibleWidth = 2,
    FlexibleMaxXMargin = 4,
    FlexibleMinYMargin = 8,
    FlexibleHeight = 16,
    FlexibleMaxYMargin = 32,
};

/// Shares the change among the flexible lengths in proportion to them, or equally when they are all 0.
[[nodiscard]] DWRect autoresizedFrame(const DWRect& frame, unsigned mask, DWSize oldContainer, DWSize newContainer);

} // namespace lumavex

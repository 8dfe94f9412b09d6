#pragma once

#include <lumavex/platform/base/Geometry.h>

namespace lumavex {

/// Stretches one rectangle over the other.
[[nodiscard]] DWAffineTransform LVDWAffineTransformMakeRectToRect(const DWRect& from, const DWRect& to);
/// Maps each `p` onto its `q`. Its entries aren't finite when the three `p` lie on one line.
[[nodiscard]] DWAffineTransform LVDWAffineTransformMakeTriangleToTriangle(
    DWPoint p1, DWPoint p2, DWPoint p3, DWPoint q1, DWPoint q2, DWPoint q3);

} // namespace lumavex

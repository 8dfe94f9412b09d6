#pragma once

#include <lumavex/hud/widgets/LVUIClass.h>

namespace lumavex {

// The boundaries of circles and rounded rectangles belong to them.

[[nodiscard]] bool LVUIDWPointWithinDistanceOfPoint(DWPoint a, DWPoint b, double distance);
[[nodiscard]] bool LVUIRoundRectContainsPoint(double radius, DWPoint point, const DWRect& rect);
/// The rectangle whose corners lie in the middles of the corner arcs.
[[nodiscard]] DWRect LVUIRectInsideRoundRect(const DWRect& rect, double radius);
[[nodiscard]] DWRect squareAround(DWPoint center, double radius);

// Mirror images about the container's horizontal centre line.

[[nodiscard]] DWPoint LVUIDWPointFlipInRect(DWPoint point, const DWRect& container);
[[nodiscard]] DWRect LVUIDWRectFlipInRect(const DWRect& rect, const DWRect& container);

// A panel is a rounded rectangle with a border, around its content.

[[nodiscard]] LVUIMeasurements measurePanel(const DWRect& bounds, double radius);
[[nodiscard]] LVUIPart hitTestPanel(DWPoint point, const DWRect& bounds, double radius);

} // namespace lumavex

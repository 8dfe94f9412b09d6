#pragma once

#include <lumavex/platform/base/Geometry.h>

#include <array>
#include <vector>

namespace lumavex {

/// An area of a window in whole points, as rectangles that don't overlap. The default is empty.
class DWSRegion {
public:
    /// These hold the points whose centres lie in the shape.
    [[nodiscard]] static DWSRegion withRect(const DWRect& rect);
    /// The corners go round a convex shape, in either direction.
    [[nodiscard]] static DWSRegion withQuadrangle(const std::array<DWPoint, 4>& corners);

    [[nodiscard]] DWSRegion intersection(const DWSRegion& other) const;

    [[nodiscard]] const std::vector<DWRect>& rects() const { return _rects; }
    [[nodiscard]] bool isEmpty() const { return _rects.empty(); }
    [[nodiscard]] bool contains(DWPoint point) const;
    [[nodiscard]] DWRect bounds() const;

    /// Adds a rectangle that lies outside the region. Rows that come in order are merged where they line up.
    void append(const DWRect& rect);

    bool operator==(const DWSRegion&) const = default;

private:
    std::vector<DWRect> _rects;
};

} // namespace lumavex

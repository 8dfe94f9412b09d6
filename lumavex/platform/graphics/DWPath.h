#pragma once

#include <lumavex/platform/base/Geometry.h>

#include <array>
#include <vector>

namespace lumavex {

enum class DWFillRule { NonZero, EvenOdd };
enum class DWLineCap { Butt, Round };
enum class DWLineJoin { Miter, Round };

struct DWStrokeStyle {
    double width = 1;
    DWLineCap cap = DWLineCap::Butt;
    DWLineJoin join = DWLineJoin::Miter;
};

/// Lines and curves, in one or more subpaths.
class DWPath {
public:
    struct Element {
        enum class Kind { Move, Line, Curve, Close };
        Kind kind = Kind::Close;
        DWPoint to;
        /// Of a curve.
        std::array<DWPoint, 2> controls;
    };

    [[nodiscard]] static DWPath withRect(const DWRect& rect);
    /// The radius is limited to half the shorter side.
    [[nodiscard]] static DWPath withRoundedRect(const DWRect& rect, double radius);
    [[nodiscard]] static DWPath withEllipseInRect(const DWRect& rect);
    [[nodiscard]] static DWPath withPolygon(const std::vector<DWPoint>& corners);

    DWPath& moveTo(DWPoint point);
    /// Begins a subpath when there is none.
    DWPath& lineTo(DWPoint point);
    DWPath& curveTo(DWPoint firstControl, DWPoint secondControl, DWPoint end);
    /// Joined to the open subpath by a line. Angles are in radians, and fall along a clockwise arc.
    DWPath& addArc(DWPoint center, double radius, double startAngle, double endAngle, bool clockwise);
    DWPath& addPath(const DWPath& other);
    DWPath& closeSubpath();

    [[nodiscard]] const std::vector<Element>& elements() const { return _elements; }
    /// Holds every point, control points included. Empty when a point isn't finite.
    [[nodiscard]] DWRect boundingBox() const;
    [[nodiscard]] DWPath transformed(const DWAffineTransform& transform) const;
    /// The area that a stroke covers, to be filled by the non-zero rule. Curves are followed to within `tolerance`.
    [[nodiscard]] DWPath strokedOutline(const DWStrokeStyle& style, double tolerance = 0.02) const;

private:
    [[nodiscard]] bool hasOpenSubpath() const;

    std::vector<Element> _elements;
};

} // namespace lumavex

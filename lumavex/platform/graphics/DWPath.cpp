/*
 * Builds paths as a flat list of elements, and measures and transforms them. The ready-made shapes
 * are composed from the same few building calls, which return the path for chaining. Whether a
 * subpath is open follows from the last element alone, and that decides if a line continues or
 * starts anew. Arcs are stored as cubic curves, so users of the elements meet no separate arc
 * kind.
 */
#include <lumavex/platform/graphics/DWPath.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lumavex {

using std::numbers::pi;
using Kind = DWPath::Element::Kind;

DWPath DWPath::withRect(const DWRect& rect)
{
    return withPolygon(
        {rect.origin, {rect.maxX(), rect.minY()}, {rect.maxX(), rect.maxY()}, {rect.minX(), rect.maxY()}});
}

DWPath DWPath::withRoundedRect(const DWRect& rect, double radius)
{
    const DWRect outer = rect.standardized();
    radius = std::min({radius, outer.width() / 2, outer.height() / 2});
    // Written as a negation so that a NaN radius also gives the plain rectangle, as zero and
    // negative ones do.
    if (!(radius > 0))
        return withRect(outer);
    const DWRect centers = outer.insetBy(radius, radius);
    DWPath path;
    // The straight sides aren't added explicitly: each arc first draws a line to its start, and
    // closing adds the last side.
    path.addArc({centers.maxX(), centers.maxY()}, radius, 0, pi / 2, false);
    path.addArc({centers.minX(), centers.maxY()}, radius, pi / 2, pi, false);
    path.addArc({centers.minX(), centers.minY()}, radius, pi, 3 * pi / 2, false);
    path.addArc({centers.maxX(), centers.minY()}, radius, 3 * pi / 2, 2 * pi, false);
    return path.closeSubpath();
}

DWPath DWPath::withEllipseInRect(const DWRect& rect)
{
    // A unit circle around the origin, scaled by half the width and height and then moved to the
    // middle.
    return DWPath()
        .addArc({}, 1, 0, 2 * pi, false)
        .closeSubpath()
        .transformed({rect.width() / 2, 0, 0, rect.height() / 2, rect.midX(), rect.midY()});
}

DWPath DWPath::withPolygon(const std::vector<DWPoint>& corners)
{
    DWPath path;
    // The first corner turns into a Move, as no subpath is open yet. Without corners the path
    // stays empty.
    for (DWPoint corner : corners)
        path.lineTo(corner);
    return path.closeSubpath();
}

DWPath& DWPath::moveTo(DWPoint point)
{
    _elements.push_back({Kind::Move, point});
    return *this;
}

DWPath& DWPath::lineTo(DWPoint point)
{
    _elements.push_back({hasOpenSubpath() ? Kind::Line : Kind::Move, point});
    return *this;
}

DWPath& DWPath::curveTo(DWPoint firstControl, DWPoint secondControl, DWPoint end)
{
    if (!hasOpenSubpath())
        moveTo(firstControl);
    _elements.push_back({Kind::Curve, end, {firstControl, secondControl}});
    return *this;
}

DWPath& DWPath::addArc(DWPoint center, double radius, double startAngle, double endAngle, bool clockwise)
{
    double sweep = clockwise ? startAngle - endAngle : endAngle - startAngle;
    if (!std::isfinite(sweep))
        return *this;
    // A negative sweep goes the other way round: from 0 to -pi/2 counterclockwise becomes 3 * pi /
    // 2. Anything above a full turn is cut to one.
    sweep = sweep >= 0 ? std::min(sweep, 2 * pi) : std::fmod(sweep, 2 * pi) + 2 * pi;

    // A point on the circle, moved along the tangent there.
    auto at = [&](double angle, double along) {
        const double x = radius * std::cos(angle), y = radius * std::sin(angle);
        return center + DWPoint {x - along * y, y + along * x};
    };
    lineTo(at(startAngle, 0));
    // One curve for each quarter turn or part of it. The small subtraction keeps a rounding error
    // from splitting an exact quarter in two.
    const int count = std::max(1, int(std::ceil(sweep / (pi / 2) - 1e-9)));
    const double step = (clockwise ? -sweep : sweep) / count;
    // The usual handle length for a cubic arc, as a fraction of the radius: about 0.5523 for a
    // quarter turn. It is negative for a clockwise step, which turns the handles round as well.
    const double handle = 4.0 / 3 * std::tan(step / 4);
    for (int i = 0; i < count; ++i) {
        const double from = startAngle + i * step;
        curveTo(at(from, handle), at(from + step, -handle), at(from + step, 0));
    }
    return *this;
}

DWPath& DWPath::addPath(const DWPath& other)
{
    _elements.insert(_elements.end(), other._elements.begin(), other._elements.end());
    return *this;
}

DWPath& DWPath::closeSubpath()
{
    // Close repeats the last point, not the subpath's start, so boundingBox can include it without
    // growing. Closing twice adds nothing.
    if (hasOpenSubpath())
        _elements.push_back({Kind::Close, _elements.back().to});
    return *this;
}

bool DWPath::hasOpenSubpath() const { return !_elements.empty() && _elements.back().kind != Kind::Close; }

DWRect DWPath::boundingBox() const
{
    if (_elements.empty())
        return {};
    DWPoint low = _elements.front().to, high = low;
    bool isFinite = true;
    auto include = [&](DWPoint point) {
        // Needs its own flag, because std::min and std::max would silently drop a NaN given as
        // their second argument.
        isFinite &= std::isfinite(point.x) && std::isfinite(point.y);
        low = {std::min(low.x, point.x), std::min(low.y, point.y)};
        high = {std::max(high.x, point.x), std::max(high.y, point.y)};
    };
    for (const Element& element : _elements) {
        include(element.to);
        // Control points may lie off the curve, so the box can be larger than the drawn shape.
        // Those of other kinds carry no meaning and are left out.
        if (element.kind == Kind::Curve)
            std::ranges::for_each(element.controls, include);
    }
    return isFinite ? DWRect(low, {high.x - low.x, high.y - low.y}) : DWRect();
}

DWPath DWPath::transformed(const DWAffineTransform& transform) const
{
    DWPath result = *this;
    // Moving the end and control points is enough, since an affine map of a Bézier curve is the
    // curve of the mapped points.
    for (Element& element : result._elements) {
        element.to = transform.apply(element.to);
        for (DWPoint& control : element.controls)
            control = transform.apply(control);
    }
    return result;
}

} // namespace lumavex

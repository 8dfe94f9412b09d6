/*
 * Turns a path into the outline of its stroke. Each subpath is flattened into a polyline, with
 * short chords in place of curves. Each chord then adds a rectangle, and each corner where two
 * chords meet adds a join. A closed line gets one more join at its start, and an open one gets a
 * disc at both ends for round caps.
 */
#include <lumavex/platform/base/Numbers.h>
#include <lumavex/platform/graphics/DWPath.h>

#include <algorithm>
#include <cmath>

namespace lumavex {

// An outline is the union of a quadrilateral for each segment and a piece for each join and cap.
// All the pieces turn the same way, so the non-zero rule fills their overlaps once.

namespace {

struct Polyline {
    std::vector<DWPoint> points;
    bool isClosed = false;

    // Drops a point that coincides with the last one, so that no segment has zero length:
    // addStroke divides by that length.
    void add(DWPoint point)
    {
        if (points.empty() || !isNear(points.back(), point))
            points.push_back(point);
    }
    static bool isNear(DWPoint a, DWPoint b) { return std::hypot(a.x - b.x, a.y - b.y) < 1e-9; }
};

DWPoint operator*(DWPoint point, double factor) { return {point.x * factor, point.y * factor}; }
double cross(DWPoint a, DWPoint b) { return a.x * b.y - a.y * b.x; }
double length(DWPoint vector) { return std::hypot(vector.x, vector.y); }

void addCurve(Polyline& line, const DWPath::Element& curve, double tolerance)
{
    constexpr int mostSegments = 256;
    const DWPoint start = line.points.back();
    const auto [first, second] = curve.controls;
    const double bend = std::max(length(start - first * 2 + second), length(first - second * 2 + curve.to));
    // With n chords the curve strays from them by at most 0.75 * bend / n², which is solved for n
    // here. A bend of 12 and a tolerance of 0.1 give the root of 90, about 9.5, so 10 chords.
    const int count = std::clamp(saturatingCast<int>(std::ceil(std::sqrt(0.75 * bend / tolerance))), 1, mostSegments);
    for (int i = 1; i <= count; ++i) {
        const double t = double(i) / count, u = 1 - t;
        line.add(start * (u * u * u) + first * (3 * u * u * t) + second * (3 * u * t * t) + curve.to * (t * t * t));
    }
}

std::vector<Polyline> flattened(const DWPath& path, double tolerance)
{
    using Kind = DWPath::Element::Kind;
    std::vector<Polyline> lines;
    for (const DWPath::Element& element : path.elements()) {
        if (element.kind == Kind::Move)
            lines.emplace_back();
        // A Move goes on to the last branch and adds its own point, so a curve or close after it
        // has a point to start from.
        Polyline& line = lines.back();
        if (element.kind == Kind::Curve) {
            addCurve(line, element, tolerance);
        } else if (element.kind == Kind::Close) {
            line.add(line.points.front());
            line.isClosed = true;
        } else {
            line.add(element.to);
        }
    }
    return lines;
}

void addConvexPiece(DWPath& outline, std::vector<DWPoint> corners)
{
    if (cross(corners[1] - corners[0], corners.back() - corners[0]) < 0)
        std::ranges::reverse(corners);
    outline.addPath(DWPath::withPolygon(corners));
}

void addDisc(DWPath& outline, DWPoint center, double diameter)
{
    outline.addPath(DWPath::withEllipseInRect(DWRect(center, {}).insetBy(-diameter / 2, -diameter / 2)));
}

/// `before` and `after` are the unit normals of the segments that meet.
void addJoin(DWPath& outline, DWPoint corner, DWPoint before, DWPoint after, const DWStrokeStyle& style)
{
    if (style.join == DWLineJoin::Round)
        return addDisc(outline, corner, style.width);

    constexpr double miterLimit = 10;
    // The gap is on the side away from the turn. Going along +x and then +y, the normals (0, 1)
    // and (-1, 0) have a cross product of 1, so a width of 2 gives -1 and puts the tip at (1, -1)
    // from the corner.
    const double outward = (cross(before, after) > 0 ? -style.width : style.width) / 2;
    const double onePlusCosine = 1 + before.x * after.x + before.y * after.y;
    // One plus the cosine is 2 / ratio², where the ratio is the miter's length to the width, so
    // the limit is 0.02. Past it, dividing by 2 puts the tip midway between the outer corners,
    // which leaves a bevel and avoids dividing by almost zero.
    const bool isTooSharp = onePlusCosine < 2 / (miterLimit * miterLimit);
    const DWPoint tip = (before + after) * (outward / (isTooSharp ? 2 : onePlusCosine));
    addConvexPiece(outline, {corner, corner + before * outward, corner + tip, corner + after * outward});
}

void addStroke(DWPath& outline, const Polyline& line, const DWStrokeStyle& style)
{
    std::vector<DWPoint> normals;
    for (std::size_t i = 1; i < line.points.size(); ++i) {
        const DWPoint from = line.points[i - 1], to = line.points[i];
        normals.push_back(DWPoint {from.y - to.y, to.x - from.x} * (1 / length(to - from)));
        const DWPoint side = normals.back() * (style.width / 2);
        addConvexPiece(outline, {from - side, to - side, to + side, from + side});
        if (i > 1)
            addJoin(outline, from, normals[i - 2], normals[i - 1], style);
    }
    // A line of a single point has no normals and adds nothing, not even a round cap.
    if (line.isClosed && !normals.empty()) {
        addJoin(outline, line.points.front(), normals.back(), normals.front(), style);
    } else if (style.cap == DWLineCap::Round && !normals.empty()) {
        addDisc(outline, line.points.front(), style.width);
        addDisc(outline, line.points.back(), style.width);
    }
}

} // namespace

DWPath DWPath::strokedOutline(const DWStrokeStyle& style, double tolerance) const
{
    DWPath outline;
    if (style.width > 0) {
        for (const Polyline& line : flattened(*this, tolerance))
            addStroke(outline, line, style);
    }
    return outline;
}

} // namespace lumavex

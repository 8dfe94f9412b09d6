/*
 * Builds window areas out of rectangles with whole-numbered edges. Shapes are rounded to such
 * edges first, and append then collects the pieces, dropping empty ones and joining rows.
 */
#include <lumavex/platform/window/DWSRegion.h>

#include <lumavex/platform/base/Numbers.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace lumavex {
namespace {

/// No window reaches beyond 16 bits.
double nearestEdge(double position) { return saturatingCast<std::int16_t>(std::round(position)); }

// Rounds the edges and not the size, so shapes that share an edge still meet without a gap. From
// 0.4 to 1.6 becomes 0 to 2, which holds the centres 0.5 and 1.5.
DWRect rectBetween(double left, double top, double right, double bottom)
{
    const DWPoint origin {nearestEdge(left), nearestEdge(top)};
    return {origin, {nearestEdge(right) - origin.x, nearestEdge(bottom) - origin.y}};
}

} // namespace

DWSRegion DWSRegion::withRect(const DWRect& rect)
{
    const DWRect area = rect.standardized();
    DWSRegion region;
    region.append(rectBetween(area.minX(), area.minY(), area.maxX(), area.maxY()));
    return region;
}

DWSRegion DWSRegion::withQuadrangle(const std::array<DWPoint, 4>& corners)
{
    const auto [top, bottom] = std::ranges::minmax(corners, {}, &DWPoint::y);
    DWSRegion region;
    for (int row = int(nearestEdge(top.y)); row < nearestEdge(bottom.y); ++row) {
        const double middle = row + 0.5;
        double left = HUGE_VAL;
        double right = -HUGE_VAL;
        for (std::size_t index = 0; index < corners.size(); ++index) {
            const DWPoint from = corners[index];
            const DWPoint to = corners[(index + 1) % corners.size()];
            // Only edges that cross the row's middle count. This skips level edges, which would
            // divide by zero below. For the corners (2, 0), (4, 2), (2, 4) and (0, 2), row 1 is
            // crossed at 0.5 and 3.5, which round to 1 and 4.
            if ((from.y <= middle) == (to.y <= middle))
                continue;
            const double crossing = std::lerp(from.x, to.x, (middle - from.y) / (to.y - from.y));
            left = std::min(left, crossing);
            right = std::max(right, crossing);
        }
        region.append(rectBetween(left, row, right, row + 1));
    }
    return region;
}

DWSRegion DWSRegion::intersection(const DWSRegion& other) const
{
    DWSRegion region;
    for (const DWRect& ours : _rects) {
        for (const DWRect& theirs : other._rects)
            region.append(ours.intersection(theirs));
    }
    return region;
}

bool DWSRegion::contains(DWPoint point) const
{
    return std::ranges::any_of(_rects, [point](const DWRect& rect) { return rect.contains(point); });
}

DWRect DWSRegion::bounds() const
{
    DWRect bounds;
    for (const DWRect& rect : _rects)
        bounds = bounds.unionWith(rect);
    return bounds;
}

// Only the last rectangle is a candidate for merging, so rows must come from top to bottom to be
// joined. Equality compares the lists, so the same area cut up differently counts as different.
void DWSRegion::append(const DWRect& rect)
{
    if (rect.isEmpty())
        return;
    if (!isEmpty() && rect.origin == DWPoint {_rects.back().minX(), _rects.back().maxY()}
        && rect.width() == _rects.back().width())
        _rects.back().size.height += rect.height();
    else
        _rects.push_back(rect);
}

} // namespace lumavex

/*
 * Works out points, rectangles and panels for the widgets' measuring and hit testing. The panel
 * functions build on the rounded rectangle ones, and `hitTestPanel` takes the content from
 * `measurePanel`, so the two can't drift apart.
 */
#include <lumavex/hud/widgets/LVUIGeometry.h>

#include <algorithm>
#include <numbers>

namespace lumavex {
namespace {

bool containsWithEdges(const DWRect& rect, DWPoint point)
{
    return point.x >= rect.minX() && point.x <= rect.maxX() && point.y >= rect.minY() && point.y <= rect.maxY();
}

} // namespace

bool LVUIDWPointWithinDistanceOfPoint(DWPoint a, DWPoint b, double distance)
{
    const DWPoint offset = a - b;
    return offset.x * offset.x + offset.y * offset.y <= distance * distance;
}

bool LVUIRoundRectContainsPoint(double radius, DWPoint point, const DWRect& rect)
{
    // Two overlapping strips cover all but the corners, and a circle at each corner of `core`
    // covers the rest. With radius 4 and a corner at the origin, (1, 1) is out, as 9 + 9 > 16,
    // while (2, 2) is in.
    const DWRect core = rect.insetBy(radius, radius);
    const DWPoint centers[]
        = {core.origin, {core.minX(), core.maxY()}, {core.maxX(), core.maxY()}, {core.maxX(), core.minY()}};
    return containsWithEdges(rect.insetBy(0, radius), point) || containsWithEdges(rect.insetBy(radius, 0), point)
        || std::ranges::any_of(
            centers, [&](DWPoint center) { return LVUIDWPointWithinDistanceOfPoint(point, center, radius); });
}

DWRect LVUIRectInsideRoundRect(const DWRect& rect, double radius)
{
    // The middle of an arc lies at 45 degrees, about 0.29 of the radius in from each side: 2.34
    // for a radius of 8.
    const double inset = radius * (1 - 1 / std::numbers::sqrt2);
    return rect.insetBy(inset, inset);
}

DWRect squareAround(DWPoint center, double radius) { return DWRect(center, {}).insetBy(-radius, -radius); }

DWPoint LVUIDWPointFlipInRect(DWPoint point, const DWRect& container)
{
    return {point.x, container.minY() + container.maxY() - point.y};
}

DWRect LVUIDWRectFlipInRect(const DWRect& rect, const DWRect& container)
{
    // Flipping swaps top and bottom, so the old top edge gives the new origin. In a container from
    // 0 to 100, 10 to 30 becomes 70 to 90.
    return {LVUIDWPointFlipInRect({rect.minX(), rect.maxY()}, container), rect.size};
}

LVUIMeasurements measurePanel(const DWRect& bounds, double radius)
{
    // The minimum leaves one unit between the corner arcs: 9 by 9 for a radius of 4.
    return {.bounds = bounds,
        .extent = bounds,
        .contentBounds = LVUIRectInsideRoundRect(bounds, radius).insetBy(1, 1),
        .minimumSize = DWSize {2 * radius + 1, 2 * radius + 1}};
}

LVUIPart hitTestPanel(DWPoint point, const DWRect& bounds, double radius)
{
    if (!LVUIRoundRectContainsPoint(radius, point, bounds))
        return LVUIPartNone;
    return measurePanel(bounds, radius).contentBounds->contains(point) ? LVUIPartContent : LVUIPartBody;
}

} // namespace lumavex

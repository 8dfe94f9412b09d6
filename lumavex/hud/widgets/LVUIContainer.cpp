/*
 * Measures, hit tests and draws a capsule whose height is fixed at 13 and whose two ends are
 * rounded independently. Each operation first turns the given bounds into the same capsule
 * rectangle, so the three agree even when the bounds are too narrow or of another height.
 */
#include <lumavex/hud/widgets/LVUIContainer.h>

#include <lumavex/hud/widgets/LVUIDrawing.h>
#include <lumavex/hud/widgets/LVUIGeometry.h>

#include <cmath>
#include <numbers>

namespace lumavex {
namespace {

constexpr double height = 13, radius = height / 2, leastWidth = 14;

// Keeps the origin and ignores the height given: 10 by 30 becomes 14 by 13.
DWRect capsuleIn(const DWRect& bounds) { return {bounds.origin, {std::fmax(leastWidth, bounds.width()), height}}; }

} // namespace

LVUIContainer::LVUIContainer(const Dictionary& options)
    : _roundsLeftEdge(options[LVUIWidgetContainerRoundLeftEdgeKey].boolValue())
    , _roundsRightEdge(options[LVUIWidgetContainerRoundRightEdgeKey].boolValue())
    , _isOutline(options[LVUIVariantKey].stringValue() == LVUIWidgetContainerOutlineVariant)
{
}

LVUIMeasurements LVUIContainer::measure(const DWRect& bounds) const
{
    const DWRect rect = capsuleIn(bounds);
    // A round end takes 7, just more than the radius of 6.5, so the content stays clear of the
    // arc. With both ends round, a width of 100 leaves 86.
    const double left = _roundsLeftEdge ? 7 : 1, right = _roundsRightEdge ? 7 : 1;
    return {.bounds = rect,
        .extent = rect,
        .contentBounds = DWRect(rect.minX() + left, rect.minY() + 1, rect.width() - left - right, height - 2),
        .naturalSize = DWSize {0, height},
        .minimumSize = DWSize {leastWidth, height},
        .maximumSize = DWSize {INFINITY, height}};
}

LVUIPart LVUIContainer::hitTest(DWPoint point, const DWRect& bounds) const
{
    const DWRect rect = capsuleIn(bounds);
    if (!rect.contains(point))
        return LVUIPartNone;
    if (measure(bounds).contentBounds->contains(point))
        return LVUIPartContent;
    // The ends may differ, so the half that holds the point decides which radius applies. Radius 0
    // makes it a plain rectangle.
    const bool isRound = point.x < rect.midX() ? _roundsLeftEdge : _roundsRightEdge;
    return LVUIRoundRectContainsPoint(isRound ? radius : 0, point, rect) ? LVUIPartBody : LVUIPartNone;
}

void LVUIContainer::render(DWContext& context, const DWRect& bounds) const
{
    constexpr double up = std::numbers::pi / 2, down = 3 * up;
    const DWRect rect = capsuleIn(bounds);
    DWPath path;
    // The path climbs the left end and comes down the right one; closing it adds the bottom edge.
    if (_roundsLeftEdge)
        path.addArc({rect.minX() + radius, rect.midY()}, radius, down, up, true);
    else
        path.moveTo(rect.origin).lineTo({rect.minX(), rect.maxY()});
    if (_roundsRightEdge)
        path.addArc({rect.maxX() - radius, rect.midY()}, radius, up, down, true);
    else
        path.lineTo({rect.maxX(), rect.maxY()}).lineTo({rect.maxX(), rect.minY()});
    path.closeSubpath();
    // The even-odd rule turns this second, inner shape into a hole, which leaves just the rim.
    if (_isOutline)
        path.addPath(DWPath::withRoundedRect(rect.insetBy(2, 1), radius - 1));
    context.setFillColor(DWColor::gray(1, 0.85));
    context.fill(path, DWFillRule::EvenOdd);
}

} // namespace lumavex

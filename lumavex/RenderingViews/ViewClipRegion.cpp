/*
 * Works out a view's corners and its visible region in window coordinates measured from the top.
 * The view's rectangle is first shrunk to whole points, and those limits then bound the view and
 * each of its ancestors.
 */
#include <lumavex/RenderingViews/ViewClipRegion.h>

#include <lumavex/platform/ui/ZKView.h>
#include <lumavex/platform/ui/ZKWindow.h>

namespace lumavex {
namespace {

using Corners = std::array<DWPoint, 4>;

/// NaN gives the low end.
double clamped(double value, double low, double high)
{
    // If high is below low, as for a view thinner than a point, low wins: 12 between 11 and 10
    // gives 11.
    return value > low ? std::min(value, std::max(low, high)) : low;
}

Corners cornersOfView(const ZKView& view, const DWRect& limits)
{
    const DWRect rect = view.bounds();
    Corners corners {{{rect.minX(), rect.maxY()}, {rect.maxX(), rect.maxY()}, {rect.maxX(), rect.minY()}, rect.origin}};
    for (DWPoint& corner : corners) {
        const DWPoint point = view.convertToView(corner, nullptr);
        corner = {clamped(point.x, limits.minX(), limits.maxX()),
            view.window()->frame().height() - clamped(point.y, limits.minY(), limits.maxY())};
    }
    return corners;
}

DWSRegion regionOfView(const ZKView& view, const DWRect& limits)
{
    // One hidden ancestor empties the whole result, because each level is intersected with the one
    // above it.
    if (view.isHidden())
        return {};
    const DWSRegion own = DWSRegion::withQuadrangle(cornersOfView(view, limits));
    return view.superview() ? own.intersection(regionOfView(*view.superview(), limits)) : own;
}

} // namespace

bool LVGetCornersAndDisplayClipRegionMatchingView(const ZKView& view, Corners* corners, DWSRegion* region)
{
    if (!view.window() || view.bounds().isEmpty())
        return false;
    const DWRect rect = view.convertToView(view.bounds(), nullptr);
    // Rounds inwards: x from 10.4 to 50.7 gives the origin 11 and the width floor(39.7) = 39, so
    // the limits are 11 and 50.
    const DWPoint origin {std::ceil(rect.minX()), std::ceil(rect.minY())};
    const DWRect limits(origin, {std::floor(rect.maxX() - origin.x), std::floor(rect.maxY() - origin.y)});
    if (corners)
        *corners = cornersOfView(view, limits);
    if (region)
        *region = regionOfView(view, limits);
    return true;
}

} // namespace lumavex

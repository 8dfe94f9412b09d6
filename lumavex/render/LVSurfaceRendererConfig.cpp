/*
 * Turns a configuration into the list of tiles that show it. The visible content is shared out
 * among the displays it crosses, and each share is cut into pieces no larger than the display's
 * device can draw. Every piece carries its display's device and the colour space to draw in.
 */
#include <lumavex/render/LVSurfaceRendererConfig.h>

#include <lumavex/platform/window/WindowServer.h>
#include <lumavex/render/LVDisplayList.h>

namespace lumavex {
namespace {

// The rectangle starts as the display's bounds and ends as its share of the picture.
struct DisplayPart {
    DWDirectDisplayID display;
    DWRect rect;
};

/// Moves the facing edges of two rectangles to the middle of the gap between them, and all others out to `whole`.
bool divideAlong(
    double DWPoint::* position, double DWSize::* length, const DWRect& whole, DWRect& first, DWRect& second)
{
    const double firstEnd = first.origin.*position + first.size.*length;
    // Leaves both rectangles as they were, so that divideBetween() can try the next order or axis
    // with them.
    if (firstEnd > second.origin.*position)
        return false;
    // For displays at 0 to 1000 and 1000 to 2000 and a whole of 900 to 1300, this is 1000 - 900 =
    // 100: the first gets 900 to 1000 and the second 1000 to 1300.
    const double amount = (firstEnd + second.origin.*position) / 2 - whole.origin.*position;
    first = second = whole;
    first.size.*length = amount;
    second.origin.*position += amount;
    second.size.*length -= amount;
    return true;
}

bool divideBetween(const DWRect& whole, DWRect& a, DWRect& b)
{
    return divideAlong(&DWPoint::x, &DWSize::width, whole, a, b)
        || divideAlong(&DWPoint::x, &DWSize::width, whole, b, a)
        || divideAlong(&DWPoint::y, &DWSize::height, whole, a, b)
        || divideAlong(&DWPoint::y, &DWSize::height, whole, b, a);
}

/// One or two displays share all of the rectangle, so that what is off them is ready when the window is dragged.
std::vector<DisplayPart> partsByDisplay(const DWRect& rect, DWPoint windowOrigin)
{
    std::vector<DisplayPart> parts;
    for (DWDirectDisplayID display : LVGetActiveDisplayList()) {
        // Brings global bounds into the window's coordinates: a display at x 1440 lies at 440 for
        // a window at 1000.
        if (const DWRect bounds = LVDisplayBounds(display).offsetBy(-windowOrigin.x, -windowOrigin.y);
            bounds.intersects(rect))
            parts.push_back({display, bounds});
    }
    if (parts.size() == 1) {
        parts[0].rect = rect;
    } else if (parts.size() != 2 || !divideBetween(rect, parts[0].rect, parts[1].rect)) {
        // With three displays or more, or two that overlap, each gets just what lies on it.
        for (DisplayPart& part : parts)
            part.rect = part.rect.intersection(rect);
    }
    return parts;
}

DWSize largestSurfaceOn(const LVGraphicsDeviceRef& device, DWSize wanted)
{
    if (!device)
        return wanted;
    const auto [width, height] = device->openGLCapabilities().maximumViewportSize;
    const double scale = WindowServer::shared()->scale();
    // The limit is in pixels and the result in points. Rounding down keeps a piece within it: 4097
    // pixels at scale 2 give 2048 points.
    return {std::floor(width / scale), std::floor(height / scale)};
}

} // namespace

std::vector<DWRect> gridOverRect(const DWRect& rect, DWSize limit)
{
    // A step of zero would keep the loops below from ending.
    if (limit.isEmpty())
        return {rect};
    std::vector<DWRect> pieces;
    for (double y = rect.minY(); y < rect.maxY(); y += limit.height) {
        // A width of 2500 with a limit of 1024 gives pieces of 1024, 1024 and 452.
        for (double x = rect.minX(); x < rect.maxX(); x += limit.width)
            pieces.push_back(rect.intersection({{x, y}, limit}));
    }
    return pieces;
}

DWColorSpaceRef LVSurfaceRendererConfig::forcedContentColorSpace() const
{
    if (!drawsWithEdgecraftCompatibleColors)
        return nullptr;
    static const DWColorSpaceRef space = DWColorSpace::createCalibratedRGB(
        {0.95F, 1.0F, 1.089F}, 2.2, {0.454F, 0.243F, 0.015F, 0.353F, 0.674F, 0.090F, 0.157F, 0.083F, 0.720F});
    return space;
}

std::vector<LVSurfaceRendererTileDescription> LVSurfaceRendererConfig::tileDescriptions() const
{
    // No descriptions means no tiles, which is how hiding takes the surfaces down.
    if (!isHot())
        return {};
    std::vector<LVSurfaceRendererTileDescription> descriptions;
    for (const auto& [display, rect] :
        partsByDisplay(visibleRect.intersection(contentRect).integral(), windowCoverage.origin)) {
        const auto colorSpace
            = drawsWithEdgecraftCompatibleColors ? DWColorSpace::deviceRGB() : LVDisplayCopyColorSpace(display);
        const auto device = LVGraphicsDevice::graphicsDeviceForDisplayID(display);
        for (const DWRect& piece : gridOverRect(rect, largestSurfaceOn(device, rect.size)))
            descriptions.push_back({piece, colorSpace, device});
    }
    return descriptions;
}

} // namespace lumavex

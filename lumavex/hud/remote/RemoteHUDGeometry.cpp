/*
 * Adds pill outlines to a context and fits shapes into rectangles on whole device pixels.
 */
#include <lumavex/hud/remote/RemoteHUDGeometry.h>

#include <lumavex/platform/graphics/DWContext.h>

#include <cmath>
#include <numbers>

namespace lumavex {

// Replaces the current path. The rectangle should be at least as wide as high, since the straight
// edges run between the two end circles' centres.
void add_pillbox_path(DWContext& context, const DWRect& rect)
{
    const double r = rect.height() / 2;
    DWPath pill;
    pill.moveTo({rect.minX() + r, rect.minY()});
    pill.addArc({rect.minX() + r, rect.minY() + r}, r, 3 * std::numbers::pi / 2, std::numbers::pi / 2, true);
    pill.lineTo({rect.maxX() - r, rect.maxY()});
    pill.addArc({rect.maxX() - r, rect.minY() + r}, r, std::numbers::pi / 2, 3 * std::numbers::pi / 2, true);
    pill.closeSubpath();
    context.beginPath();
    context.addPath(pill);
}

DWRect integral_rect_with_aspect_ratio_for_rect(const DWContext& context, DWSize size, const DWRect& rect)
{
    const double scale = std::min(rect.width() / size.width, rect.height() / size.height);
    const double w = size.width * scale, h = size.height * scale;
    const DWRect device = context.convertToDeviceSpace(DWRect(rect.midX() - w / 2, rect.midY() - h / 2, w, h));
    // Rounding outwards in device space, say 10.3 to 20.2 becoming 10 to 21, keeps edges sharp but
    // can pass the rectangle by under a pixel.
    const double left = std::floor(device.minX()), bottom = std::floor(device.minY());
    return context.convertToUserSpace(
        DWRect(left, bottom, std::ceil(device.maxX()) - left, std::ceil(device.maxY()) - bottom));
}

} // namespace lumavex

/*
 * Holds the geometry and drawing that plain controls share: fitting an image into a frame,
 * building one-line text, and painting plates, focus rings, strokes and text lines. The drawing
 * functions take the context that is current when they are called.
 */
#include <lumavex/platform/ui/ControlStyle.h>

#include <lumavex/platform/graphics/DWContext.h>
#include <lumavex/platform/graphics/TextLayout.h>
#include <lumavex/platform/ui/ZKView.h>

#include <cmath>

namespace lumavex {

DWRect scaledImageRect(DWSize size, const DWRect& frame, ZKImageScaling scaling)
{
    if (scaling == ZKImageScaling::AxesIndependently)
        return frame;
    // The tighter side decides: 200 by 100 in a frame of 100 by 100 gives 0.5, so the image
    // becomes 100 by 50.
    double scale
        = scaling == ZKImageScaling::None ? 1 : std::fmin(frame.width() / size.width, frame.height() / size.height);
    if (scaling == ZKImageScaling::ProportionallyDown)
        scale = std::fmin(scale, 1);
    // Negative insets grow the empty rectangle at the centre by half the scaled size on each side.
    return DWRect(frame.center(), {}).insetBy(-scale * size.width / 2, -scale * size.height / 2);
}

ZKAttributedStringRef styledText(
    std::string_view text, const ZKFontRef& font, const ZKColor& color, ZKTextAlignment alignment)
{
    return std::make_shared<ZKAttributedString>(text,
        Dictionary {{ZKFontAttributeName, font}, {ZKForegroundColorAttributeName, color},
            {ZKParagraphStyleAttributeName, ZKParagraphStyle {alignment, ZKLineBreakMode::TruncatingTail}}});
}

void drawPlate(const DWRect& rect, double radius, const ZKColor& fill)
{
    DWContext& port = currentGraphicsPort();
    port.setFillColor(ControlStyle::outline);
    port.fill(DWPath::withRoundedRect(rect, radius));
    port.setFillColor(fill);
    // The outline is what this smaller fill leaves uncovered, and a radius smaller by 1 keeps the
    // border even round the corners.
    port.fill(DWPath::withRoundedRect(rect.insetBy(1, 1), radius - 1));
}

void drawFocusRing(const DWRect& rect, double radius)
{
    DWContext& port = currentGraphicsPort();
    const DWContext::SavedState saved(port);
    port.setDrawsFocusRings(true);
    port.fill(DWPath::withRoundedRect(rect, radius));
}

void drawGlyphLine(const std::vector<DWPoint>& points, const ZKColor& color)
{
    DWPath path;
    for (DWPoint point : points)
        path.lineTo(point);
    DWContext& port = currentGraphicsPort();
    const DWContext::SavedState saved(port);
    port.setStrokeColor(color);
    port.setStrokeStyle({1.5, DWLineCap::Round, DWLineJoin::Round});
    port.stroke(path);
}

DWRect drawTextLine(const ZKAttributedString& text, const DWRect& rect)
{
    const TextLayout layout(text, rect.width());
    const double height = std::ceil(layout.size().height);
    // A text height of 14.3 becomes 15; centred on 11 that would start at 3.5, which is rounded to
    // 4.
    const DWRect line(rect.minX(), std::round(rect.midY() - height / 2), rect.width(), height);
    layout.drawInRect(currentGraphicsContext(), line);
    return line;
}

} // namespace lumavex

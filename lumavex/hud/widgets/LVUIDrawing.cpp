/*
 * Holds the painting steps that the widgets share. Functions that alter the graphics state save it
 * first and restore it on return, but the caller's clip and blend mode stay in force inside them;
 * `LVUIBackground` and `LVUIImage` rely on that when they draw the banner.
 */
#include <lumavex/hud/widgets/LVUIDrawing.h>

namespace lumavex {

DWGradient grayGradient(double bottomLevel, double topLevel, double alpha)
{
    return DWGradient({grayLevel(bottomLevel, alpha), grayLevel(topLevel, alpha)});
}

void fillWithRisingGradient(DWContext& context, const DWPath& shape, const DWRect& rect, const DWGradient& gradient)
{
    const DWContext::SavedState saved(context);
    context.clip(shape);
    context.drawLinearGradient(gradient, rect.origin, {rect.minX(), rect.maxY()}, {true, true});
}

DWPath outlineWithin(const DWRect& rect, double radius)
{
    // Half a unit in, because a stroke spreads to both sides of its path: for an edge at 0 the
    // path runs at 0.5 and the line covers 0 to 1.
    return DWPath::withRoundedRect(rect.insetBy(0.5, 0.5), radius);
}

void strokeOutline(DWContext& context, const DWRect& rect, double radius, const DWColor& color, double width)
{
    const DWContext::SavedState saved(context);
    context.setStrokeColor(color);
    context.setLineWidth(width);
    context.stroke(outlineWithin(rect, radius));
}

void LVUIDWContextDraw3PartBanner(DWContext& context, const DWRect& rect, double fraction, const DWGradient& lower,
    const DWColor& line, const DWGradient& upper)
{
    auto band = [&](double bottom, double top) { return DWRect(rect.minX(), bottom, rect.width(), top - bottom); };
    auto fill = [&](const DWRect& area, const DWGradient& gradient) {
        if (!area.isEmpty())
            fillWithRisingGradient(context, DWPath::withRect(area), area, gradient);
    };
    // For a height of 24 and a fraction of 0.5 the split is at 12, and the line covers 11.5 to
    // 12.5.
    const double split = rect.minY() + fraction * rect.height();

    // Without antialiasing each pixel belongs to exactly one of the three.
    const DWContext::SavedState saved(context);
    context.setShouldAntialias(false);
    // At a fraction of 0 or 1 half of the line would fall outside `rect`.
    context.clipToRect(rect);
    fill(band(rect.minY(), split - 0.5), lower);
    context.setFillColor(line);
    context.fillRect(band(split - 0.5, split + 0.5));
    fill(band(split + 0.5, rect.maxY()), upper);
}

} // namespace lumavex

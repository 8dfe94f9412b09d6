/*
 * Paints a rounded panel as a gradient face with an outline around it, and leaves measuring and
 * hit testing to the shared panel geometry. All three use the one corner radius read from the
 * options, or 11 without one.
 */
#include <lumavex/hud/widgets/LVUIPopUpBackground.h>

#include <lumavex/hud/widgets/LVUIDrawing.h>
#include <lumavex/hud/widgets/LVUIGeometry.h>
#include <lumavex/hud/widgets/Picture.h>

namespace lumavex {

LVUIPopUpBackground::LVUIPopUpBackground(const Dictionary& options)
    : _cornerRadius(options[LVUIWidgetPopUpBackgroundCornerRadiusKey].as<double>().value_or(11))
{
}

LVUIMeasurements LVUIPopUpBackground::measure(const DWRect& bounds) const
{
    return measurePanel(bounds, _cornerRadius);
}

LVUIPart LVUIPopUpBackground::hitTest(DWPoint point, const DWRect& bounds) const
{
    return hitTestPanel(point, bounds, _cornerRadius);
}

void LVUIPopUpBackground::render(DWContext& context, const DWRect& bounds) const
{
    // One unit is left for the outline, and the face's radius drops by one to match: 10 inside 11.
    const DWRect inner = bounds.insetBy(1, 1);
    Picture::ofShape(context, inner, DWPath::withRoundedRect(inner, _cornerRadius - 1), grayGradient(17, 42, 0.92))
        .drawWithInnerShadows(context, {{{0, -1}, 1, DWColor::gray(1, 0.5)}});
    strokeOutline(context, bounds, _cornerRadius, DWColor::gray(0, 0.95));
}

} // namespace lumavex

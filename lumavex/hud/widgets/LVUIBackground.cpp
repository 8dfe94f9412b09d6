/*
 * Paints the panel behind a control bar and answers for its geometry. The constructor settles
 * radius, split and look from the options. `render` then takes the bordered or the square path,
 * while `measure` and `hitTest` pass the radius to the shared panel geometry, so that both agree
 * on where the content lies.
 */
#include <lumavex/hud/widgets/LVUIBackground.h>

#include <lumavex/hud/widgets/LVUIDrawing.h>
#include <lumavex/hud/widgets/LVUIGeometry.h>
#include <lumavex/hud/widgets/Picture.h>

namespace lumavex {

// Only an explicit false takes the border away; a missing option leaves it on.
LVUIBackground::LVUIBackground(const Dictionary& options)
    : _cornerRadius(options[LVUIWidgetBackgroundCornerRadiusKey].as<double>().value_or(8))
    , _highlightedFraction(options[LVUIWidgetBackgroundHighlightedFractionKey].as<float>().value_or(0.5F))
    , _isBordered(options[LVUIWidgetBackgroundBorderKey] != Value(false))
{
}

LVUIMeasurements LVUIBackground::measure(const DWRect& bounds) const { return measurePanel(bounds, _cornerRadius); }

LVUIPart LVUIBackground::hitTest(DWPoint point, const DWRect& bounds) const
{
    return hitTestPanel(point, bounds, _cornerRadius);
}

void LVUIBackground::render(DWContext& context, const DWRect& bounds) const
{
    if (_isBordered)
        renderBordered(context, bounds);
    else
        renderSquare(context, bounds);
}

void LVUIBackground::renderSquare(DWContext& context, const DWRect& rect) const
{
    constexpr double alpha = 0.92;
    context.clipToRect(rect);
    // Copy puts the panel's own alpha of 0.92 in place of what was there instead of blending with
    // it, and the clip keeps that within `rect`.
    context.setBlendMode(DWBlendMode::Copy);
    // The option counts from the top, the banner from the bottom: 0.25 becomes 0.75, and the
    // lighter band fills the top quarter.
    LVUIDWContextDraw3PartBanner(context, rect, 1 - _highlightedFraction, grayGradient(17, 25, alpha),
        grayLevel(30, alpha), grayGradient(35, 60, alpha));
    context.setBlendMode(DWBlendMode::Normal);
    context.setFillColor(DWColor::gray(0, alpha));
    context.fillRect({rect.minX(), rect.maxY() - 1, rect.width(), 1});
    context.setFillColor(DWColor::gray(0.35, alpha));
    context.fillRect({rect.minX(), rect.maxY() - 2, rect.width(), 1});
}

void LVUIBackground::renderBordered(DWContext& context, const DWRect& rect) const
{
    constexpr double alpha = 0.97;
    const DWRect inner = rect.insetBy(1, 1);
    Picture::byDrawing(context, inner,
        [&](DWContext& layer) {
            layer.clip(DWPath::withRoundedRect(inner, _cornerRadius - 1));
            layer.setBlendMode(DWBlendMode::Copy);
            LVUIDWContextDraw3PartBanner(layer, inner, 1 - _highlightedFraction, grayGradient(12, 19, alpha),
                grayLevel(25, alpha), grayGradient(30, 45, alpha));
        })
        .drawWithInnerShadows(context,
            {{{0, 1}, 1, DWColor::gray(0, 0.5)}, {{0, -1}, 0, DWColor::gray(1, 0.15)},
                {{0, 1}, 0, grayLevel(202, 0.09)}});

    // The stroke becomes a shape to clip to, so that a gradient can colour it, from 0.95 black at
    // the bottom to 0.5 at the top.
    fillWithRisingGradient(context, outlineWithin(rect, _cornerRadius).strokedOutline({}), rect,
        DWGradient({DWColor::gray(0, 0.95), DWColor::gray(0, 0.5)}));
}

} // namespace lumavex

/*
 * Draws a push button by choosing a set of colours for its variant and state, painting face and
 * outline into one picture, and placing that picture over a faint light line. Geometry comes from
 * the shared panel functions, with the same corner radius for measuring, hit testing and drawing.
 */
#include <lumavex/hud/widgets/LVUIButton.h>

#include <lumavex/hud/widgets/LVUIDrawing.h>
#include <lumavex/hud/widgets/LVUIGeometry.h>
#include <lumavex/hud/widgets/Picture.h>

namespace lumavex {
namespace {

constexpr double cornerRadius = 4;

struct Look {
    /// From the bottom up.
    std::vector<DWColor> gradient;
    DWColor highlight;
};

constexpr DWColor rgb(double red, double green, double blue) { return {red / 255, green / 255, blue / 255}; }

Look grayLook(double bottom, double top, double highlight)
{
    return {{grayLevel(bottom), grayLevel(top)}, grayLevel(highlight, 0.6)};
}

// Yellow needs an enabled button: a disabled yellow one falls through to the last line and gets
// the plain gray look, 42 to 71. Disabled and pressed exclude each other, since both are read from
// the one state option.
Look lookOf(std::string_view variant, LVUIState state)
{
    if (variant == LVUIWidgetButtonVariantYellow && state.isEnabled) {
        return state.isPressed ? Look {{rgb(254, 201, 5), rgb(248, 182, 80), rgb(252, 203, 156)}, rgb(253, 222, 196)}
                               : Look {{rgb(254, 231, 6), rgb(247, 209, 92), rgb(251, 233, 179)}, rgb(252, 243, 211)};
    }
    if (variant == LVUIWidgetButtonVariantDarkerGray)
        return state.isPressed ? grayLook(40, 70, 99) : grayLook(17, 49, 80);
    return state.isPressed ? grayLook(67, 96, 123) : grayLook(42, 71, 99);
}

} // namespace

LVUIButton::LVUIButton(const Dictionary& options)
    : _state(options)
    , _variant(options[LVUIVariantKey])
{
}

LVUIMeasurements LVUIButton::measure(const DWRect& bounds) const
{
    LVUIMeasurements measurements = measurePanel(bounds, cornerRadius);
    // Makes room for the light line that `render` casts one unit below: a button 20 high at y = 0
    // has an extent from -1 to 20.
    measurements.extent = bounds.unionWith(bounds.offsetBy(0, -1));
    return measurements;
}

LVUIPart LVUIButton::hitTest(DWPoint point, const DWRect& bounds) const
{
    return hitTestPanel(point, bounds, cornerRadius);
}

void LVUIButton::render(DWContext& context, const DWRect& bounds) const
{
    const Look look = lookOf(_variant.stringValue(), _state);
    const DWRect inner = bounds.insetBy(1, 1);
    // The outline is part of the picture, so the shadow below follows the whole button and not
    // just the inner face.
    const Picture button = Picture::byDrawing(context, bounds, [&](DWContext& layer) {
        Picture::ofShape(layer, inner, DWPath::withRoundedRect(inner, cornerRadius - 1), DWGradient(look.gradient))
            .drawWithInnerShadows(layer, {{{0, -1}, 1, look.highlight}, {{0, 1}, 0, DWColor::gray(1, 0.05)}});
        strokeOutline(layer, bounds, cornerRadius, DWColor::gray(0, 0.75), 1.025);
    });
    button.drawShadow(context, {{0, -1}, 0, DWColor::gray(1, 0.15)});
    button.draw(context, _state.isFocused);
}

} // namespace lumavex

/*
 * Draws a glyph or another image object, either as it is or recoloured with shadows that make it
 * look embossed. The constructor resolves the object once, and measuring and drawing both use it.
 * `render` works from the back to the front, with the pressed glow last.
 */
#include <lumavex/hud/widgets/LVUIImage.h>

#include <lumavex/hud/widgets/LVUIDrawing.h>
#include <lumavex/hud/widgets/LVUIGlyphs.h>
#include <lumavex/hud/widgets/Picture.h>

namespace lumavex {
namespace {

constexpr double glowRadius = 8, focusRingWidth = 2;

std::shared_ptr<const ZKObject> objectFrom(const Value& value)
{
    if (value.isString())
        return LVUICopyImageWithName(value.stringValue());
    return value.objectValue();
}

Picture tinted(const DWContext& context, const Picture& picture)
{
    // A layer of its own is needed, because SourceIn keeps the gray banner only where something is
    // already drawn. Here that is the picture alone, whose shape survives while its colours are
    // replaced.
    return Picture::byDrawing(context, picture.rect(), [&](DWContext& layer) {
        picture.draw(layer);
        layer.setBlendMode(DWBlendMode::SourceIn);
        LVUIDWContextDraw3PartBanner(
            layer, picture.rect(), 0.5, grayGradient(208, 200), grayLevel(208), grayGradient(216, 216));
    });
}

} // namespace

LVUIImage::LVUIImage(const Dictionary& options)
    : _state(options)
    , _isEmbossed(options[LVUIVariantKey].stringValue() != LVUIWidgetImageNormalVariant)
    , _object(objectFrom(options[LVUIValueKey]))
{
}

LVUIMeasurements LVUIImage::measure(const DWRect& bounds) const
{
    // Pressed comes first because its margin of 8 also covers the focus ring's 2. A pressed image
    // of 20 by 20 has an extent of 36 by 36.
    const double margin = _state.isPressed ? glowRadius : _state.isFocused ? focusRingWidth : 0;
    return {.bounds = bounds,
        .extent = bounds.insetBy(-margin, -margin),
        .naturalSize = _object ? std::optional(Picture(_object, bounds).naturalSize()) : std::nullopt};
}

LVUIPart LVUIImage::hitTest(DWPoint point, const DWRect& bounds) const
{
    return bounds.contains(point) ? LVUIPartBody : LVUIPartNone;
}

void LVUIImage::render(DWContext& context, const DWRect& bounds) const
{
    const Picture picture = _isEmbossed ? tinted(context, {_object, bounds}) : Picture(_object, bounds);
    // Set after the tinting, so that an embossed picture is dimmed once, along with its shadows.
    if (!_state.isEnabled)
        context.setAlpha(0.5);
    if (_isEmbossed)
        picture.drawShadow(context, {{0, -1}, 1, DWColor::gray(0, 0.8)});
    picture.draw(context, _state.isFocused);
    if (_isEmbossed)
        picture.drawInnerShadow(context, {{0, -1}, 0, DWColor::gray(1, 0.75)});
    if (_state.isPressed)
        picture.drawShadow(context, {{}, glowRadius, DWColor::gray(1, _isEmbossed ? 1 : 0.5)});
}

} // namespace lumavex

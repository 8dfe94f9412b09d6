/*
 * Draws an image or layer, and makes shadows from its shape by drawing it again under other
 * graphics settings. byDrawing captures any drawing in an off-screen layer, and ofShape and
 * withInnerShadows build on it, the latter giving a new picture and leaving the old one alone.
 * drawInnerShadow relies on drawShadow, and both rely on draw.
 */
#include <lumavex/hud/widgets/Picture.h>

#include <lumavex/hud/widgets/LVUIDrawing.h>
#include <lumavex/platform/graphics/DWLayer.h>

#include <cmath>
#include <numbers>

namespace lumavex {

Picture::Picture(std::shared_ptr<const ZKObject> imageOrLayer, const DWRect& rect)
    : _object(std::move(imageOrLayer))
    , _rect(rect)
{
}

Picture Picture::byDrawing(const DWContext& context, const DWRect& rect, const std::function<void(DWContext&)>& draw)
{
    // The layer is sized in device pixels: an 8 by 8 rectangle at double scale gets 16 by 16. A
    // flipped context gives negative sizes, hence the absolute values.
    const DWSize pixels = context.convertToDeviceSpace(rect.size);
    const auto layer
        = rect.isEmpty() ? nullptr : DWLayer::create(&context, {std::abs(pixels.width), std::abs(pixels.height)});
    // For an empty rectangle, or when no layer can be made, the callback is not run and the
    // picture draws nothing.
    if (layer) {
        layer->context().scaleCTM(layer->size().width / rect.width(), layer->size().height / rect.height());
        // The shift follows the scaling, so it counts in the rectangle's units, not in pixels.
        layer->context().translateCTM(-rect.minX(), -rect.minY());
        draw(layer->context());
    }
    return {layer, rect};
}

Picture Picture::ofShape(const DWContext& context, const DWRect& rect, const DWPath& shape, const DWGradient& gradient)
{
    return byDrawing(context, rect, [&](DWContext& layer) { fillWithRisingGradient(layer, shape, rect, gradient); });
}

Picture Picture::withInnerShadows(const DWContext& context, Shadows shadows) const
{
    return byDrawing(context, _rect, [&](DWContext& layer) { drawWithInnerShadows(layer, shadows); });
}

DWSize Picture::naturalSize() const
{
    if (const auto* image = dynamic_cast<const DWImage*>(_object.get()))
        return image->size();
    const auto* layer = dynamic_cast<const DWLayer*>(_object.get());
    return layer ? layer->size() : DWSize();
}

void Picture::draw(DWContext& context, bool hasFocusRing) const
{
    // The ring is drawn with a first copy; the plain picture then goes on top, once the ring
    // setting is undone.
    if (hasFocusRing) {
        const DWContext::SavedState saved(context);
        context.setDrawsFocusRings(true);
        draw(context);
    }
    if (const auto* image = dynamic_cast<const DWImage*>(_object.get()))
        context.drawImage(_rect, *image);
    else if (const auto* layer = dynamic_cast<const DWLayer*>(_object.get()))
        context.drawLayer(_rect, *layer);
}

void Picture::drawWithInnerShadows(DWContext& context, Shadows shadows) const
{
    draw(context);
    for (const DWShadow& shadow : shadows)
        drawInnerShadow(context, shadow);
}

DWRect Picture::areaOf(const DWShadow& shadow) const
{
    return _rect.offsetBy(shadow.offset.width, shadow.offset.height).insetBy(-shadow.blur, -shadow.blur);
}

void Picture::drawShadow(DWContext& context, const DWShadow& shadow) const
{
    // The picture is drawn above the clip, and only its shadow falls back into it.
    const DWRect area = context.alignedToPixels(areaOf(shadow));
    // Lifts the picture's bottom edge to the top of the clip. For a rectangle from y 0 to 8, an
    // offset of -1 and a blur of 1, the area is -2 to 8 and the lift 8. The shadow's offset
    // becomes -1 - 8 = -9, which brings it back to where it belongs.
    const double lift = area.maxY() - _rect.minY();
    const DWContext::SavedState saved(context);
    // Clipping must come before the translation, or the clip would move along with the picture.
    context.clipToRect(area);
    context.translateCTM(0, lift);

    // Shadows are set in base space, which the current transform does not affect, so offset and
    // blur are converted by hand. At double scale a blur of 1 becomes (2, 2), and its length
    // divided by the square root of 2 is 2.
    const DWAffineTransform userToBase = context.CTM().then(context.baseCTM().inverted().value_or(DWAffineTransform()));
    const DWSize blur = userToBase.apply(DWSize {shadow.blur, shadow.blur});
    context.setShadow(DWShadow {userToBase.apply(DWSize {shadow.offset.width, shadow.offset.height - lift}),
        std::hypot(blur.width, blur.height) / std::numbers::sqrt2, shadow.color});
    draw(context);
}

void Picture::drawInnerShadow(DWContext& context, const DWShadow& shadow) const
{
    if (!_rect.intersects(areaOf(shadow)))
        return;
    // The shape takes the shadow's colour, which is then rubbed out wherever the shape's own shadow falls.
    const DWRect area = context.alignedToPixels(_rect.unionWith(areaOf(shadow)));
    // The separate layer confines the blend modes below to this shape, so what is already on the
    // context is not erased.
    context.beginTransparencyLayer(area);
    draw(context);
    context.setBlendMode(DWBlendMode::SourceIn);
    context.setFillColor(shadow.color);
    context.fillRect(area);
    context.setBlendMode(DWBlendMode::DestinationOut);
    // White is opaque, so the full strength of the shadow erases. With an offset of (0, -1) and no
    // blur, a shape from y 0 to 8 is erased up to 7, which leaves a strip along its top.
    drawShadow(context, {shadow.offset, shadow.blur, DWColor::white()});
    context.endTransparencyLayer();
}

} // namespace lumavex

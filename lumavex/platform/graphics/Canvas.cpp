/*
 * Puts marks on a Cairo surface together with their shadows, focus rings and clips. A mark comes
 * in through draw(), which either draws its ring or draws its shadow and then the mark itself.
 * Shadows and rings first become an alpha mask, which is then filled with a single colour. All of
 * this ends in drawClipped(), which makes a new Cairo context, sets up the chain of clips and
 * calls back for the painting.
 */
#include <lumavex/platform/graphics/Canvas.h>

#include <lumavex/platform/graphics/AlphaMask.h>
#include <lumavex/platform/graphics/ZKColor.h>

#include <cmath>

namespace lumavex {
namespace {

// The value of the mode is the index, so the table has to keep the order of DWBlendMode: SourceIn
// is 3 and finds CAIRO_OPERATOR_IN.
cairo_operator_t operatorOf(DWBlendMode mode)
{
    constexpr cairo_operator_t operators[] {CAIRO_OPERATOR_OVER, CAIRO_OPERATOR_SOURCE, CAIRO_OPERATOR_CLEAR,
        CAIRO_OPERATOR_IN, CAIRO_OPERATOR_OUT, CAIRO_OPERATOR_ATOP, CAIRO_OPERATOR_DEST_OVER, CAIRO_OPERATOR_DEST_IN,
        CAIRO_OPERATOR_DEST_OUT};
    return operators[int(mode)];
}

void setAntialiased(cairo_t* cairo, bool isAntialiased)
{
    cairo_set_antialias(cairo, isAntialiased ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

// The surface works on the buffer's own memory and doesn't own it, so the buffer has to outlive
// it. Canvas sees to that by declaring _pixels before _surface, which is therefore destroyed
// first.
CairoSurface surfaceOver(const PXPixelBuffer& pixels)
{
    return adopt(cairo_image_surface_create_for_data(
        pixels.baseAddress(), CAIRO_FORMAT_ARGB32, pixels.width(), pixels.height(), int(pixels.bytesPerRow())));
}

DWRect grown(const DWRect& rect, double margin) { return rect.insetBy(-margin, -margin); }

double deviationOf(const DWShadow& shadow) { return shadow.blur / 2; }
double reachOfRing(const Compositing& how) { return std::ceil(2 * how.focusRingWidth); }

/// Draws the mark over what is there, with nothing else of the graphics state.
void paintPlainly(cairo_t* cairo, const Mark& mark)
{
    if (mark.paint)
        return mark.paint(cairo);
    cairo_set_source(cairo, mark.source.get());
    trace(cairo, mark.shape, mark.rule);
    cairo_fill(cairo);
}

void paintBlended(cairo_t* cairo, const Mark& mark, const Compositing& how)
{
    if (how.blendMode == DWBlendMode::Normal && how.alpha == 1)
        return paintPlainly(cairo, mark);

    // Some of Cairo's operators reach beyond the shape that is filled, but none goes beyond the clip.
    trace(cairo, mark.shape, mark.rule);
    cairo_clip(cairo);
    // Cairo copies with alpha by mixing old and new, so there the alpha has to be in the source.
    const bool bakesAlpha = how.blendMode == DWBlendMode::Copy && how.alpha < 1;
    if (mark.paint) {
        // The group gathers everything the callback draws, so the blend mode and the alpha act on
        // the result once and not on each piece.
        cairo_push_group(cairo);
        mark.paint(cairo);
        cairo_pop_group_to_source(cairo);
    } else {
        cairo_set_source(cairo, mark.source.get());
    }
    if (bakesAlpha) {
        cairo_push_group(cairo);
        cairo_paint_with_alpha(cairo, how.alpha);
        cairo_pop_group_to_source(cairo);
    }
    cairo_set_operator(cairo, operatorOf(how.blendMode));
    // Clear ignores the alpha, since a partial one would leave some of the old pixels. A baked
    // alpha must not be applied twice.
    cairo_paint_with_alpha(cairo, bakesAlpha || how.blendMode == DWBlendMode::Clear ? 1 : how.alpha);
}

} // namespace

Canvas::Canvas(CairoSurface surface, const DWRect& bounds)
    : _surface(std::move(surface))
    , _bounds(bounds)
{
}

Canvas::Canvas(PXPixelBufferRef pixels)
    : _pixels(std::move(pixels))
    , _surface(surfaceOver(*_pixels))
    , _bounds({}, _pixels->encodedSize())
{
}

std::shared_ptr<Canvas> Canvas::createLayer(const DWRect& area) const
{
    const bool fits = DWBitmapLayout::allowsSize(saturatingCast<int>(area.width()), saturatingCast<int>(area.height()));
    const DWRect bounds = fits ? area : DWRect();
    CairoSurface surface = adopt(cairo_surface_create_similar(
        _surface.get(), CAIRO_CONTENT_COLOR_ALPHA, int(bounds.width()), int(bounds.height())));
    // With this offset the layer takes the same coordinates as its parent: for an area that starts
    // at x = 100, a mark at 100 lands in the first column.
    cairo_surface_set_device_offset(surface.get(), -bounds.minX(), -bounds.minY());
    return std::make_shared<Canvas>(std::move(surface), bounds);
}

CairoPattern Canvas::pattern() const { return adopt(cairo_pattern_create_for_surface(_surface.get())); }

DWRect Canvas::visibleArea(const Compositing& how) const
{
    return how.clip ? how.clip->bounds.intersection(_bounds) : _bounds;
}

DWRect Canvas::relevantArea(const Compositing& how) const
{
    const DWRect visible = visibleArea(how);
    if (visible.isEmpty())
        return {};
    if (how.focusRingWidth > 0 || !how.shadow)
        return grown(visible, reachOfRing(how));
    // The offset is taken back here: with a shadow 10 to the right, a shape up to 10 left of the
    // visible area, and further by the blur's reach, still casts into it.
    const DWRect casting = visible.offsetBy(-how.shadow->offset.width, -how.shadow->offset.height);
    return visible.unionWith(grown(casting, AlphaMask::reachOfBlur(deviationOf(*how.shadow))));
}

void Canvas::draw(const Mark& mark, const Compositing& how)
{
    const DWRect extent = mark.shape.boundingBox();
    // A shape outside the visible area passes this test, because its shadow or ring may still
    // reach inside.
    if ((!mark.source && !mark.paint) || extent.isEmpty() || visibleArea(how).isEmpty())
        return;
    if (how.focusRingWidth > 0)
        return drawFocusRing(mark, how);
    if (how.shadow)
        drawShadow(mark, how);
    drawClipped(extent, how, [&](cairo_t* cairo) { paintBlended(cairo, mark, how); });
}

void Canvas::drawShadow(const Mark& mark, const Compositing& how)
{
    const DWShadow& shadow = *how.shadow;
    const double reach = AlphaMask::reachOfBlur(deviationOf(shadow));
    const DWRect cast = mark.shape.boundingBox().offsetBy(shadow.offset.width, shadow.offset.height);
    // Pixels up to one reach outside the visible area still blur into it. Nothing further counts,
    // which bounds the mask for a huge shape: with 0 to 100 visible and a reach of 15 it spans -15
    // to 115 at most.
    const DWRect area = grown(cast, reach).intersection(grown(visibleArea(how), reach)).integral();
    if (area.isEmpty())
        return;
    AlphaMask mask(area, [&](cairo_t* cairo) {
        cairo_translate(cairo, shadow.offset.width, shadow.offset.height);
        setAntialiased(cairo, how.isAntialiased);
        // Alpha and blend mode are left out here because drawMask() applies them to the finished
        // shadow.
        paintPlainly(cairo, mark);
    });
    mask.blur(deviationOf(shadow));
    drawMask(mask.pattern(), area, shadow.color, how);
}

void Canvas::drawFocusRing(const Mark& mark, const Compositing& how)
{
    constexpr double ringAlpha = 0.8;
    const DWRect area = grown(mark.shape.boundingBox(), reachOfRing(how)).intersection(relevantArea(how)).integral();
    if (area.isEmpty())
        return;
    AlphaMask mask(area, [&](cairo_t* cairo) { paintPlainly(cairo, mark); });
    mask.replaceWithRing(how.focusRingWidth);
    drawMask(mask.pattern(), area, ZKKeyboardFocusIndicatorColor.withAlpha(ringAlpha), how);
}

void Canvas::drawMask(const CairoPattern& mask, const DWRect& area, DWColor color, const Compositing& how)
{
    color.alpha *= how.alpha;
    drawClipped(area, how, [&](cairo_t* cairo) {
        cairo_set_operator(cairo, operatorOf(how.blendMode));
        cairo_set_source(cairo, patternOf(color).get());
        cairo_mask(cairo, mask.get());
    });
}

void Canvas::drawClipped(const DWRect& area, const Compositing& how, const std::function<void(cairo_t*)>& paint)
{
    const DWRect touched = area.intersection(visibleArea(how)).integral();
    if (touched.isEmpty())
        return;
    if (_pixels && !isUsable())
        _surface = surfaceOver(*_pixels);
    const CairoHandle handle(cairo_create(_surface.get()));
    cairo_t* cairo = handle.get();
    cairo_rectangle(cairo, touched.minX(), touched.minY(), touched.width(), touched.height());
    cairo_clip(cairo);

    std::vector<cairo_pattern_t*> masks;
    for (const Clip* clip = how.clip.get(); clip; clip = clip->outer.get()) {
        setAntialiased(cairo, clip->isAntialiased);
        trace(cairo, clip->shape, clip->rule);
        cairo_clip(cairo);
        if (clip->mask)
            masks.push_back(clip->mask.get());
    }
    setAntialiased(cairo, how.isAntialiased);

    // A soft clip mixes the canvas as it was with the canvas as it would be. Plain drawing has no need of the former.
    const bool needsBackdrop = how.blendMode != DWBlendMode::Normal;
    for (std::size_t i = 0; i < masks.size(); ++i) {
        cairo_push_group(cairo);
        if (needsBackdrop) {
            cairo_set_source_surface(cairo, _surface.get(), 0, 0);
            cairo_paint(cairo);
        }
    }
    paint(cairo);
    // Each turn takes the innermost group and puts it through one mask onto the group around it,
    // or at last onto the canvas. With a backdrop, masks of 0.5 and 0.25 leave 1/8 of the new
    // picture and 7/8 of the old.
    for (cairo_pattern_t* mask : masks) {
        cairo_pop_group_to_source(cairo);
        // Popping a group brings back the state from before its push, so the operator that the
        // painting chose is gone and this one has to be set.
        cairo_set_operator(cairo, needsBackdrop ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
        cairo_mask(cairo, mask);
    }
}

} // namespace lumavex

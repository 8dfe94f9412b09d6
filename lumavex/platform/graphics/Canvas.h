#pragma once

#include <lumavex/platform/graphics/Cairo.h>
#include <lumavex/platform/graphics/DWContext.h>

namespace lumavex {

// Private to the platform layer. Everything here is measured in pixels from the top left.

/// One thing to draw: a shape and what fills it.
struct Mark {
    DWPath shape;
    /// Null draws nothing.
    CairoPattern source;
    DWFillRule rule = DWFillRule::NonZero;
    /// Takes the place of the source for what only draws itself, such as text. It stays inside the shape.
    std::function<void(cairo_t*)> paint;
};

/// One narrowing of the clip, and the ones before it. Immutable, so saved states share it.
struct Clip {
    std::shared_ptr<const Clip> outer;
    DWPath shape;
    DWFillRule rule = DWFillRule::NonZero;
    bool isAntialiased = true;
    /// Its alpha scales what is drawn; may be null.
    CairoPattern mask;
    /// Of this clip within all the outer ones.
    DWRect bounds;
};

/// The part of the graphics state that decides how a mark reaches the canvas.
struct Compositing {
    std::shared_ptr<const Clip> clip;
    double alpha = 1;
    DWBlendMode blendMode = DWBlendMode::Normal;
    bool isAntialiased = true;
    std::optional<DWShadow> shadow;
    /// Positive while focus rings are drawn.
    double focusRingWidth = 0;
};

/// A Cairo surface, with what Cairo lacks: shadows, focus rings, soft clips, and blend modes that stay
/// inside the shape. Cairo's errors are lasting, so each mark has a Cairo context of its own, and a
/// bitmap gets a new surface when a mark has spoiled the old one.
class Canvas {
public:
    Canvas(CairoSurface surface, const DWRect& bounds);
    explicit Canvas(PXPixelBufferRef pixels);

    [[nodiscard]] bool isUsable() const { return cairo_surface_status(_surface.get()) == CAIRO_STATUS_SUCCESS; }

    /// A transparent canvas of the same kind over `area`, which has whole edges.
    [[nodiscard]] std::shared_ptr<Canvas> createLayer(const DWRect& area) const;

    [[nodiscard]] const DWRect& bounds() const { return _bounds; }
    [[nodiscard]] CairoPattern pattern() const;
    /// What can be drawn on.
    [[nodiscard]] DWRect visibleArea(const Compositing& how) const;
    /// Where a shape has an effect on the visible area, be it only by its shadow or its ring.
    [[nodiscard]] DWRect relevantArea(const Compositing& how) const;

    void draw(const Mark& mark, const Compositing& how);

private:
    void drawShadow(const Mark& mark, const Compositing& how);
    void drawFocusRing(const Mark& mark, const Compositing& how);
    void drawMask(const CairoPattern& mask, const DWRect& area, DWColor color, const Compositing& how);
    void drawClipped(const DWRect& area, const Compositing& how, const std::function<void(cairo_t*)>& paint);

    const PXPixelBufferRef _pixels;
    CairoSurface _surface;
    const DWRect _bounds;
};

} // namespace lumavex

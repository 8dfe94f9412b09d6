/*
 * Turns drawing calls in user space into marks in canvas pixels and hands them to the canvas of
 * the topmost state. Each state holds the transform, clip and other settings together with the
 * canvas to draw on, and saving pushes a copy. A transparency layer is such a state with a canvas
 * of its own; its end takes it off the stack and draws that canvas as one mark with the settings
 * beneath. The current path stands apart from the stack and is kept in device space.
 */
#include <lumavex/platform/graphics/DWContext.h>

#include <lumavex/platform/graphics/Canvas.h>
#include <lumavex/platform/graphics/DWLayer.h>

#include <algorithm>
#include <cairo-pdf.h>
#include <cmath>

namespace lumavex {

struct DWContext::State {
    std::shared_ptr<Canvas> canvas;
    DWAffineTransform transform;
    Compositing compositing;
    DWColor fillColor;
    DWColor strokeColor;
    DWStrokeStyle strokeStyle;
    /// Only the end of its transparency layer takes such a state off the stack.
    bool beginsLayer = false;
};

DWContext::DWContext(std::shared_ptr<Canvas> canvas, double height, double scale)
    : _height(height)
    , _scale(scale)
    , _states {{std::move(canvas), baseCTM()}}
{
}

DWContext::~DWContext() = default;

std::unique_ptr<DWContext> DWContext::createBitmap(int width, int height, double scale)
{
    if (!DWBitmapLayout::allowsSize(width, height))
        return nullptr;
    return createWithPixelBuffer(PXPixelBuffer::create(width, height, kPXPixelFormatType_32BGRA), scale);
}

std::unique_ptr<DWContext> DWContext::createWithPixelBuffer(PXPixelBufferRef buffer, double scale)
{
    if (!buffer || buffer->pixelFormat() != kPXPixelFormatType_32BGRA)
        return nullptr;
    auto canvas = std::make_shared<Canvas>(buffer);
    if (!canvas->isUsable())
        return nullptr;
    std::unique_ptr<DWContext> context(new DWContext(std::move(canvas), buffer->height(), scale));
    context->_pixels = std::move(buffer);
    return context;
}

Data DWContext::PDFDataByDrawing(DWSize size, const std::function<void(DWContext&)>& draw)
{
    if (size.isEmpty())
        return {};
    using Output = std::vector<std::uint8_t>;
    Output output;
    constexpr auto append = [](void* closure, const unsigned char* bytes, unsigned count) {
        auto& written = *static_cast<Output*>(closure);
        written.insert(written.end(), bytes, bytes + count);
        return CAIRO_STATUS_SUCCESS;
    };
    const CairoSurface surface = adopt(cairo_pdf_surface_create_for_stream(append, &output, size.width, size.height));
    DWContext context(std::make_shared<Canvas>(surface, DWRect({}, size)), size.height, 1);
    draw(context);
    // Finishing writes out the rest of the document, so the bytes are complete only after it. An
    // earlier error of the surface is lasting, so the status below shows it too.
    cairo_surface_finish(surface.get());
    return cairo_surface_status(surface.get()) == CAIRO_STATUS_SUCCESS ? Data(std::move(output)) : Data();
}

DWImageRef DWContext::createImage() const
{
    const DWImageRef live = DWImage::createWithPixelBuffer(_pixels, DWBitmapLayout::nativeBitmapInfo);
    return live ? DWImage::create(live->layout(), Data::copying(live->data().bytes())) : nullptr;
}

DWImageRef DWContext::imageOf(std::unique_ptr<DWContext> context)
{
    return context ? DWImage::createWithPixelBuffer(context->_pixels, DWBitmapLayout::nativeBitmapInfo) : nullptr;
}

DWContext::State& DWContext::state() { return _states.back(); }

void DWContext::saveGState()
{
    _states.emplace_back(state());
    // The copy must not count as the start of a layer, or endTransparencyLayer() would stop at it
    // and not at the real one.
    state().beginsLayer = false;
}

void DWContext::restoreGState()
{
    // The first state stays, and so does one that begins a layer, so surplus restores inside a
    // layer can't leave it.
    if (_states.size() > 1 && !state().beginsLayer)
        _states.pop_back();
}

const DWAffineTransform& DWContext::CTM() const { return _states.back().transform; }
// The new transform applies before the old ones: after scaling by 2, translating by 10 moves by 20
// pixels.
void DWContext::concatCTM(const DWAffineTransform& transform) { state().transform = transform.then(CTM()); }
DWAffineTransform DWContext::userToCanvas() const { return CTM().then({1, 0, 0, -1, 0, _height}); }

void DWContext::setFillColor(const DWColor& color) { state().fillColor = color; }
void DWContext::setStrokeColor(const DWColor& color) { state().strokeColor = color; }
void DWContext::setStrokeStyle(const DWStrokeStyle& style) { state().strokeStyle = style; }
void DWContext::setLineWidth(double width) { state().strokeStyle.width = width; }
void DWContext::setAlpha(double alpha) { state().compositing.alpha = alpha > 0 ? std::min(alpha, 1.0) : 0; }
void DWContext::setBlendMode(DWBlendMode mode) { state().compositing.blendMode = mode; }
void DWContext::setShouldAntialias(bool shouldAntialias) { state().compositing.isAntialiased = shouldAntialias; }

void DWContext::setShadow(const std::optional<DWShadow>& shadow)
{
    constexpr double greatestBlur = 500;
    std::optional<DWShadow>& inPixels = state().compositing.shadow;
    inPixels.reset();
    if (shadow && shadow->color.alpha > 0
        && std::isfinite(shadow->offset.width + shadow->offset.height + shadow->blur)) {
        // Canvas y grows downwards, hence the sign: at a scale of 2, an offset of (3, -4) with a
        // blur of 5 becomes (6, 8) with 10.
        inPixels = {{shadow->offset.width * _scale, -shadow->offset.height * _scale},
            std::clamp(shadow->blur * _scale, 0.0, greatestBlur), shadow->color};
    }
}

void DWContext::setDrawsFocusRings(bool drawsFocusRings)
{
    constexpr double ringWidth = 2;
    state().compositing.focusRingWidth = drawsFocusRings ? ringWidth * _scale : 0;
}

void DWContext::clip(const DWPath& path, DWFillRule rule)
{
    Compositing& how = state().compositing;
    DWPath shape = path.transformed(userToCanvas());
    const DWRect extent = shape.boundingBox();
    const DWRect bounds = how.clip ? extent.intersection(how.clip->bounds) : extent;
    // The new link points at the old one and leaves it unchanged, so saved states keep their clip.
    // The path is already in pixels, and later transforms don't move it.
    how.clip = std::make_shared<Clip>(Clip {how.clip, std::move(shape), rule, how.isAntialiased, nullptr, bounds});
}

void DWContext::clipToMask(const DWRect& rect, const DWImage& mask)
{
    clipToRect(rect);
    // Links are shared and const, so the mask goes into a copy that takes the place of the one
    // just added.
    auto masked = std::make_shared<Clip>(*state().compositing.clip);
    masked->mask = placed(patternOf(mask), uprightPlacement(mask.size(), rect).then(userToCanvas()));
    state().compositing.clip = std::move(masked);
}

DWRect DWContext::clipBoundingBox() const
{
    const DWRect visible = _states.back().canvas->visibleArea(_states.back().compositing);
    const auto toUser = userToCanvas().inverted();
    return toUser && !visible.isEmpty() ? toUser->apply(visible) : DWRect();
}

void DWContext::draw(const Mark& mark) { state().canvas->draw(mark, state().compositing); }

void DWContext::fill(const DWPath& path, DWFillRule rule)
{
    draw({path.transformed(userToCanvas()), patternOf(state().fillColor), rule});
}

DWPath DWContext::outlineOf(const DWPath& path) const
{
    constexpr double toleranceInPixels = 0.03;
    // Strokes are outlined in user space, so an uneven scale stretches the line too, and the
    // tolerance has to shrink by the larger scale: at 2 by 0.5 it is 0.03 / 2 = 0.015.
    const double magnification = std::max(std::hypot(CTM().a, CTM().b), std::hypot(CTM().c, CTM().d));
    return path.strokedOutline(_states.back().strokeStyle, toleranceInPixels / magnification);
}

void DWContext::stroke(const DWPath& path)
{
    draw({outlineOf(path).transformed(userToCanvas()), patternOf(state().strokeColor)});
}

void DWContext::frameRect(const DWRect& rect, double width)
{
    DWPath band = DWPath::withRect(rect);
    // Even-odd filling leaves the hole open. When the bands meet there is no hole, and the whole
    // rectangle is filled.
    if (const DWRect hole = rect.insetBy(width, width); !hole.isEmpty())
        band.addPath(DWPath::withRect(hole));
    fill(band, DWFillRule::EvenOdd);
}

void DWContext::clearRect(const DWRect& rect)
{
    // The mark needs a source even though Clear has no use for its colour, since Canvas::draw()
    // drops a mark without one. The state's alpha, shadow and focus ring don't take part.
    state().canvas->draw({DWPath::withRect(rect).transformed(userToCanvas()), patternOf(DWColor::clear())},
        {state().compositing.clip, 1, DWBlendMode::Clear, state().compositing.isAntialiased});
}

void DWContext::drawLinearGradient(
    const DWGradient& gradient, DWPoint start, DWPoint end, DWGradientExtension extension)
{
    // In the gradient's own space it runs from x = 0 to x = 1.
    const DWPoint along = end - start;
    // For start (10, 20) and end (110, 20), x = 0.5 lands at (60, 20) in user space. Two equal
    // points leave no inverse, and nothing is drawn.
    const DWAffineTransform placement
        = DWAffineTransform {along.x, along.y, -along.y, along.x, start.x, start.y}.then(userToCanvas());
    const auto fromCanvas = placement.inverted();
    if (!fromCanvas)
        return;
    const DWRect visible = fromCanvas->apply(state().canvas->visibleArea(state().compositing).integral());
    const double from = extension.beforeStart ? visible.minX() : std::max(visible.minX(), 0.0);
    const double to = extension.afterEnd ? visible.maxX() : std::min(visible.maxX(), 1.0);
    if (!(from < to))
        return;

    CairoPattern pattern = adopt(cairo_pattern_create_linear(0, 0, 1, 0));
    for (const auto& [location, color] : gradient.stops())
        cairo_pattern_add_color_stop_rgba(pattern.get(), location, color.red, color.green, color.blue, color.alpha);
    draw({DWPath::withRect({from, visible.minY(), to - from, visible.height()}).transformed(placement),
        placed(std::move(pattern), placement)});
}

void DWContext::drawImage(const DWRect& rect, const DWImage& image, const DWRect& area)
{
    draw({DWPath::withRect(area).transformed(userToCanvas()),
        placed(patternOf(image), uprightPlacement(image.size(), rect).then(userToCanvas()))});
}

void DWContext::drawLayer(const DWRect& rect, const DWLayer& layer)
{
    const DWContext& source = *layer._context;
    // User space starts at the bottom, so spare height in the canvas lies at its top: with a
    // canvas 11 high and a layer of 10.5, the content begins at 0.5.
    const DWRect content = DWRect({}, layer.size()).offsetBy(0, source._height - layer.size().height);
    const DWAffineTransform placement
        = DWAffineTransform::translation(0, -content.minY()).then(uprightPlacement(content.size, rect));

    // Replaying a recording changes it, and a bitmap layer may be drawn on again after a PDF has taken it.
    const std::scoped_lock lock(layer._mutex);
    CairoPattern pattern = source._pixels ? patternOf(*source.createImage()) : source._states.front().canvas->pattern();
    draw({DWPath::withRect(rect).transformed(userToCanvas()),
        placed(std::move(pattern), placement.then(userToCanvas()))});
}

void DWContext::beginTransparencyLayer(const std::optional<DWRect>& bounds)
{
    // Taken before the state is reset, and larger than the visible area if there is a shadow or
    // ring, because content outside can still reach in by it.
    DWRect area = state().canvas->relevantArea(state().compositing);
    if (bounds)
        area = area.intersection(userToCanvas().apply(*bounds));
    saveGState();
    // This comes after saving, which clears the flag in the new state.
    state().beginsLayer = true;
    state().canvas = state().canvas->createLayer(area.integral());
    state().compositing = {.isAntialiased = state().compositing.isAntialiased};
}

void DWContext::endTransparencyLayer()
{
    // The search runs from the top, so it finds the innermost layer, and states saved inside it
    // and never restored go with it.
    const auto first = std::ranges::find_if(_states.rbegin(), _states.rend(), &State::beginsLayer);
    if (first == _states.rend())
        return;
    const std::shared_ptr<Canvas> layer = first->canvas;
    _states.erase(std::prev(first.base()), _states.end());
    draw({DWPath::withRect(layer->bounds()), layer->pattern()});
}

DWPath DWContext::takePath()
{
    // The path is emptied even when the transform has no inverse. Going through device space keeps
    // points in place when the transform changes: 10 added at a scale of 2 is 20, and reads as 5
    // at a scale of 4.
    const DWPath path = std::exchange(_path, {});
    const auto toUser = CTM().inverted();
    return toUser ? path.transformed(*toUser) : DWPath();
}

void DWContext::replacePathWithStrokedPath() { addPath(outlineOf(takePath())); }

} // namespace lumavex

/*
 * Draws a view with its subviews, and records what has to be drawn again. A rectangle that needs
 * display goes, in the view's own coordinates, to the backing layer if there is one, and word of
 * it goes to the window's display. Drawing descends through drawTree: the view draws itself, then
 * each subview maps its coordinates onto its superview's and does the same. Bitmaps and PDF pages
 * take the same path, with a Rendering value settling what becomes of layers.
 */
#include <lumavex/platform/base/Numbers.h>
#include <lumavex/platform/base/ZKException.h>
#include <lumavex/platform/compositor/RZLayer.h>
#include <lumavex/platform/graphics/DWContext.h>
#include <lumavex/platform/ui/WindowDisplay.h>
#include <lumavex/platform/ui/ZKView.h>
#include <lumavex/platform/ui/ZKWindow.h>

#include <cmath>

namespace lumavex {
namespace {

constexpr double focusRingWidth = 4;

} // namespace

const ZKGraphicsContext& currentGraphicsContext()
{
    const ZKGraphicsContext* context = ZKGraphicsContext::currentContext();
    if (!context)
        throw ZKException(ZKInternalInconsistencyException, "There is no current graphics context to draw into.");
    return *context;
}

DWContext& currentGraphicsPort() { return currentGraphicsContext().graphicsPort(); }

void ZKView::viewWillDraw()
{
    for (const auto& subview : std::vector(_subviews))
        subview->viewWillDraw();
}

void ZKView::setNeedsDisplayInRect(const DWRect& rect) { invalidate(rect.intersection(drawingArea())); }

void ZKView::setKeyboardFocusRingNeedsDisplayInRect(const DWRect& rect)
{
    // Outset without asking for the focus, because drawingArea leaves the ring out once the focus
    // has gone, and the old ring must still be erased.
    invalidate(rect.insetBy(-focusRingWidth, -focusRingWidth));
}

void ZKView::invalidate(const DWRect& rect)
{
    if (rect.isEmpty())
        return;
    _needsDisplay = true;
    if (_layerDelegate)
        _layer->setNeedsDisplayInRect(rect);
    // A view with a layer names no area of the window, as its picture is in the layer, but the
    // display still has to hear of the change.
    if (_window)
        _window->_display->invalidate(_layer ? DWRect() : convertToView(rect, nullptr));
}

void ZKView::invalidatePlaceInSuperview()
{
    if (_window && !_layer)
        invalidate(drawingArea());
}

bool ZKView::hasKeyboardFocus() const
{
    return _window && _window->isKeyWindow() && _window->firstResponder().get() == this;
}

DWRect ZKView::drawingArea() const
{
    const ZKFocusRingType type = _focusRingType == ZKFocusRingType::Default ? defaultFocusRingType() : _focusRingType;
    // With the focus, bounds of 100 by 20 at the origin become 108 by 28 at (-4, -4).
    return type != ZKFocusRingType::None && hasKeyboardFocus() ? bounds().insetBy(-focusRingWidth, -focusRingWidth)
                                                               : bounds();
}

void ZKView::drawSelf(DWContext& context, ZKGraphicsContext::Destination destination)
{
    const DWRect dirty = context.clipBoundingBox().intersection(drawingArea());
    if (dirty.isEmpty())
        return;
    const DWContext::SavedState saved(context);
    if (wantsDefaultClipping())
        context.clipToRect(drawingArea());
    const ZKGraphicsContext current(context, isFlipped(), destination);
    // Cleared before drawRect, so that a view which invalidates itself while drawing stays marked.
    _needsDisplay = false;
    // When only the ring is dirty this rectangle is empty, yet drawRect still runs, with a clip
    // that reaches the ring.
    drawRect(dirty.intersection(bounds()));
}

void ZKView::drawTree(DWContext& context, Rendering rendering)
{
    // On paper a view draws itself afresh, unless its picture exists only as a layer.
    if (_layer && (rendering != Rendering::Print || !_layerDelegate)) {
        if (rendering != Rendering::SkipsLayers)
            _layer->renderInContext(context);
        // Subviews are left out here too: their layers are stacked inside this one.
        return;
    }
    using enum ZKGraphicsContext::Destination;
    drawSelf(context, rendering == Rendering::Print ? Elsewhere : Screen);
    const DWContext::SavedState saved(context);
    // This clip holds for the subviews only; the view's own ring was drawn before it.
    context.clipToRect(bounds());
    for (const auto& subview : std::vector(_subviews))
        subview->drawInSuperview(context, rendering);
}

void ZKView::drawInSuperview(DWContext& context, Rendering rendering)
{
    if (_isHidden)
        return;
    const DWContext::SavedState saved(context);
    context.concatCTM(transformToSuperview());
    drawTree(context, rendering);
}

void ZKView::drawOffScreen(DWContext& context, const DWRect& rect, Rendering rendering)
{
    viewWillDraw();
    context.translateCTM(-rect.minX(), -rect.minY());
    if (isFlipped())
        context.flipCTM(rect);
    context.clipToRect(rect);
    drawTree(context, rendering);
}

DWImageRef ZKView::imageOfRect(const DWRect& rect, double scale)
{
    // Rounds up, so that a partly covered pixel is kept: 10.2 points at scale 2 are 20.4 pixels,
    // hence 21.
    auto pixels = [scale](double length) { return saturatingCast<int>(std::ceil(length * scale)); };
    auto context = DWContext::createBitmap(pixels(rect.width()), pixels(rect.height()), scale);
    if (!context)
        return nullptr;
    drawOffScreen(*context, rect, Rendering::IncludesLayers);
    return DWContext::imageOf(std::move(context));
}

Data ZKView::dataWithPDFInsideRect(const DWRect& rect)
{
    beginDocument();
    // Ends the document on leaving the scope, after the PDF has been made or when drawing throws.
    const Subscription ending([this] { endDocument(); });
    return DWContext::PDFDataByDrawing(
        rect.size, [&](DWContext& page) { drawOffScreen(page, rect, Rendering::Print); });
}

} // namespace lumavex

/*
 * Shared helpers for the heads-up cells: they find the panel band behind a control, request
 * redraws, call the widget runtime for measurements and render images on the device's pixel grid.
 * They keep no state of their own; what they need comes in as arguments, and a missing result
 * comes back as None, null, the null rectangle or NaN.
 */
#include <lumavex/hud/CellSupport.h>

#include <lumavex/hud/LVUI.h>

#include <algorithm>
#include <cmath>

namespace lumavex {

LVHUDBackgroundTint LVHUD_backgroundTintBehindRect(const DWRect& rect, const ZKView* view)
{
    using enum LVHUDBackgroundTint;
    // The rectangle stays in the coordinates of `view` and is converted afresh for each ancestor.
    // A null view or an all-zero rectangle gives None.
    for (const ZKView* behind = view; behind && rect != DWRect(); behind = behind->superview()) {
        const auto* tinted = dynamic_cast<const LVHUDTintedBackground*>(behind);
        const auto tint = tinted ? tinted->LVHUD_backgroundTintForRect(behind->convertFromView(rect, view)) : None;
        // An opaque view ends the search even without a tint, since nothing behind it shows
        // through.
        if (tint != None || behind->isOpaque())
            return tint;
    }
    return None;
}

void LVHUD_setNeedsDisplayInRect(ZKView& view, const DWRect& rect)
{
    if (view.hasKeyboardFocus())
        view.setKeyboardFocusRingNeedsDisplayInRect(rect);
    else
        view.setNeedsDisplayInRect(rect);
}

bool keepsAxes(const DWAffineTransform& transform)
{
    // A turn by a quarter leaves rounding errors where there should be zeros.
    const double tolerance = 1e-12
        * std::max({std::abs(transform.a), std::abs(transform.b), std::abs(transform.c), std::abs(transform.d)});
    // The tolerance scales with the largest component: with a scale of 2, anything up to 2e-12
    // counts as zero.
    auto isZero = [&](double component) { return std::abs(component) <= tolerance; };
    return (isZero(transform.b) && isZero(transform.c)) || (isZero(transform.a) && isZero(transform.d));
}

std::shared_ptr<DWLayer> LVHUD_DWLayerForProposedRect(
    const ZKImage& image, const std::optional<DWRect>& proposedRect, const ZKGraphicsContext* context)
{
    if (!context || !keepsAxes(context->graphicsPort().CTM()))
        return nullptr;
    DWContext& port = context->graphicsPort();
    const DWRect pixels = port.convertToDeviceSpace(proposedRect.value_or(DWRect({}, image.size())));
    const DWRect whole = pixels.integral();
    auto layer = DWLayer::create(&port, whole.size);
    if (!layer)
        return nullptr;
    // Keeps the offset within a pixel: an image at device x 10.5, in a whole rectangle that starts
    // at 10, is drawn at 0.5. Without a proposed rectangle it fills the layer instead.
    const DWRect target = proposedRect ? DWRect(pixels.origin - whole.origin, pixels.size) : DWRect({}, whole.size);
    const ZKGraphicsContext drawing(layer->context());
    image.drawInRect(drawing, target, {}, DWBlendMode::Copy, 1);
    return layer;
}

std::string_view LVUISizeOf(const ZKCell& cell)
{
    if (cell.controlSize() == ZKControlSize::Mini)
        return LVUISizeMini;
    return cell.controlSize() == ZKControlSize::Small ? LVUISizeSmall : LVUISizeRegular;
}

DWRect GetLVUIMeasurement(const Dictionary& options, std::string_view key, const DWRect& bounds)
{
    return LVUIMeasuredRect(LVUICopyMeasurements(options, {key}, bounds).value_or(Dictionary()), key)
        .value_or(DWRectNull);
}

std::vector<std::string> withLimitBindings(std::vector<std::string> bindings)
{
    bindings.emplace_back(ZKMinValueBinding);
    bindings.emplace_back(ZKMaxValueBinding);
    return bindings;
}

double secondsOfLVTime(LVTime time)
{
    double seconds = 0;
    // setLVTimeValue passes this on, so a time without a value reaches its holder as NaN.
    return LVGetTimeInterval(&seconds, time) ? seconds : NAN;
}

} // namespace lumavex

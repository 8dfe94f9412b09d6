#include <lumavex/hud/CellSupport.h>

#include <lumavex/hud/LVUI.h>

#include <cmath>

namespace lumavex {

LVHUDBackgroundTint LVHUD_backgroundTintBehindRect(const DWRect& rect, const ZKView* view)
{
    using enum LVHUDBackgroundTint;
    for (const ZKView* behind = view; behind && rect != DWRect(); behind = behind->superview()) {
        const auto* tinted = dynamic_cast<const LVHUDTintedBackground*>(behind);
        const auto tint = tinted ? tinted->LVHUD_backgroundTintForRect(behind->convertFromView(rect, view)) : None;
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
    return LVGetTimeInterval(&seconds, time) ? seconds : NAN;
}

} // namespace lumavex

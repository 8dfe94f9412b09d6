#pragma once

#include <lumavex/core/LVTime.h>
#include <lumavex/platform/graphics/DWLayer.h>
#include <lumavex/platform/graphics/ZKImage.h>
#include <lumavex/platform/ui/ZKControl.h>

namespace lumavex {

/// What lies behind a control: nothing of note, or the upper or the lower band of a panel.
enum class LVHUDBackgroundTint : unsigned { None, Upper, Lower };

/// For a view whose colour the controls on it should match.
class LVHUDTintedBackground {
public:
    virtual ~LVHUDTintedBackground() = default;
    [[nodiscard]] virtual LVHUDBackgroundTint LVHUD_backgroundTintForRect(const DWRect& rect) const = 0;
};

/// That of the nearest tinted view, from `view` up, that shows behind a rectangle of it.
[[nodiscard]] LVHUDBackgroundTint LVHUD_backgroundTintBehindRect(const DWRect& rect, const ZKView* view);

/// With the focus ring around the rectangle, if the view has the focus.
void LVHUD_setNeedsDisplayInRect(ZKView& view, const DWRect& rect);

/// Whether the transform maps horizontal and vertical lines onto horizontal and vertical lines: it only scales,
/// moves, mirrors or turns by quarter turns.
[[nodiscard]] bool keepsAxes(const DWAffineTransform& transform);

/// The image drawn at the device resolution of the context into a layer of whole pixels, which the image widget can
/// take as its value. The image fills `proposedRect`, or else a rectangle of its own size at the origin. Null without
/// a context, or for one that turns the plane by other than quarter turns or shears it, since no upright grid of
/// pixels fits that.
[[nodiscard]] std::shared_ptr<DWLayer> LVHUD_DWLayerForProposedRect(
    const ZKImage& image, const std::optional<DWRect>& proposedRect, const ZKGraphicsContext* context);

/// The widget runtime's name for the size.
[[nodiscard]] std::string_view LVUISizeOf(const ZKCell& cell);
/// One rectangle that the widget runtime measures, or the null rectangle.
[[nodiscard]] DWRect GetLVUIMeasurement(const Dictionary& options, std::string_view key, const DWRect& bounds);

/// Those bindings, and those of the minimum and the maximum value.
[[nodiscard]] std::vector<std::string> withLimitBindings(std::vector<std::string> bindings);

/// NaN for a time that has no value.
[[nodiscard]] double secondsOfLVTime(LVTime time);

// The value of any cell or control as a time, which it holds as a number of seconds.

template <class T>
concept CellOrControl = std::derived_from<T, ZKCell> || std::derived_from<T, ZKControl>;

[[nodiscard]] LVTime LVTimeValue(const CellOrControl auto& holder)
{
    return LVMakeTimeWithTimeInterval(holder.doubleValue());
}

void setLVTimeValue(CellOrControl auto& holder, LVTime time) { holder.setDoubleValue(secondsOfLVTime(time)); }

void takeLVTimeValueFrom(CellOrControl auto& holder, const CellOrControl auto& sender)
{
    setLVTimeValue(holder, LVTimeValue(sender));
}

[[nodiscard]] TLTime TLTimeValue(const CellOrControl auto& holder)
{
    constexpr std::int32_t timescale = 90000;
    return TLTimeMakeWithSeconds(holder.doubleValue(), timescale);
}

void setTLTimeValue(CellOrControl auto& holder, TLTime time) { holder.setDoubleValue(time.seconds()); }

void takeTLTimeValueFrom(CellOrControl auto& holder, const CellOrControl auto& sender)
{
    setTLTimeValue(holder, TLTimeValue(sender));
}

} // namespace lumavex

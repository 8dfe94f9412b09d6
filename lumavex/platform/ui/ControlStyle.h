#pragma once

#include <lumavex/platform/base/Geometry.h>
#include <lumavex/platform/graphics/ZKAttributedString.h>
#include <lumavex/platform/graphics/ZKColor.h>
#include <lumavex/platform/graphics/ZKFont.h>

namespace lumavex {

enum class ZKImageScaling { ProportionallyDown, AxesIndependently, None, ProportionallyUpOrDown };

/// Where an image of that size goes, centred in a frame.
[[nodiscard]] DWRect scaledImageRect(DWSize size, const DWRect& frame, ZKImageScaling scaling);

/// The colours of the plain controls and of menus.
struct ControlStyle {
    static constexpr ZKColor accent = ZKAlternateSelectedControlColor;
    static constexpr ZKColor fill = ZKColor::gray(0.99);
    static constexpr ZKColor pressedFill = ZKColor::gray(0.84);
    static constexpr ZKColor menuFill = ZKColor::gray(0.98);
    static constexpr ZKColor outline = ZKColor::gray(0.68);
    static constexpr ZKColor separator = ZKColor::gray(0.86);

    [[nodiscard]] static constexpr ZKColor textColor(bool isEnabled) { return ZKColor::gray(isEnabled ? 0.12 : 0.64); }
};

/// One line, cut short with an ellipsis where it doesn't fit.
[[nodiscard]] ZKAttributedStringRef styledText(std::string_view text, const ZKFontRef& font, const ZKColor& color,
    ZKTextAlignment alignment = ZKTextAlignment::Left);

// These draw into the current graphics context.

/// A rounded rectangle with a thin outline.
void drawPlate(const DWRect& rect, double radius, const ZKColor& fill);
void drawFocusRing(const DWRect& rect, double radius);
/// A tick or a chevron.
void drawGlyphLine(const std::vector<DWPoint>& points, const ZKColor& color);
/// Centred vertically. Answers the rectangle that the line takes.
DWRect drawTextLine(const ZKAttributedString& text, const DWRect& rect);

} // namespace lumavex

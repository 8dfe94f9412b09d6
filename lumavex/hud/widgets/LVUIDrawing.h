#pragma once

#include <lumavex/platform/graphics/DWContext.h>

namespace lumavex {

// What the widgets paint with. Gradients run from the bottom up, and nothing here changes the graphics state.

/// Levels run from 0 to 255.
[[nodiscard]] constexpr DWColor grayLevel(double level, double alpha = 1) { return DWColor::gray(level / 255, alpha); }
[[nodiscard]] DWGradient grayGradient(double bottomLevel, double topLevel, double alpha = 1);

/// The gradient spans the height of `rect`.
void fillWithRisingGradient(DWContext& context, const DWPath& shape, const DWRect& rect, const DWGradient& gradient);

/// The rounded rectangle along which a line one unit wide lies just inside `rect`.
[[nodiscard]] DWPath outlineWithin(const DWRect& rect, double radius);
void strokeOutline(DWContext& context, const DWRect& rect, double radius, const DWColor& color, double width = 1);

/// Two bands, and between them a line one unit high, whose middle is `fraction` of the way up.
void LVUIDWContextDraw3PartBanner(DWContext& context, const DWRect& rect, double fraction, const DWGradient& lower,
    const DWColor& line, const DWGradient& upper);

} // namespace lumavex

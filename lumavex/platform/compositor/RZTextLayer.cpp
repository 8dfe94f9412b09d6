/*
 * Builds attributed text from the string, font and alignment, then lays it out with no width given
 * to measure it and within the bounds' width to draw it.
 */
#include <lumavex/platform/compositor/RZTextLayer.h>

#include <lumavex/platform/graphics/TextLayout.h>

#include <cmath>

namespace lumavex {

RZTextLayer::RZTextLayer()
    : _font(ZKFont::systemFontOfSize(36))
{
    // Alignment depends on the width that drawInContext lays out against, so new bounds make the
    // old drawing stale.
    setNeedsDisplayOnBoundsChange(true);
}

ZKAttributedString RZTextLayer::styledText() const
{
    return ZKAttributedString(_string.value_or(""),
        {{ZKFontAttributeName, _font}, {ZKForegroundColorAttributeName, DWColor::white()},
            {ZKParagraphStyleAttributeName, ZKParagraphStyle {_alignment, ZKLineBreakMode::Clipping}}});
}

DWSize RZTextLayer::preferredFrameSize() const
{
    // An unset or empty string skips layout and measures 0 by 0; a layout of 10.2 by 41.5 becomes
    // 11 by 42.
    const DWSize size = _string && !_string->empty() ? TextLayout(styledText()).size() : DWSize();
    return {std::ceil(size.width), std::ceil(size.height)};
}

void RZTextLayer::drawInContext(DWContext& context)
{
    TextLayout(styledText(), bounds().width()).drawInRect(ZKGraphicsContext(context, contentsAreFlipped()), bounds());
}

} // namespace lumavex

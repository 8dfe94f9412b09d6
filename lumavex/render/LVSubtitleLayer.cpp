/*
 * Passes the string on and asks for a redraw, hiding and emptying the layer when it is null.
 */
#include <lumavex/render/LVSubtitleLayer.h>

#include <lumavex/platform/graphics/DWContext.h>

namespace lumavex {

void LVSubtitleLayer::setString(ZKAttributedStringRef string)
{
    setHidden(!string);
    if (!string)
        setContents(nullptr);
    // The tests of string come first, since the move may empty it.
    _renderer.setString(std::move(string));
    setNeedsDisplay();
}

void LVSubtitleLayer::drawInContext(DWContext& context)
{
    const DWContext::SavedState saved(context);
    if (!contentsAreFlipped())
        context.flipCTM(bounds());
    _renderer.renderInContext(context, bounds());
}

} // namespace lumavex

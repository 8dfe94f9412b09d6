#include <lumavex/render/LVSubtitleRenderer.h>

#include <lumavex/platform/base/FourCharCode.h>

namespace lumavex {

LVSubtitleRenderer::LVSubtitleRenderer()
    : _subtitleRenderer(TextRendererCreate(fourCC("sbtl"), fourCC("tx3g"), 0))
{
}

void LVSubtitleRenderer::setString(ZKAttributedStringRef string)
{
    if (string == _string)
        return;
    _string = std::move(string);
    if (_string && _subtitleRenderer)
        TextRendererSetAttributedString(*_subtitleRenderer, _string);
}

void LVSubtitleRenderer::renderInContext(DWContext& context, const DWRect& rect)
{
    if (_string && _subtitleRenderer)
        // Drawing has nobody to tell: a subtitle that can't be drawn is simply not seen.
        std::ignore = TextRendererDoRender(*_subtitleRenderer, context, rect);
}

} // namespace lumavex

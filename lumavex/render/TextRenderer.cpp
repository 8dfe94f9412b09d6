/*
 * Plain functions over the renderer classes, so that callers need not know which class they hold.
 * Most forward straight to the matching method; creation also applies the initial properties, and
 * setting a string first checks that the renderer takes subtitles. The creator's caller owns the
 * renderer.
 */
#include <lumavex/render/TextRenderer.h>

#include <lumavex/render/Tx3gRenderer.h>

namespace lumavex {

TextRendererRef TextRendererCreate(Tetrakind mediaType, Tetrakind format, Tetrakind kind, const Dictionary& properties)
{
    TextRendererRef renderer = TextRendererBase::CreateTextRenderer(mediaType, format, kind);
    if (renderer)
        renderer->SetProperties(properties);
    return renderer;
}

// Taken by value, so the caller has to move its pointer in and is left with null.
void TextRendererDestroy(TextRendererRef renderer) { renderer.reset(); }

bool TextRendererIsDisplayDirty(const TextRendererBase& renderer) { return renderer.IsDisplayDirty(); }

Errstat TextRendererDoRender(
    TextRendererBase& renderer, DWContext& context, const DWRect& rect, const DWRect* secondRect)
{
    return renderer.Render(context, rect, secondRect);
}

std::int64_t TextRendererGetCurrentTime(const TextRendererBase& renderer, std::uint32_t* timeScale)
{
    // The scale may be 0, for a renderer without use for the time, so check it before dividing.
    if (timeScale)
        *timeScale = renderer.GetTimeScale();
    return renderer.GetCurrentTime();
}

Errstat TextRendererSetProperty(TextRendererBase& renderer, std::string_view key, const Value& value)
{
    return renderer.SetProperty(key, value);
}

void TextRendererSetTrackDimensions(TextRendererBase& renderer, float width, float height)
{
    renderer.SetTrackDimensions(width, height);
}

void TextRendererSetAttributedString(TextRendererBase& renderer, ZKAttributedStringRef string)
{
    if (auto* subtitles = dynamic_cast<Tx3gRenderer*>(&renderer))
        subtitles->SetAttributedString(std::move(string));
}

} // namespace lumavex

#pragma once

#include <lumavex/platform/graphics/ZKAttributedString.h>
#include <lumavex/render/TextRendererBase.h>

namespace lumavex {

// Timed text for callers that don't care which class draws it.

using TextRendererRef = std::unique_ptr<TextRendererBase>;

/// Media type "sbtl" with format "tx3g" gives a subtitle renderer, and "clcp" with "c608" a caption renderer.
/// Null for codes that nobody has registered.
[[nodiscard]] TextRendererRef TextRendererCreate(
    Tetrakind mediaType, Tetrakind format, Tetrakind kind, const Dictionary& properties = {});
void TextRendererDestroy(TextRendererRef renderer);

[[nodiscard]] bool TextRendererIsDisplayDirty(const TextRendererBase& renderer);
/// The context's y grows downwards.
Errstat TextRendererDoRender(
    TextRendererBase& renderer, DWContext& context, const DWRect& rect, const DWRect* secondRect = nullptr);
[[nodiscard]] std::int64_t TextRendererGetCurrentTime(
    const TextRendererBase& renderer, std::uint32_t* timeScale = nullptr);
Errstat TextRendererSetProperty(TextRendererBase& renderer, std::string_view key, const Value& value);
void TextRendererSetTrackDimensions(TextRendererBase& renderer, float width, float height);
/// Caption renderers ignore it.
void TextRendererSetAttributedString(TextRendererBase& renderer, ZKAttributedStringRef string);

} // namespace lumavex

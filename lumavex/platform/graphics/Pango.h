#pragma once

#include <lumavex/platform/graphics/Cairo.h>
#include <lumavex/platform/graphics/ZKFont.h>

#include <pango/pangocairo.h>

namespace lumavex {

// Private to the platform layer: where our types meet Pango's.

using PangoLayoutHandle = std::unique_ptr<PangoLayout, Releaser<g_object_unref>>;
using PangoFontHandle = std::unique_ptr<PangoFontDescription, Releaser<pango_font_description_free>>;

/// An empty layout for the calling thread. It is unhinted, so its measurements hold at every scale.
[[nodiscard]] PangoLayoutHandle createPangoLayout();
[[nodiscard]] PangoFontHandle pangoFontOf(const ZKFont& font);

} // namespace lumavex

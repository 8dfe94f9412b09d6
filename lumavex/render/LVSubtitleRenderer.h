#pragma once

#include <lumavex/render/TextRenderer.h>

namespace lumavex {

/// Draws one subtitle at a time.
class LVSubtitleRenderer {
public:
    LVSubtitleRenderer();

    /// Null draws nothing.
    void setString(ZKAttributedStringRef string);
    /// The context's y grows downwards.
    void renderInContext(DWContext& context, const DWRect& rect);

private:
    const TextRendererRef _subtitleRenderer;
    ZKAttributedStringRef _string;
};

} // namespace lumavex

#pragma once

#include <lumavex/render/Tx3gRenderer.h>

namespace lumavex {

/// Draws a subtitle as one or two centred lines of bold text, on a translucent band as wide as the rectangle.
///
/// The rectangle is usually the strip that the subtitle may fill, and the font's size is a third of its height.
/// For text that asks for its own formatting to be obeyed it is the whole picture, in which the text's box
/// places the band.
class SubtitleTx3gMorivaRenderer final : public Tx3gRenderer {
public:
    [[nodiscard]] static std::unique_ptr<TextRendererBase> CreateRenderer();

    Errstat Render(DWContext& context, const DWRect& rect, const DWRect* secondRect) override;
};

} // namespace lumavex

#pragma once

#include <lumavex/render/CEA608Renderer.h>

namespace lumavex {

/// Draws captions in a monospaced font, inside the caption-safe area of the largest 4:3 picture that the rectangle
/// holds.
class CEA608FCCMorivaRenderer final : public CEA608Renderer {
public:
    [[nodiscard]] static std::unique_ptr<TextRendererBase> CreateRenderer();

    Errstat Render(DWContext& context, const DWRect& rect, const DWRect* secondRect) override;

private:
    void draw(DWContext& context, const DWRect& rect) const;
};

} // namespace lumavex

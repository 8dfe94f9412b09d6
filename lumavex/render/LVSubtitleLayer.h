#pragma once

#include <lumavex/platform/compositor/RZLayer.h>
#include <lumavex/render/LVSubtitleRenderer.h>

namespace lumavex {

/// A band that shows a subtitle, sized to fit it.
class LVSubtitleLayer final : public RZLayer {
public:
    LVSubtitleLayer() { setNeedsDisplayOnBoundsChange(true); }

    /// Null hides the layer.
    void setString(ZKAttributedStringRef string);
    void drawInContext(DWContext& context) override;

private:
    LVSubtitleRenderer _renderer;
};

} // namespace lumavex

#pragma once

#include <lumavex/platform/graphics/DWImage.h>
#include <lumavex/render/LVSurfaceRendererTile.h>

namespace lumavex {

/// A tile that draws with 2-D graphics, straight into its surface's back buffer.
class LVSurfaceRendererSoftwareTile final : public LVSurfaceRendererTile {
public:
    ~LVSurfaceRendererSoftwareTile() override { setFrame(nullptr); }

    [[nodiscard]] std::string diagnosticString() const override { return "Software Tile"; }

private:
    [[nodiscard]] Dictionary pixelBufferAttributes() const override
    {
        return {{kPXPixelBufferDWImageCompatibilityKey, true}};
    }
    void render(const Picture& picture, WindowSurface& surface) override;
    void setFrame(const PXImageBufferRef& frame);

    PXImageBufferRef _frame;
    /// Shared with the other tiles that show the frame.
    DWImageRef _image;
};

} // namespace lumavex

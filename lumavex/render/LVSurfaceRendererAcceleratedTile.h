/*
 * Draws through a single OpenGL context, given at construction, which also settles the tile's
 * device and whether it can match colours.
 */
#pragma once

#include <lumavex/render/LVOpenGLContext.h>
#include <lumavex/render/LVSurfaceRendererTile.h>

namespace lumavex {

/// A tile that draws with OpenGL, and matches the frame's colours to its display's where the device can.
class LVSurfaceRendererAcceleratedTile final : public LVSurfaceRendererTile {
public:
    explicit LVSurfaceRendererAcceleratedTile(std::shared_ptr<LVOpenGLContext> context)
        : _glContext(std::move(context))
    {
    }

    [[nodiscard]] LVGraphicsDeviceRef graphicsDevice() const override { return _glContext->graphicsDevice(); }
    [[nodiscard]] std::string diagnosticString() const override;

private:
    [[nodiscard]] Dictionary pixelBufferAttributes() const override
    {
        return {{kPXPixelBufferOpenGLCompatibilityKey, true}};
    }
    // Null detaches the context from its drawable.
    void bindSurface(const std::shared_ptr<WindowSurface>& surface) override;
    void render(const Picture& picture, WindowSurface& surface) override;
    void drawTexture(const Picture& picture, double scale);
    [[nodiscard]] bool canMatchColors() const { return _glContext->openGLCapabilities().hasFragmentPrograms; }

    // Declared before the texture, so that it is released after it.
    const std::shared_ptr<LVOpenGLContext> _glContext;
    // The frame that _glTexture was made from; render() compares it with the next one to tell
    // whether the texture still serves.
    PXImageBufferRef _frameOfTexture;
    std::optional<LVOpenGLTexture> _glTexture;
};

} // namespace lumavex

#pragma once

#include <lumavex/platform/window/WindowSurface.h>
#include <lumavex/render/LVSurfaceRendererConfig.h>

namespace lumavex {

/// Shows a part of the frame in a surface of its own on the window. The surface is made when the tile first
/// displays, and goes with the tile. One thread at a time may use it.
class LVSurfaceRendererTile {
public:
    /// An accelerated tile if the device can give one, and else a software tile.
    [[nodiscard]] static std::unique_ptr<LVSurfaceRendererTile> tileForGraphicsDevice(
        const LVGraphicsDeviceRef& device);
    virtual ~LVSurfaceRendererTile() = default;

    [[nodiscard]] virtual LVGraphicsDeviceRef graphicsDevice() const { return nullptr; }
    [[nodiscard]] virtual std::string diagnosticString() const = 0;
    [[nodiscard]] Dictionary preferredAttributes() const;
    [[nodiscard]] const DWRect& contentRect() const { return _config.contentRect; }
    [[nodiscard]] const DWRect& surfaceRect() const { return _description.surfaceRect; }

    void configure(const LVSurfaceRendererConfig& config, const LVSurfaceRendererTileDescription& description);
    /// Null shows no frame. Nothing is drawn when nothing has changed.
    void display(const PXImageBufferRef& frame);

protected:
    /// All that decides the surface's pixels.
    struct Picture {
        PXImageBufferRef frame;
        std::optional<DWColor> backgroundColor;
        DWColorSpaceRef colorSpace;
        DWColorSpaceRef forcedContentColorSpace;
        DWSize surfaceSize;
        /// In points from the surface's bottom left corner.
        DWRect contentRect;

        bool operator==(const Picture&) const = default;
    };

    [[nodiscard]] virtual Dictionary pixelBufferAttributes() const = 0;
    /// The surface is new, has another size, or with null has gone.
    virtual void bindSurface(const std::shared_ptr<WindowSurface>&) { }
    virtual void render(const Picture& picture, WindowSurface& surface) = 0;

private:
    void ensureSurface();

    LVSurfaceRendererConfig _config;
    LVSurfaceRendererTileDescription _description;
    std::shared_ptr<WindowSurface> _surface;
    /// Nothing while the surface is new.
    std::optional<Picture> _drawn;
};

} // namespace lumavex

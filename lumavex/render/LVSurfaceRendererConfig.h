#pragma once

#include <lumavex/platform/graphics/DWColor.h>
#include <lumavex/render/LVGraphicsDevice.h>

namespace lumavex {

/// A part of the window that one tile covers, with what the display under it has.
struct LVSurfaceRendererTileDescription {
    DWRect surfaceRect;
    DWColorSpaceRef colorSpace;
    /// Null for a software tile.
    LVGraphicsDeviceRef graphicsDevice;

    bool operator==(const LVSurfaceRendererTileDescription&) const = default;
};

/// Where and how a surface renderer shows its frames. Rectangles are in points from the window's top left corner.
struct LVSurfaceRendererConfig {
    std::uint32_t connectionID = 0;
    std::uint32_t windowID = 0;
    bool isVisible = false;
    /// Where the whole frame goes.
    DWRect contentRect = DWRectNull;
    DWRect visibleRect = DWRectNull;
    /// The window's frame, in global display coordinates.
    DWRect windowCoverage = DWRectNull;
    std::optional<DWColor> backgroundColor;
    bool drawsWithEdgecraftCompatibleColors = false;

    /// Whether anything is to be seen.
    [[nodiscard]] bool isHot() const
    {
        return connectionID && windowID && isVisible && contentRect.intersects(visibleRect);
    }
    /// The space that frames are taken to be in whatever they say, or null.
    [[nodiscard]] DWColorSpaceRef forcedContentColorSpace() const;
    /// What is to be seen, cut up by display and then into pieces that the devices can draw.
    [[nodiscard]] std::vector<LVSurfaceRendererTileDescription> tileDescriptions() const;
};

/// Cuts a rectangle into rows of pieces, none larger than `limit`.
[[nodiscard]] std::vector<DWRect> gridOverRect(const DWRect& rect, DWSize limit);

} // namespace lumavex

#pragma once

#include <lumavex/platform/container/Track.h>
#include <lumavex/platform/media/PXPixelBuffer.h>
#include <lumavex/platform/playback/VideoSettings.h>

namespace lumavex {

// Work on BGRA pixel buffers. A canvas is opaque, and stays so, unless it was filled transparent.

/// Transparent instead when `isTransparent`.
void fill(PXPixelBuffer& canvas, std::array<std::uint8_t, 3> redGreenBlue, bool isTransparent = false);
/// Lays the picture over the canvas in that graphics mode; by default, by its alpha. `placement` maps its
/// pixels to the canvas's, and should leave them about the same size.
void paint(const PXPixelBuffer& picture, const DWAffineTransform& placement, PXPixelBuffer& canvas,
    const GraphicsMode& mode = {});
void adjustColors(PXPixelBuffer& canvas, const ColorAdjustments& adjustments);
/// Takes an interlaced picture's combing out, in place, as the hints say; nothing unless they change fields.
void joinFields(PXPixelBuffer& picture, const PictureHints& hints);

} // namespace lumavex

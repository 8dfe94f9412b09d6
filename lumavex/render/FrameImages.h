#pragma once

#include <lumavex/platform/graphics/SBImage.h>

namespace lumavex {

// Frames as images. Null gives null, and any thread may call them.

/// Of the clean aperture, without a copy. Null for pixels in a format that isn't packed RGB or 4:2:2.
[[nodiscard]] SBImageRef LVImageBufferCreateSBImage(const PXImageBufferRef& frame);
/// Of the whole frame, which is converted if it has to be.
[[nodiscard]] DWImageRef LVImageBufferCreateDWImage(const PXImageBufferRef& frame);

// The same, made once for all who show the frame. Each copy is a use, which a release ends; the frame and its
// image are kept until the last has ended. Releasing a frame that isn't in use does nothing.
[[nodiscard]] SBImageRef LVImageBufferCopySharedSBImage(const PXImageBufferRef& frame);
void LVImageBufferReleaseSharedSBImage(const PXImageBufferRef& frame);
[[nodiscard]] DWImageRef LVImageBufferCopySharedDWImage(const PXImageBufferRef& frame);
void LVImageBufferReleaseSharedDWImage(const PXImageBufferRef& frame);

/// The clean rectangle as images and contexts measure it.
[[nodiscard]] DWRect cleanRectFromBottomLeft(const PXImageBuffer& frame);
/// The wishes of a consumer that draws frames as 2-D images.
[[nodiscard]] const Dictionary& attributesForDrawingFrames();
/// Draws the image of a whole frame so that the frame's clean aperture fills `rect`, and nothing else is touched.
void drawCleanAperture(DWContext& context, const DWRect& rect, const DWImage& image, const PXImageBuffer& frame);

} // namespace lumavex

#pragma once

#include <lumavex/platform/media/PXPixelBuffer.h>
#include <tests/support/BarCode.h>

namespace lumavex::test {

/// What a buffer of any format shows within its clean aperture.
[[nodiscard]] Picture pictureOf(const PXPixelBuffer& pixels);
[[nodiscard]] inline int readBarCode(const PXPixelBuffer& pixels) { return readBarCode(pictureOf(pixels)); }

/// A frame like those of the test clips.
[[nodiscard]] PXPixelBufferRef barCodeFrame(
    int number, PixelFormat format = kPXPixelFormatType_32BGRA, int width = 160, int height = 96);

} // namespace lumavex::test

/*
 * Turns pixel buffers into pictures that can be sampled, and numbered bar codes into pixel
 * buffers. Both ways pass through 24-bit RGB, so that any format the transfer can convert will do.
 */
#include <tests/support/Frames.h>

#include <lumavex/platform/media/PixelTransfer.h>

namespace lumavex::test {

Picture pictureOf(const PXPixelBuffer& pixels)
{
    auto rgb = PXPixelBuffer::create(
        int(pixels.cleanRect().width()), int(pixels.cleanRect().height()), kPXPixelFormatType_24RGB);
    // A failed conversion gives an empty picture, which can't be called.
    if (PixelTransfer().transfer(pixels, pixels.cleanRect(), *rgb, {{}, rgb->encodedSize()}) != noErr)
        return nullptr;
    auto picture = pictureOfPixels(rgb->baseAddress(), rgb->width(), rgb->height(), rgb->bytesPerRow(), "RGB");
    // Holds `rgb` as well, because `picture` was made from a bare pointer into its memory.
    return [rgb, picture](double x, double y) { return picture(x, y); };
}

PXPixelBufferRef barCodeFrame(int number, PixelFormat format, int width, int height)
{
    auto rgb = PXPixelBuffer::create(width, height, kPXPixelFormatType_24RGB);
    paintRGB(barCodePicture(number), rgb->baseAddress(), width, height, rgb->bytesPerRow());
    return PixelTransfer().converted(*rgb, format);
}

} // namespace lumavex::test

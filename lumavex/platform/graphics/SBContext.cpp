/*
 * Draws an image along one of three routes. For OpenGL it goes into a bitmap and then a texture,
 * for device RGB straight into the drawing context, and for another colour space into a bitmap
 * that is converted before it is drawn. Both bitmap routes use rendered().
 */
#include <lumavex/platform/graphics/SBContext.h>

#include <lumavex/platform/graphics/ROXContext.h>

#include <cmath>

namespace lumavex {

std::unique_ptr<DWContext> SBContext::rendered(const SBImage& image, DWSize pixelSize, const DWRect& from) const
{
    // Rounded up, so a width of 99.2 gets 100 pixels and the image is stretched to fill them.
    auto bitmap = DWContext::createBitmap(
        saturatingCast<int>(std::ceil(pixelSize.width)), saturatingCast<int>(std::ceil(pixelSize.height)));
    if (!bitmap)
        return nullptr;
    const PXPixelBuffer& pixels = *bitmap->pixelBuffer();
    image.draw(*bitmap, {{}, pixels.encodedSize()}, from);
    // Rows are found through bytesPerRow, which may exceed the bytes of the pixels alone. Without
    // an output colour space the loop doesn't run.
    for (int y = 0; _outputColorSpace && y < pixels.height(); ++y)
        _outputColorSpace->convertFromDeviceRGB(pixels.baseAddress() + y * pixels.bytesPerRow(), pixels.width());
    return bitmap;
}

void SBContext::drawImage(const SBImage& image, const DWRect& rect, const DWRect& from)
{
    if (_openGLContext) {
        const auto bitmap = rendered(image, rect.size, from);
        if (const auto texture
            = bitmap ? PXOpenGLTextureCache().createTextureFromImage(bitmap->pixelBuffer()) : nullptr)
            _openGLContext->drawTexture(*texture, rect, texture->cleanTexCoords());
    } else if (!_outputColorSpace || _outputColorSpace == DWColorSpace::deviceRGB()) {
        image.draw(*_drawingContext, rect, from);
    } else if (const DWImageRef matched
        = DWContext::imageOf(rendered(image, _drawingContext->convertToDeviceSpace(rect).size, from))) {
        _drawingContext->drawImage(rect, *matched);
    }
}

} // namespace lumavex

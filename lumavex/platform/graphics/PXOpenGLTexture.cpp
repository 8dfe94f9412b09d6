/*
 * Wraps frames as textures and finds the pixels behind them again. An OpenGL buffer lends its
 * storage, a texture comes back as it is, and a pixel buffer is uploaded into storage from the
 * cache's pool. The texture keeps its source frame as backing, so the way back to pixels goes
 * through that frame.
 */
#include <lumavex/platform/graphics/PXOpenGLTexture.h>

#include <lumavex/platform/graphics/OpenGL.h>
#include <lumavex/platform/media/PixelTransfer.h>

namespace lumavex {

PXOpenGLTexture::PXOpenGLTexture(PXImageBufferRef backing, std::shared_ptr<TextureStorage> storage)
    : PXImageBuffer(backing->width(), backing->height())
    , _backing(std::move(backing))
    , _storage(std::move(storage))
{
    setTraits(_backing->traits());
    addAttachments(_backing->attachments());
}

std::uint32_t PXOpenGLTexture::target() const { return GL_TEXTURE_2D; }
std::uint32_t PXOpenGLTexture::name() const { return _storage->name(); }

PXOpenGLTexture::TexCoords PXOpenGLTexture::cleanTexCoords() const
{
    const DWRect clean = DWAffineTransform::scaling(1.0 / width(), 1.0 / height()).apply(cleanRect());
    // Rows count down from the top, so the lower corner takes maxY: with a clean rectangle of 1920
    // by 1080 at the origin of a 1920 by 1088 frame, lowerLeft is (0, 0.993) and upperRight is (1,
    // 0).
    return {{clean.minX(), clean.maxY()}, {clean.maxX(), clean.minY()}};
}

PXOpenGLTextureRef PXOpenGLTextureCache::createTextureFromImage(const PXImageBufferRef& frame)
{
    if (const auto buffer = std::dynamic_pointer_cast<PXOpenGLBuffer>(frame))
        return std::make_shared<PXOpenGLTexture>(frame, buffer->storage());
    PXPixelBufferRef pixels = std::dynamic_pointer_cast<PXPixelBuffer>(frame);
    if (!pixels)
        return std::dynamic_pointer_cast<PXOpenGLTexture>(frame);

    // A row length that isn't a multiple of 4 bytes can't be counted in whole BGRA pixels.
    if (pixels->pixelFormat() != kPXPixelFormatType_32BGRA || pixels->bytesPerRow() % 4 != 0)
        pixels = PixelTransfer(PixelTransfer::Quality::Fast).converted(*pixels, kPXPixelFormatType_32BGRA);
    const auto buffer = pixels ? _pool.createOpenGLBuffer(pixels->width(), pixels->height()) : nullptr;
    if (!buffer)
        return nullptr;
    buffer->storage()->upload(*pixels);
    // The backing is the caller's frame and not the converted copy, so its own format survives.
    return std::make_shared<PXOpenGLTexture>(frame, buffer->storage());
}

PXPixelBufferRef PXPixelBufferCreateFromPXImageBufferRef(const PXImageBufferRef& frame)
{
    if (const auto texture = std::dynamic_pointer_cast<PXOpenGLTexture>(frame))
        return PXPixelBufferCreateFromPXImageBufferRef(texture->backing());
    if (const auto buffer = std::dynamic_pointer_cast<PXOpenGLBuffer>(frame))
        return buffer->createPixelBuffer();
    return std::dynamic_pointer_cast<PXPixelBuffer>(frame);
}

} // namespace lumavex

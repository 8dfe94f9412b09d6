/*
 * Presents an OpenGL texture as an image buffer and copies it into main memory on request. The
 * pool takes textures from a recycler, and each goes back there when its last owner lets go.
 */
#include <lumavex/platform/graphics/PXOpenGLBuffer.h>

#include <lumavex/platform/graphics/OpenGL.h>

namespace lumavex {

PXOpenGLBuffer::PXOpenGLBuffer(int width, int height, std::shared_ptr<TextureStorage> storage)
    : PXImageBuffer(width, height)
    , _storage(std::move(storage))
{
}

PXPixelBufferRef PXOpenGLBuffer::createPixelBuffer() const
{
    // The buffer has the texture's size and BGRA order, as download requires.
    PXPixelBufferRef pixels = PXPixelBuffer::create(width(), height(), kPXPixelFormatType_32BGRA);
    if (pixels) {
        _storage->download(*pixels);
        pixels->setTraits(traits());
        pixels->addAttachments(attachments());
    }
    return pixels;
}

PXOpenGLBufferPool::PXOpenGLBufferPool()
    : _recycler(std::make_shared<TextureRecycler>())
{
}

std::shared_ptr<PXOpenGLBuffer> PXOpenGLBufferPool::createOpenGLBuffer(int width, int height)
{
    auto storage = _recycler->take(width, height);
    return storage ? std::make_shared<PXOpenGLBuffer>(width, height, std::move(storage)) : nullptr;
}

} // namespace lumavex

#pragma once

#include <lumavex/platform/media/PXPixelBuffer.h>

namespace lumavex {

class TextureRecycler;
class TextureStorage;

/// A frame on the graphics device, which a ROXContext draws.
class PXOpenGLBuffer final : public PXImageBuffer {
public:
    explicit PXOpenGLBuffer(int width, int height, std::shared_ptr<TextureStorage> storage);

    /// Reads the frame back as BGRA, with its traits and attachments.
    [[nodiscard]] PXPixelBufferRef createPixelBuffer() const;
    [[nodiscard]] const std::shared_ptr<TextureStorage>& storage() const { return _storage; }

private:
    const std::shared_ptr<TextureStorage> _storage;
};

/// Hands out OpenGL buffers and reuses the memory of those that have gone. Any thread may use it.
class PXOpenGLBufferPool {
public:
    PXOpenGLBufferPool();

    /// With whatever pixels it last held. Null without OpenGL, or for a size that it can't hold.
    [[nodiscard]] std::shared_ptr<PXOpenGLBuffer> createOpenGLBuffer(int width, int height);

private:
    std::shared_ptr<TextureRecycler> _recycler;
};

} // namespace lumavex

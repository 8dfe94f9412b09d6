#pragma once

#include <lumavex/platform/graphics/PXOpenGLBuffer.h>

namespace lumavex {

/// A frame as a texture that every ROXContext can draw. It has the traits and attachments of its backing.
class PXOpenGLTexture final : public PXImageBuffer {
public:
    /// The texture coordinates of two corners of a part of the picture.
    struct TexCoords {
        DWPoint lowerLeft;
        DWPoint upperRight;
    };

    PXOpenGLTexture(PXImageBufferRef backing, std::shared_ptr<TextureStorage> storage);

    /// The pixel buffer or OpenGL buffer that it was made from.
    [[nodiscard]] const PXImageBufferRef& backing() const { return _backing; }
    [[nodiscard]] std::uint32_t target() const;
    [[nodiscard]] std::uint32_t name() const;
    /// Of the clean rectangle.
    [[nodiscard]] TexCoords cleanTexCoords() const;

private:
    const PXImageBufferRef _backing;
    const std::shared_ptr<TextureStorage> _storage;
};

using PXOpenGLTextureRef = std::shared_ptr<PXOpenGLTexture>;

/// Makes textures of frames, and reuses the memory of those that have gone. Any thread may use it.
class PXOpenGLTextureCache {
public:
    /// An OpenGL buffer isn't copied, and a BGRA pixel buffer isn't converted. Null without OpenGL, or for null.
    [[nodiscard]] PXOpenGLTextureRef createTextureFromImage(const PXImageBufferRef& frame);

private:
    PXOpenGLBufferPool _pool;
};

/// The frame itself when it is a pixel buffer, else its pixels from wherever they are. Null for null.
[[nodiscard]] PXPixelBufferRef PXPixelBufferCreateFromPXImageBufferRef(const PXImageBufferRef& frame);

} // namespace lumavex

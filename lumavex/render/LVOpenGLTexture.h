#pragma once

#include <lumavex/platform/graphics/PXOpenGLTexture.h>
#include <lumavex/platform/graphics/SBImage.h>

namespace lumavex {

/// A frame on a graphics device. Its content coordinates run from the bottom left corner of the clean aperture,
/// in square pixels. One thread at a time may use it.
class LVOpenGLTexture {
public:
    explicit LVOpenGLTexture(PXOpenGLTextureRef texture)
        : _texture(std::move(texture))
    {
    }

    [[nodiscard]] const PXOpenGLTexture& texture() const { return *_texture; }
    [[nodiscard]] DWSize size() const { return _texture->displaySize(); }
    [[nodiscard]] DWColorSpaceRef colorSpace() const { return colorSpaceOf(*_texture); }
    /// In content coordinates. A colour space that is given overrides the frame's own. Asked again in the same
    /// colour space, it answers the same image, so the frame's pixels are read once.
    [[nodiscard]] SBImageRef image(const DWColorSpaceRef& colorSpace = nullptr) const;

    [[nodiscard]] DWPoint textureCoordinateForContentPoint(DWPoint point) const;

private:
    PXOpenGLTextureRef _texture;
    /// The image last asked for, with the colour space that it was asked in.
    mutable std::pair<DWColorSpaceRef, SBImageRef> _image;
};

} // namespace lumavex

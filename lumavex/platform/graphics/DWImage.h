#pragma once

#include <lumavex/platform/graphics/DWColorSpace.h>
#include <lumavex/platform/media/PXPixelBuffer.h>

#include <mutex>

namespace lumavex {

/// How the pixels of a bitmap lie in memory: top row first, with one byte for each component.
struct DWBitmapLayout {
    /// Premultiplied B, G, R, A: what contexts draw into, and draw from without a conversion.
    static constexpr std::uint32_t nativeBitmapInfo
        = std::uint32_t(AlphaInfo::PremultipliedFirst) | bitmapByteOrder32Little;

    int width = 0;
    int height = 0;
    int bitsPerPixel = 32;
    std::size_t bytesPerRow = 0;
    std::uint32_t bitmapInfo = nativeBitmapInfo;

    /// Whether a bitmap may be that large, and isn't empty.
    [[nodiscard]] static bool allowsSize(int width, int height);
    [[nodiscard]] AlphaInfo alphaInfo() const { return AlphaInfo(bitmapInfo & bitmapAlphaInfoMask); }
    [[nodiscard]] bool hasAlpha() const;
};

class DWImage;
using DWImageRef = std::shared_ptr<const DWImage>;

/// A bitmap. Immutable, so any thread may use it.
class DWImage final : public ZKObject {
public:
    /// Shares the bytes. Null when they are too few for the layout, or the layout doesn't suit the space.
    [[nodiscard]] static DWImageRef create(
        const DWBitmapLayout& layout, Data bytes, DWColorSpaceRef colorSpace = DWColorSpace::deviceRGB());
    /// Shares the buffer's pixels, and keeps it. Null for a format that has no bitmap-info word.
    /// The defaults are the format's own word and the space that `colorSpaceOf` gives, or else device RGB.
    [[nodiscard]] static DWImageRef createWithPixelBuffer(const std::shared_ptr<const PXPixelBuffer>& buffer,
        std::optional<std::uint32_t> bitmapInfo = {}, DWColorSpaceRef colorSpace = nullptr);
    /// The same for a frame of any kind and format, which is converted if it has to be.
    [[nodiscard]] static DWImageRef createWithImageBuffer(const PXImageBufferRef& frame);

    [[nodiscard]] int width() const { return _layout.width; }
    [[nodiscard]] int height() const { return _layout.height; }
    [[nodiscard]] DWSize size() const { return {double(width()), double(height())}; }
    [[nodiscard]] const DWBitmapLayout& layout() const { return _layout; }
    [[nodiscard]] const Data& data() const { return _bytes; }
    [[nodiscard]] const DWColorSpaceRef& colorSpace() const { return _colorSpace; }

    /// The same bytes with another meaning. Null for a space with another number of components.
    [[nodiscard]] DWImageRef copyWithColorSpace(DWColorSpaceRef colorSpace) const;
    /// Shares the pixels of a rectangle that is measured from the top left. Null when it holds none.
    [[nodiscard]] DWImageRef cropped(const DWRect& rect) const;
    /// The image in device RGB as contexts draw it: this one, or a conversion that is made once and kept.
    [[nodiscard]] const DWImage& native() const;
    /// Converts to device RGB in a layout of the image's size with 24 or 32 bits for each pixel.
    void copyPixels(const DWBitmapLayout& layout, std::uint8_t* destination) const;
    /// From the top left; clear outside the image.
    [[nodiscard]] DWColor colorAt(int x, int y) const;

private:
    DWImage(const DWBitmapLayout& layout, Data bytes, DWColorSpaceRef colorSpace);

    const DWBitmapLayout _layout;
    const Data _bytes;
    const DWColorSpaceRef _colorSpace;
    mutable std::once_flag _nativeOnce;
    mutable DWImageRef _native;
};

/// The colour space that is attached to a frame, or null.
[[nodiscard]] DWColorSpaceRef colorSpaceOf(const PXImageBuffer& frame);

} // namespace lumavex

#pragma once

#include <lumavex/platform/graphics/ImageFile.h>
#include <lumavex/platform/graphics/ZKImageRep.h>

namespace lumavex {

/// Pixels that can be read, and written as an image file. They are interleaved, with 8 bits for each sample.
class ZKBitmapImageRep final : public ZKImageRep {
public:
    /// Shares the pixels of an image, which isn't null.
    explicit ZKBitmapImageRep(DWImageRef pixels);

    /// Null unless `decodeImageFile` reads the data.
    [[nodiscard]] static std::shared_ptr<ZKBitmapImageRep> imageRepWithData(Bytes file);

    [[nodiscard]] int pixelsWide() const { return _pixels->width(); }
    [[nodiscard]] int pixelsHigh() const { return _pixels->height(); }
    [[nodiscard]] int samplesPerPixel() const { return _pixels->colorSpace()->numberOfComponents() + hasAlpha(); }
    [[nodiscard]] bool hasAlpha() const { return _pixels->layout().hasAlpha(); }
    [[nodiscard]] std::size_t bytesPerRow() const { return _pixels->layout().bytesPerRow; }
    [[nodiscard]] const Data& bitmapData() const { return _pixels->data(); }
    /// From the top left.
    [[nodiscard]] DWColor colorAt(int x, int y) const { return _pixels->colorAt(x, y); }
    [[nodiscard]] Data representationUsingType(ImageFileType type) const { return encodeImageFile(*_pixels, type); }

    [[nodiscard]] DWImageRef bitmap() const override { return _pixels; }

private:
    const DWImageRef _pixels;
};

} // namespace lumavex

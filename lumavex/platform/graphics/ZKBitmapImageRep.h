#pragma once

#include <lumavex/platform/graphics/ImageFile.h>
#include <lumavex/platform/graphics/ZKImageRep.h>

namespace lumavex {

/// Pixels that can be read. They are interleaved, with 8 bits for each sample.
class ZKBitmapImageRep final : public ZKImageRep {
public:
    /// Shares the pixels of an image, which isn't null.
    explicit ZKBitmapImageRep(DWImageRef pixels);

    /// Null unless `decodeImageFile` reads the data.
    [[nodiscard]] static std::shared_ptr<ZKBitmapImageRep> imageRepWithData(Bytes file);

    [[nodiscard]] bool hasAlpha() const { return _pixels->layout().hasAlpha(); }
    [[nodiscard]] std::size_t bytesPerRow() const { return _pixels->layout().bytesPerRow; }
    /// From the top left.
    [[nodiscard]] DWColor colorAt(int x, int y) const { return _pixels->colorAt(x, y); }

    [[nodiscard]] DWImageRef bitmap() const override { return _pixels; }

private:
    const DWImageRef _pixels;
};

} // namespace lumavex

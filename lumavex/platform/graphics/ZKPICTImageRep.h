#pragma once

#include <lumavex/platform/graphics/ImageFile.h>
#include <lumavex/platform/graphics/ZKImageRep.h>

namespace lumavex {

/// A legacy picture, of which the bitmap is drawn.
class ZKPICTImageRep final : public ZKImageRep {
public:
    /// Null unless `decodeLegacyPicture` reads the data.
    [[nodiscard]] static std::shared_ptr<ZKPICTImageRep> imageRepWithData(Bytes picture)
    {
        DWImageRef image = decodeLegacyPicture(picture);
        return std::shared_ptr<ZKPICTImageRep>(image ? new ZKPICTImageRep(std::move(image)) : nullptr);
    }

    [[nodiscard]] DWImageRef bitmap() const override { return _image; }

private:
    explicit ZKPICTImageRep(DWImageRef image)
        : ZKImageRep(image->size())
        , _image(std::move(image))
    {
    }

    const DWImageRef _image;
};

} // namespace lumavex

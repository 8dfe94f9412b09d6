#pragma once

#include <lumavex/platform/graphics/ZKImageRep.h>

namespace lumavex {

/// Wraps a DWImage, which isn't null.
class ZKDWImageRep final : public ZKImageRep {
public:
    explicit ZKDWImageRep(DWImageRef image)
        : ZKImageRep(image->size())
        , _image(std::move(image))
    {
    }

    [[nodiscard]] DWImageRef bitmap() const override { return _image; }

private:
    const DWImageRef _image;
};

} // namespace lumavex

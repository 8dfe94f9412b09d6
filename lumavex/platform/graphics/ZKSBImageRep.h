/*
 * Lets an SBImage act as an image representation: its extent gives the size at construction and is
 * the source area that each draw puts into the rectangle.
 */
#pragma once

#include <lumavex/platform/graphics/SBImage.h>
#include <lumavex/platform/graphics/ZKImageRep.h>

namespace lumavex {

/// Wraps an SBImage, which isn't null.
class ZKSBImageRep final : public ZKImageRep {
public:
    explicit ZKSBImageRep(SBImageRef image)
        : ZKImageRep(image->extent().size)
        , _image(std::move(image))
    {
    }

    void drawInRect(DWContext& context, const DWRect& rect) const override
    {
        _image->draw(context, rect, _image->extent());
    }

private:
    const SBImageRef _image;
};

} // namespace lumavex

#pragma once

#include <lumavex/platform/graphics/DWContext.h>

namespace lumavex {

/// One form of a ZKImage's picture.
class ZKImageRep : public ZKObject {
public:
    /// In points. At first a point is a pixel.
    [[nodiscard]] DWSize size() const { return _size; }
    void setSize(DWSize size) { _size = size; }

    /// Null for a picture that isn't made of pixels.
    [[nodiscard]] virtual DWImageRef bitmap() const { return nullptr; }
    /// The whole picture, with its top along the rectangle's maximum y.
    virtual void drawInRect(DWContext& context, const DWRect& rect) const
    {
        if (const DWImageRef image = bitmap())
            context.drawImage(rect, *image);
    }

protected:
    explicit ZKImageRep(DWSize size)
        : _size(size)
    {
    }

private:
    DWSize _size;
};

} // namespace lumavex

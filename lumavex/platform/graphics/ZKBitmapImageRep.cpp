#include <lumavex/platform/graphics/ZKBitmapImageRep.h>

namespace lumavex {

ZKBitmapImageRep::ZKBitmapImageRep(DWImageRef pixels)
    : ZKImageRep(pixels->size())
    , _pixels(std::move(pixels))
{
}

std::shared_ptr<ZKBitmapImageRep> ZKBitmapImageRep::imageRepWithData(Bytes file)
{
    DWImageRef pixels = decodeImageFile(file);
    return pixels ? std::make_shared<ZKBitmapImageRep>(std::move(pixels)) : nullptr;
}

} // namespace lumavex

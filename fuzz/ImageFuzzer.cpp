// Image files come from movies' artwork, archives and the pasteboard, and colour profiles from inside them.

#include <lumavex/platform/graphics/ZKImage.h>

using namespace lumavex;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Data file = Data::copying(data, size);
    const auto image = ZKImage::initWithData(file);
    constexpr double mostPixelsWorthDrawing = 1 << 20;
    if (image && image->size().width * image->size().height < mostPixelsWorthDrawing)
        image->drawInRect(ZKGraphicsContext(*DWContext::createBitmap(16, 16)), {0, 0, 16, 16});
    if (const DWColorSpaceRef space = DWColorSpace::createWithICCProfile(file))
        std::ignore = space->color(std::array {0.5, 0.5, 0.5, 0.5});
    return 0;
}

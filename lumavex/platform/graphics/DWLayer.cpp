/*
 * Creates an off-screen context, either a bitmap or a cairo recording surface. Only the presence
 * of the reference context is used, to choose between them.
 */
#include <lumavex/platform/graphics/DWLayer.h>

#include <lumavex/platform/graphics/Canvas.h>

#include <cmath>

namespace lumavex {

DWLayer::DWLayer(DWSize size, std::unique_ptr<DWContext> context)
    : _size(size)
    , _context(std::move(context))
{
}

std::shared_ptr<DWLayer> DWLayer::create(const DWContext* reference, DWSize size)
{
    // Fractions round up so that the edge isn't cut off: a width of 10.2 gets 11 pixels, while the
    // layer's own size stays 10.2.
    const int width = saturatingCast<int>(std::ceil(size.width)), height = saturatingCast<int>(std::ceil(size.height));
    if (!DWBitmapLayout::allowsSize(width, height))
        return nullptr;

    std::unique_ptr<DWContext> context;
    if (reference) {
        context = DWContext::createBitmap(width, height);
    } else {
        const cairo_rectangle_t extent {0, 0, double(width), double(height)};
        auto canvas = std::make_shared<Canvas>(
            adopt(cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extent)), DWRect(0, 0, width, height));
        context.reset(new DWContext(std::move(canvas), height, 1));
    }
    return context ? std::shared_ptr<DWLayer>(new DWLayer(size, std::move(context))) : nullptr;
}

} // namespace lumavex

/*
 * Builds pictures as closures that draw into a context, where a derived image wraps the recipes of
 * its sources. Pixels are made when draw() or createDWImage() runs the outermost recipe. Recipes
 * may leave the clip and the transform changed, so whoever runs one and then draws something else
 * must save the state around it. A bitmap is made once and shared by the images derived from it.
 */
#include <lumavex/platform/graphics/SBImage.h>

#include <cmath>

namespace lumavex {
namespace {

/// A bitmap that is made when it is first drawn.
class LazyBitmap {
public:
    explicit LazyBitmap(std::function<DWImageRef()> make)
        : _make(std::move(make))
    {
    }

    const DWImageRef& get()
    {
        // Threads that draw at once wait for one bitmap. Emptying _make releases what it captured,
        // such as a frame or a source image, once the bitmap exists.
        std::call_once(_once, [this] { _image = std::exchange(_make, nullptr)(); });
        return _image;
    }

private:
    std::function<DWImageRef()> _make;
    std::once_flag _once;
    DWImageRef _image;
};

/// The bitmap lies in `rect`, and its edges are repeated out to `extent`.
SBImageRef bitmapImage(const DWRect& rect, const DWRect& extent, std::function<DWImageRef()> make)
{
    // Copies of a recipe share this one LazyBitmap, so images derived from it don't make it again.
    return std::make_shared<SBImage>(
        extent, [=, bitmap = std::make_shared<LazyBitmap>(std::move(make))](DWContext& context) {
            // Repeating stops at the visible pixels, since the extent may be endless.
            if (const DWImageRef& image = bitmap->get())
                context.drawImage(
                    rect, *image, extent.intersection(context.alignedToPixels(context.clipBoundingBox())));
        });
}

} // namespace

SBImage::SBImage(const DWRect& extent, Recipe recipe)
    : _extent(extent)
    , _recipe(std::move(recipe))
{
}

SBImageRef SBImage::imageWithDWImage(DWImageRef image)
{
    if (!image)
        return nullptr;
    const DWRect extent({}, image->size());
    return bitmapImage(extent, extent, [image = std::move(image)] { return image; });
}

SBImageRef SBImage::imageWithPXImageBuffer(PXImageBufferRef frame, DWColorSpaceRef colorSpace)
{
    if (!frame)
        return nullptr;
    const DWRect extent({}, frame->encodedSize());
    return bitmapImage(extent, extent, [frame = std::move(frame), colorSpace = std::move(colorSpace)] {
        const DWImageRef image = DWImage::createWithImageBuffer(frame);
        const DWImageRef retagged = image ? image->copyWithColorSpace(colorSpace) : nullptr;
        return retagged ? retagged : image;
    });
}

SBImageRef SBImage::imageWithColor(const DWColor& color)
{
    return std::make_shared<SBImage>(infiniteExtent, [color](DWContext& context) {
        context.setFillColor(color);
        context.fillRect(context.alignedToPixels(context.clipBoundingBox()));
    });
}

SBImageRef SBImage::imageByCroppingToRect(const DWRect& rect) const
{
    return std::make_shared<SBImage>(_extent.intersection(rect), [rect, recipe = _recipe](DWContext& context) {
        context.clipToRect(rect);
        recipe(context);
    });
}

SBImageRef SBImage::imageByApplyingTransform(const DWAffineTransform& transform) const
{
    // The infinite extent is kept exactly, because imageByClampingToExtent() recognises it by
    // equality; scaled by a half it would no longer match.
    const DWRect extent = _extent == infiniteExtent ? _extent : transform.apply(_extent);
    return std::make_shared<SBImage>(extent, [transform, recipe = _recipe](DWContext& context) {
        // The outer transform is concatenated first, so with A applied and then B, a point passes
        // through A before B.
        context.concatCTM(transform);
        recipe(context);
    });
}

SBImageRef SBImage::imageByClampingToExtent() const
{
    if (_extent == infiniteExtent)
        return shared(this);
    // A pixel that the picture only partly covers would spread its transparency.
    const DWPoint low {std::ceil(_extent.minX()), std::ceil(_extent.minY())};
    // An extent from 0.5 to 10.5 becomes 1 to 10, a width of 9.
    const DWRect whole(low, {std::floor(_extent.maxX()) - low.x, std::floor(_extent.maxY()) - low.y});
    return bitmapImage(whole, infiniteExtent, [self = shared(this), whole] { return self->createDWImage(whole); });
}

SBImageRef SBImage::imageByCompositingOverImage(const SBImageRef& background) const
{
    if (!background)
        return shared(this);
    return std::make_shared<SBImage>(
        _extent.unionWith(background->_extent), [background, recipe = _recipe](DWContext& context) {
            // The layer joins both pictures before they meet what is already in the context.
            context.beginTransparencyLayer();
            context.saveGState();
            background->_recipe(context);
            // Otherwise the background's clip and transform would also apply to the picture on
            // top.
            context.restoreGState();
            recipe(context);
            context.endTransparencyLayer();
        });
}

void SBImage::draw(DWContext& context, const DWRect& rect, const DWRect& from) const
{
    // The scale below divides by the size of `from`.
    if (from.isEmpty())
        return;
    const DWContext::SavedState saved(context);
    context.clipToRect(rect);
    context.translateCTM(rect.minX(), rect.minY());
    context.scaleCTM(rect.width() / from.width(), rect.height() / from.height());
    // With `from` at (10, 10) sized 20 by 20 and `rect` at (100, 0) sized 40 by 40, the point (15,
    // 20) becomes (5, 10), then (10, 20), then (110, 20).
    context.translateCTM(-from.minX(), -from.minY());
    _recipe(context);
}

DWImageRef SBImage::createDWImage(const DWRect& from) const
{
    auto context = DWContext::createBitmap(saturatingCast<int>(from.width()), saturatingCast<int>(from.height()));
    if (context) {
        context->translateCTM(-from.minX(), -from.minY());
        _recipe(*context);
    }
    return DWContext::imageOf(std::move(context));
}

} // namespace lumavex

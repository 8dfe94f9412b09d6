/*
 * Most conversions are short chains through two common forms: a ZKImage built around one
 * representation, and a DWImageRef that carries pixels. Going out of a ZKImage, several functions
 * first look for a representation of the wanted class that the image already holds, and only draw
 * it into a new bitmap when there is none. A step that fails gives null, which the next step
 * receives as its input. No state is kept between calls. The last functions rank representations
 * by kind and read a legacy picture's frame.
 */
#include <lumavex/core/ImageConversions.h>

#include <lumavex/platform/graphics/ZKSBImageRep.h>

namespace lumavex {
namespace {

/// The image at one pixel to the point.
DWImageRef rendered(const std::shared_ptr<const ZKImage>& image)
{
    // A null image counts as 0 by 0. The drawing below tests only the context, so it relies on
    // createBitmap giving none for that size.
    const DWSize size = image ? image->size() : DWSize();
    auto context = DWContext::createBitmap(saturatingCast<int>(size.width), saturatingCast<int>(size.height));
    // Copy replaces the new bitmap's pixels, alpha included, instead of blending over them.
    if (context)
        image->drawInRect(ZKGraphicsContext(*context), {{}, size}, {}, DWBlendMode::Copy);
    return DWContext::imageOf(std::move(context));
}

// Null tells the caller to fall back on drawing. Rep can't be deduced from the argument, so each
// call names it.
template <class Rep>
std::shared_ptr<Rep> existing(const std::shared_ptr<const ZKImage>& image)
{
    return image ? image->representationOfClass<Rep>() : nullptr;
}

} // namespace

// The null test has to come first, since the size is read through the pointer.
std::shared_ptr<ZKImage> ZKImageFromZKImageRep(const std::shared_ptr<ZKImageRep>& representation)
{
    return representation && !representation->size().isEmpty() ? std::make_shared<ZKImage>(representation) : nullptr;
}

std::shared_ptr<ZKImage> ZKImageFromZKBitmapImageRep(const std::shared_ptr<ZKBitmapImageRep>& bitmap)
{
    return ZKImageFromZKImageRep(bitmap);
}

std::shared_ptr<ZKImage> ZKImageFromZKPICTImageRep(const std::shared_ptr<ZKPICTImageRep>& picture)
{
    return ZKImageFromZKImageRep(picture);
}

// Only an array without elements gives null; one that holds nothing but other objects still gives
// an image.
std::shared_ptr<ZKImage> ZKImageFromZKImageRepArray(const Array& representations)
{
    if (representations.empty())
        return nullptr;
    auto image = std::make_shared<ZKImage>();
    // There is no test here: object gives null for an element of another kind, and skipping it is
    // left to addRepresentation.
    for (const Value& element : representations)
        image->addRepresentation(element.object<ZKImageRep>());
    return image;
}

std::shared_ptr<ZKImage> ZKImageFromDWImageRef(const DWImageRef& image)
{
    return ZKImageFromZKImageRep(ZKDWImageRepFromDWImageRef(image));
}

std::shared_ptr<ZKImage> ZKImageFromSBImage(const SBImageRef& image)
{
    // Tested here because make_shared would otherwise build a representation around a null image.
    return image ? ZKImageFromZKImageRep(std::make_shared<ZKSBImageRep>(image)) : nullptr;
}

std::shared_ptr<ZKImage> ZKImageFromPXPixelBufferRef(const PXPixelBufferRef& buffer)
{
    return ZKImageFromDWImageRef(DWImageRefFromPXPixelBufferRef(buffer));
}

// Passes on no bitmap-info word. For buffers from PXPixelBufferRefFromDWImageRef, whose alpha is
// premultiplied, LVDWImageCreateFromPXImageBufferRef is the function that reads the attached word.
DWImageRef DWImageRefFromPXPixelBufferRef(const PXPixelBufferRef& buffer)
{
    return buffer && buffer->pixelFormat() == kPXPixelFormatType_32ARGB ? DWImage::createWithPixelBuffer(buffer)
                                                                        : nullptr;
}

// Tries the cheapest source first: a ZKDWImageRep's bitmap, then a bitmap representation, and only
// then a new drawing, which comes in the layout that ZKBitmapImageRepFromDWImageRef chooses.
DWImageRef DWImageRefFromZKImage(const std::shared_ptr<const ZKImage>& image)
{
    if (const auto representation = existing<ZKDWImageRep>(image))
        return representation->bitmap();
    return DWImageRefFromZKBitmapImageRep(ZKBitmapImageRepFromZKImage(image));
}

DWImageRef DWImageRefFromZKBitmapImageRep(const std::shared_ptr<const ZKBitmapImageRep>& bitmap)
{
    return bitmap ? bitmap->bitmap() : nullptr;
}

DWImageRef DWImageRefFromZKDWImageRep(const std::shared_ptr<const ZKDWImageRep>& representation)
{
    return representation ? representation->bitmap() : nullptr;
}

DWImageRef DWImageRefFromSBImage(const SBImageRef& image)
{
    return image ? image->createDWImage(image->extent()) : nullptr;
}

DWImageRef LVDWImageCreateFromPXImageBufferRef(const PXImageBufferRef& frame, const DWColorSpaceRef& defaultColorSpace)
{
    const PXPixelBufferRef buffer = PXPixelBufferCreateFromPXImageBufferRef(frame);
    if (!buffer)
        return nullptr;
    const DWColorSpaceRef own = colorSpaceOf(*buffer);
    // The pixel format alone doesn't tell whether alpha is premultiplied, so the attached word is
    // handed over with the buffer. The frame's own colour space goes before the default.
    return DWImage::createWithPixelBuffer(
        buffer, buffer->attachment(LVPixelBufferDWBitmapInfoKey).as<std::uint32_t>(), own ? own : defaultColorSpace);
}

std::shared_ptr<ZKBitmapImageRep> ZKBitmapImageRepFromZKImage(const std::shared_ptr<const ZKImage>& image)
{
    const auto own = existing<ZKBitmapImageRep>(image);
    return own ? own : ZKBitmapImageRepFromDWImageRef(rendered(image));
}

std::shared_ptr<ZKDWImageRep> ZKDWImageRepFromZKImage(const std::shared_ptr<const ZKImage>& image)
{
    const auto own = existing<ZKDWImageRep>(image);
    // The drawn image is wrapped as it is, without the second copy of its pixels that the bitmap
    // version makes.
    return own ? own : ZKDWImageRepFromDWImageRef(rendered(image));
}

std::shared_ptr<ZKPDFImageRep> ZKPDFImageRepFromZKImage(const std::shared_ptr<const ZKImage>& image)
{
    return existing<ZKPDFImageRep>(image);
}

std::shared_ptr<ZKBitmapImageRep> ZKBitmapImageRepFromDWImageRef(const DWImageRef& image)
{
    if (!image)
        return nullptr;
    const bool hasAlpha = image->layout().alphaInfo() != AlphaInfo::None;
    const int pixelSize = hasAlpha ? 4 : 3;
    // Rows are packed without padding. An image of 100 by 50 with alpha gets 32 bits per pixel,
    // 400 bytes per row and 20,000 bytes in all; without alpha it gets 24, 300 and 15,000. The
    // width is widened before it is multiplied, so that the product isn't computed as an int.
    const DWBitmapLayout layout {image->width(), image->height(), 8 * pixelSize,
        std::size_t(image->width()) * pixelSize,
        std::uint32_t(hasAlpha ? AlphaInfo::PremultipliedLast : AlphaInfo::None)};
    std::vector<std::uint8_t> pixels(layout.bytesPerRow * layout.height);
    image->copyPixels(layout, pixels.data());
    // The vector is moved, so the pixels aren't copied once more.
    return std::make_shared<ZKBitmapImageRep>(DWImage::create(layout, std::move(pixels)));
}

std::shared_ptr<ZKBitmapImageRep> ZKBitmapImageRepFromSBImage(const SBImageRef& image)
{
    return ZKBitmapImageRepFromDWImageRef(DWImageRefFromSBImage(image));
}

std::shared_ptr<ZKBitmapImageRep> ZKBitmapImageRepFromZKPICTImageRep(const std::shared_ptr<ZKPICTImageRep>& picture)
{
    // The image made here holds just the picture, so no bitmap is found in it and the picture is
    // drawn at its own size.
    return ZKBitmapImageRepFromZKImage(ZKImageFromZKImageRep(picture));
}

std::shared_ptr<ZKDWImageRep> ZKDWImageRepFromDWImageRef(const DWImageRef& image)
{
    return image ? std::make_shared<ZKDWImageRep>(image) : nullptr;
}

std::shared_ptr<ZKDWImageRep> ZKDWImageRepFromZKBitmapImageRep(const std::shared_ptr<const ZKBitmapImageRep>&)
{
    return nullptr;
}
std::shared_ptr<ZKPDFImageRep> ZKPDFImageRepFromDWImageRef(const DWImageRef&) { return nullptr; }
std::shared_ptr<ZKPDFImageRep> ZKPDFImageRepFromZKBitmapImageRep(const std::shared_ptr<const ZKBitmapImageRep>&)
{
    return nullptr;
}

SBImageRef SBImageFromZKImage(const std::shared_ptr<const ZKImage>& image)
{
    return SBImageFromZKBitmapImageRep(ZKBitmapImageRepFromZKImage(image));
}
SBImageRef SBImageFromDWImageRef(const DWImageRef& image) { return SBImage::imageWithDWImage(image); }
SBImageRef SBImageFromPXImageBufferRef(const PXImageBufferRef& frame) { return SBImage::imageWithPXImageBuffer(frame); }

SBImageRef SBImageFromZKBitmapImageRep(const std::shared_ptr<const ZKBitmapImageRep>& bitmap)
{
    return SBImage::imageWithDWImage(DWImageRefFromZKBitmapImageRep(bitmap));
}

PXPixelBufferRef PXPixelBufferRefFromDWImageRef(const DWImageRef& image)
{
    PXPixelBufferRef buffer
        = image ? PXPixelBuffer::create(image->width(), image->height(), kPXPixelFormatType_32ARGB) : nullptr;
    if (!buffer)
        return nullptr;
    // Alpha is the first byte in 32ARGB, hence PremultipliedFirst here but PremultipliedLast in
    // the bitmaps above.
    const auto bitmapInfo = std::uint32_t(AlphaInfo::PremultipliedFirst);
    // The row length comes from the buffer, which may pad its rows; assuming four bytes times the
    // width could skew the picture.
    image->copyPixels({image->width(), image->height(), 32, buffer->bytesPerRow(), bitmapInfo}, buffer->baseAddress());
    buffer->setAttachment(kPXImageBufferDWColorSpaceKey, DWColorSpace::deviceRGB());
    // Lets LVDWImageCreateFromPXImageBufferRef read the alpha back as premultiplied.
    buffer->setAttachment(LVPixelBufferDWBitmapInfoKey, bitmapInfo);
    return buffer;
}

// Draws even if the image holds a bitmap, so the buffer has the image's size in points: 100 by 50
// points with a bitmap of 200 by 100 pixels gives 100 by 50.
PXPixelBufferRef PXPixelBufferRefFromZKImage(const std::shared_ptr<const ZKImage>& image)
{
    return PXPixelBufferRefFromDWImageRef(rendered(image));
}

PXOpenGLTextureRef PXOpenGLTextureRefFromDWImageRef(
    const DWImageRef& image, const ROXContextObj& context, const ROXPixelFormatObj& pixelFormat)
{
    // The condition is tested first, so no pixel buffer is filled without a context and a pixel
    // format.
    return context && pixelFormat ? PXOpenGLTextureCache().createTextureFromImage(PXPixelBufferRefFromDWImageRef(image))
                                  : nullptr;
}

PXOpenGLTextureRef PXOpenGLTextureRefFromZKImage(
    const std::shared_ptr<const ZKImage>& image, const ROXContextObj& context, const ROXPixelFormatObj& pixelFormat)
{
    return PXOpenGLTextureRefFromDWImageRef(rendered(image), context, pixelFormat);
}

int friendlinessofZKImageRep(const ZKImageRep& representation)
{
    if (dynamic_cast<const ZKBitmapImageRep*>(&representation))
        return 0;
    if (dynamic_cast<const ZKPICTImageRep*>(&representation))
        return 1;
    // The last value only has to be above 2 to rank behind the rest.
    return dynamic_cast<const ZKPDFImageRep*>(&representation) ? 2 : 666;
}

int compareImageRepsAccordingToLVFriendliness(const ZKImageRep& a, const ZKImageRep& b)
{
    const int difference = friendlinessofZKImageRep(a) - friendlinessofZKImageRep(b);
    // Reduces the difference to its sign: a bitmap against a PDF page is 0 − 2 = −2, which gives 0
    // − 1 = −1. As a predicate for std::sort the result must be compared with 0, since −1 and 1
    // both convert to true.
    return (difference > 0) - (difference < 0);
}

Rect LumavexRectFromPenPictHandle(Bytes picture)
{
    // The frame follows a 16-bit size.
    constexpr std::size_t headerSize = 10;
    if (picture.size() < headerSize)
        return {};
    // Big-endian and signed: the bytes FF F6 make 65526, which becomes −10. Word 0 is the size,
    // and word 4 ends at byte 9, the last that the length test guarantees.
    auto word = [&](int index) { return std::int16_t(picture[2 * index] << 8 | picture[2 * index + 1]); };
    return {word(1), word(2), word(3), word(4)};
}

} // namespace lumavex

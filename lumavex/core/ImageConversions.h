#pragma once

#include <lumavex/platform/graphics/ROXContext.h>
#include <lumavex/platform/graphics/SBImage.h>
#include <lumavex/platform/graphics/ZKBitmapImageRep.h>
#include <lumavex/platform/graphics/ZKDWImageRep.h>
#include <lumavex/platform/graphics/ZKImage.h>
#include <lumavex/platform/graphics/ZKPDFImageRep.h>
#include <lumavex/platform/graphics/ZKPICTImageRep.h>

namespace lumavex {

// Conversions between the kinds of image. Null or an empty image gives null. Pixels are shared wherever
// both kinds can hold them as they are. None needs a display, and any thread may call them.

/// A pixel buffer's attachment, a number: the bitmap-info word to use instead of its format's.
inline constexpr std::string_view LVPixelBufferDWBitmapInfoKey = "LVPixelBufferDWBitmapInfoKey";

[[nodiscard]] std::shared_ptr<ZKImage> ZKImageFromZKImageRep(const std::shared_ptr<ZKImageRep>& representation);
[[nodiscard]] std::shared_ptr<ZKImage> ZKImageFromZKBitmapImageRep(const std::shared_ptr<ZKBitmapImageRep>& bitmap);
[[nodiscard]] std::shared_ptr<ZKImage> ZKImageFromZKPICTImageRep(const std::shared_ptr<ZKPICTImageRep>& picture);
/// Skips the elements that aren't representations.
[[nodiscard]] std::shared_ptr<ZKImage> ZKImageFromZKImageRepArray(const Array& representations);
[[nodiscard]] std::shared_ptr<ZKImage> ZKImageFromDWImageRef(const DWImageRef& image);
[[nodiscard]] std::shared_ptr<ZKImage> ZKImageFromSBImage(const SBImageRef& image);
/// Only from 32-bit ARGB.
[[nodiscard]] std::shared_ptr<ZKImage> ZKImageFromPXPixelBufferRef(const PXPixelBufferRef& buffer);

/// Only from 32-bit ARGB, whose alpha is taken to be straight.
[[nodiscard]] DWImageRef DWImageRefFromPXPixelBufferRef(const PXPixelBufferRef& buffer);
[[nodiscard]] DWImageRef DWImageRefFromZKImage(const std::shared_ptr<const ZKImage>& image);
[[nodiscard]] DWImageRef DWImageRefFromZKBitmapImageRep(const std::shared_ptr<const ZKBitmapImageRep>& bitmap);
[[nodiscard]] DWImageRef DWImageRefFromZKDWImageRep(const std::shared_ptr<const ZKDWImageRep>& representation);
[[nodiscard]] DWImageRef DWImageRefFromSBImage(const SBImageRef& image);
/// Without a copy, so null for a format that 2-D images can't show. The default space is for a frame without its own.
[[nodiscard]] DWImageRef LVDWImageCreateFromPXImageBufferRef(
    const PXImageBufferRef& frame, const DWColorSpaceRef& defaultColorSpace = nullptr);

/// The image's own representation of that kind, or else a new one of its size.
[[nodiscard]] std::shared_ptr<ZKBitmapImageRep> ZKBitmapImageRepFromZKImage(
    const std::shared_ptr<const ZKImage>& image);
[[nodiscard]] std::shared_ptr<ZKDWImageRep> ZKDWImageRepFromZKImage(const std::shared_ptr<const ZKImage>& image);
/// Only the image's own.
[[nodiscard]] std::shared_ptr<ZKPDFImageRep> ZKPDFImageRepFromZKImage(const std::shared_ptr<const ZKImage>& image);
/// New bitmaps are device RGB, with any alpha last and premultiplied.
[[nodiscard]] std::shared_ptr<ZKBitmapImageRep> ZKBitmapImageRepFromDWImageRef(const DWImageRef& image);
[[nodiscard]] std::shared_ptr<ZKBitmapImageRep> ZKBitmapImageRepFromSBImage(const SBImageRef& image);
[[nodiscard]] std::shared_ptr<ZKBitmapImageRep> ZKBitmapImageRepFromZKPICTImageRep(
    const std::shared_ptr<ZKPICTImageRep>& picture);
[[nodiscard]] std::shared_ptr<ZKDWImageRep> ZKDWImageRepFromDWImageRef(const DWImageRef& image);

// These three are not supported, and always give null.
[[nodiscard]] std::shared_ptr<ZKDWImageRep> ZKDWImageRepFromZKBitmapImageRep(
    const std::shared_ptr<const ZKBitmapImageRep>&);
[[nodiscard]] std::shared_ptr<ZKPDFImageRep> ZKPDFImageRepFromDWImageRef(const DWImageRef&);
[[nodiscard]] std::shared_ptr<ZKPDFImageRep> ZKPDFImageRepFromZKBitmapImageRep(
    const std::shared_ptr<const ZKBitmapImageRep>&);

[[nodiscard]] SBImageRef SBImageFromZKImage(const std::shared_ptr<const ZKImage>& image);
[[nodiscard]] SBImageRef SBImageFromDWImageRef(const DWImageRef& image);
[[nodiscard]] SBImageRef SBImageFromPXImageBufferRef(const PXImageBufferRef& frame);
[[nodiscard]] SBImageRef SBImageFromZKBitmapImageRep(const std::shared_ptr<const ZKBitmapImageRep>& bitmap);

/// A new 32-bit ARGB buffer in device RGB, with premultiplied alpha.
[[nodiscard]] PXPixelBufferRef PXPixelBufferRefFromDWImageRef(const DWImageRef& image);
[[nodiscard]] PXPixelBufferRef PXPixelBufferRefFromZKImage(const std::shared_ptr<const ZKImage>& image);
/// Null without a context or a pixel format.
[[nodiscard]] PXOpenGLTextureRef PXOpenGLTextureRefFromDWImageRef(
    const DWImageRef& image, const ROXContextObj& context, const ROXPixelFormatObj& pixelFormat);
[[nodiscard]] PXOpenGLTextureRef PXOpenGLTextureRefFromZKImage(
    const std::shared_ptr<const ZKImage>& image, const ROXContextObj& context, const ROXPixelFormatObj& pixelFormat);

/// 0 for a bitmap, 1 for a legacy picture, 2 for a PDF page and 666 for anything else.
[[nodiscard]] int friendlinessofZKImageRep(const ZKImageRep& representation);
/// −1, 0 or 1, for sorting by that rank.
[[nodiscard]] int compareImageRepsAccordingToLVFriendliness(const ZKImageRep& a, const ZKImageRep& b);

/// The legacy engine's rectangle.
struct Rect {
    std::int16_t top = 0, left = 0, bottom = 0, right = 0;

    bool operator==(const Rect&) const = default;
};

/// The frame of a legacy picture; the zero rectangle when the data is too short to hold one.
[[nodiscard]] Rect LumavexRectFromPenPictHandle(Bytes picture);
[[nodiscard]] constexpr bool LumavexZKSizeIsEmpty(DWSize size) { return size.width <= 0 || size.height <= 0; }

} // namespace lumavex

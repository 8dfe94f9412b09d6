/*
 * Checks, shares and converts bitmaps whose components may lie in different orders. The factories
 * end in create, which measures a layout against its bytes and colour space, so the pixel loops
 * index without checks of their own. Crops and changes of colour space share the bytes. Conversion
 * runs row by row in copyPixels: unpack gives straight colours and alphas, the colour space turns
 * the colours into device RGB, and pack writes them in the wanted order. The native form is either
 * the image itself or one such conversion, kept with it.
 */
#include <lumavex/platform/graphics/DWImage.h>

#include <lumavex/platform/graphics/PXOpenGLTexture.h>
#include <lumavex/platform/media/PixelTransfer.h>

#include <algorithm>

namespace lumavex {
namespace {

/// Where the components lie within one pixel.
struct Channels {
    int pixelSize = 0;
    // Byte offset of the first colour component; component i lies at firstColor + i * step.
    int firstColor = 0;
    int step = 1;
    /// Of the alpha or padding byte, if there is one.
    std::optional<int> extra;
    bool hasAlpha = false;
    bool isPremultiplied = false;

    explicit Channels(const DWBitmapLayout& layout)
        : pixelSize(layout.bitsPerPixel / 8)
        , hasAlpha(layout.hasAlpha())
    {
        using enum AlphaInfo;
        const AlphaInfo info = layout.alphaInfo();
        isPremultiplied = info == PremultipliedFirst || info == PremultipliedLast;
        firstColor = info == PremultipliedFirst || info == First || info == SkipFirst;
        if (info != None)
            extra = firstColor ? 0 : pixelSize - 1;
        // A little-endian 32-bit word stores its bytes in reverse, so each offset x becomes 3 - x
        // and the colours run downwards. PremultipliedFirst starts as alpha 0, red 1 and ends as
        // alpha 3, red 2, green 1, blue 0.
        if (pixelSize == 4 && (layout.bitmapInfo & bitmapByteOrder32Little)) {
            firstColor = 3 - firstColor;
            step = -1;
            if (extra)
                extra = 3 - *extra;
        }
    }
};

/// Splits a row into straight colour components and alphas.
void unpack(const std::uint8_t* pixel, const Channels& channels, int colorCount, std::uint8_t* colors,
    std::span<std::uint8_t> alphas)
{
    for (std::uint8_t& alpha : alphas) {
        alpha = channels.hasAlpha ? pixel[*channels.extra] : 255;
        // Undoes premultiplication with rounding: colour 64 with alpha 128 gives (64 * 255 + 64) /
        // 128 = 128. Alpha 0 must stay out of the division, and the limit of 255 catches a colour
        // byte greater than its alpha.
        const bool isScaled = channels.isPremultiplied && alpha != 0 && alpha != 255;
        for (int i = 0; i < colorCount; ++i) {
            const int value = pixel[channels.firstColor + i * channels.step];
            *colors++ = isScaled ? std::min(255, (value * 255 + alpha / 2) / alpha) : value;
        }
        pixel += channels.pixelSize;
    }
}

void pack(const std::uint8_t* rgb, Bytes alphas, const Channels& channels, std::uint8_t* pixel)
{
    for (std::uint8_t alpha : alphas) {
        // A destination without alpha gets scaled colours too, which amounts to drawing over
        // black. Colour 128 with alpha 128 becomes (16384 + 127) / 255 = 64.
        const bool isScaled = (channels.isPremultiplied || !channels.hasAlpha) && alpha != 255;
        for (int i = 0; i < 3; ++i, ++rgb)
            pixel[channels.firstColor + i * channels.step] = isScaled ? (*rgb * alpha + 127) / 255 : *rgb;
        if (channels.extra)
            pixel[*channels.extra] = channels.hasAlpha ? alpha : 255;
        pixel += channels.pixelSize;
    }
}

int colorCountOf(const DWBitmapLayout& layout, const DWColorSpace& space)
{
    // An alpha-only bitmap has no colour bytes whatever its space, so unpack writes none and
    // copyPixels converts zeros.
    return layout.alphaInfo() == AlphaInfo::Only ? 0 : space.numberOfComponents();
}

std::size_t rowSizeOf(const DWBitmapLayout& layout) { return std::size_t(layout.width) * (layout.bitsPerPixel / 8); }

/// The last row needs no padding.
std::size_t sizeOf(const DWBitmapLayout& layout)
{
    // The height must be at least 1. Three rows of ten 24-bit pixels with a stride of 32 take 2 *
    // 32 + 30 = 94 bytes.
    return (layout.height - 1) * layout.bytesPerRow + rowSizeOf(layout);
}

constexpr std::uint32_t opaqueNativeBitmapInfo = std::uint32_t(AlphaInfo::SkipFirst) | bitmapByteOrder32Little;

} // namespace

bool DWBitmapLayout::allowsSize(int width, int height)
{
    constexpr int longestSide = 32767;
    constexpr int mostPixels = 1 << 27;
    // The sides are tested before the product, which then fits an int: 32767 * 32767 is
    // 1073676289. A bitmap of 32767 by 4096 passes, and one more row is too many.
    return width > 0 && height > 0 && width <= longestSide && height <= longestSide && width * height <= mostPixels;
}

bool DWBitmapLayout::hasAlpha() const
{
    return alphaInfo() != AlphaInfo::None && alphaInfo() != AlphaInfo::SkipFirst && alphaInfo() != AlphaInfo::SkipLast;
}

DWImage::DWImage(const DWBitmapLayout& layout, Data bytes, DWColorSpaceRef colorSpace)
    : _layout(layout)
    , _bytes(std::move(bytes))
    , _colorSpace(std::move(colorSpace))
{
}

DWImageRef DWImage::create(const DWBitmapLayout& layout, Data bytes, DWColorSpaceRef colorSpace)
{
    if (!colorSpace || !DWBitmapLayout::allowsSize(layout.width, layout.height) || layout.alphaInfo() > AlphaInfo::Only)
        return nullptr;
    // One byte for each colour and one more for alpha or padding: RGB with SkipFirst needs 32
    // bits, RGB with None 24, and alpha alone 8.
    const int channelCount = colorCountOf(layout, *colorSpace) + (layout.alphaInfo() != AlphaInfo::None);
    if (layout.bitsPerPixel % 8 != 0 || layout.bitsPerPixel < 8 * channelCount)
        return nullptr;
    // With at most 32767 rows of at most INT32_MAX bytes, the size stays below 2^46. It may end
    // with the last pixel, as the bytes of a crop often do.
    if (layout.bytesPerRow < rowSizeOf(layout) || layout.bytesPerRow > INT32_MAX || bytes.size() < sizeOf(layout))
        return nullptr;
    return DWImageRef(new DWImage(layout, std::move(bytes), std::move(colorSpace)));
}

DWImageRef DWImage::createWithPixelBuffer(const std::shared_ptr<const PXPixelBuffer>& buffer,
    std::optional<std::uint32_t> bitmapInfo, DWColorSpaceRef colorSpace)
{
    const auto description = buffer ? PixelFormatDescription::of(buffer->pixelFormat()) : std::nullopt;
    if (!description || !description->bitmapInfo)
        return nullptr;
    const int bitsPerPixel = buffer->pixelFormat() == kPXPixelFormatType_24RGB ? 24 : 32;
    if (!colorSpace)
        colorSpace = colorSpaceOf(*buffer);
    // The pixels hold three colours. A space with one component would pass create, but unpack
    // would then read a single colour byte from each pixel.
    if (!colorSpace || colorSpace->numberOfComponents() != 3)
        colorSpace = DWColorSpace::deviceRGB();
    const DWBitmapLayout layout {buffer->width(), buffer->height(), bitsPerPixel, buffer->bytesPerRow(),
        bitmapInfo.value_or(*description->bitmapInfo)};
    return create(layout, Data({buffer->baseAddress(), sizeOf(layout)}, buffer), std::move(colorSpace));
}

DWImageRef DWImage::createWithImageBuffer(const PXImageBufferRef& frame)
{
    const PXPixelBufferRef pixels = PXPixelBufferCreateFromPXImageBufferRef(frame);
    const auto description = pixels ? PixelFormatDescription::of(pixels->pixelFormat()) : std::nullopt;
    if (!description)
        return nullptr;
    if (description->bitmapInfo)
        return createWithPixelBuffer(pixels);
    // A source without alpha is marked as having a padding byte, so whatever the conversion leaves
    // in the fourth byte is ignored. A null conversion result is caught by createWithPixelBuffer.
    return createWithPixelBuffer(PixelTransfer().converted(*pixels, kPXPixelFormatType_32BGRA),
        description->containsAlpha ? std::nullopt : std::optional(opaqueNativeBitmapInfo));
}

DWImageRef DWImage::copyWithColorSpace(DWColorSpaceRef colorSpace) const
{
    if (!colorSpace || colorSpace->numberOfComponents() != _colorSpace->numberOfComponents())
        return nullptr;
    // The new image has its own conversion cache, since pixels converted from the old space would
    // be wrong for it.
    return create(_layout, _bytes, std::move(colorSpace));
}

DWImageRef DWImage::cropped(const DWRect& rect) const
{
    const DWRect part = rect.integral().intersection({{}, size()});
    if (part.isEmpty())
        return nullptr;
    DWBitmapLayout layout = _layout;
    layout.width = int(part.width());
    layout.height = int(part.height());
    // The part keeps the stride of the whole image, so only the start moves: at 32 bits and a
    // stride of 400, a crop at (10, 5) begins at byte 5 * 400 + 10 * 4 = 2040.
    const std::size_t offset
        = std::size_t(part.minY()) * layout.bytesPerRow + std::size_t(part.minX()) * (layout.bitsPerPixel / 8);
    return create(layout, _bytes.slice(offset), _colorSpace);
}

const DWImage& DWImage::native() const
{
    const std::uint32_t bitmapInfo = _layout.hasAlpha() ? DWBitmapLayout::nativeBitmapInfo : opaqueNativeBitmapInfo;
    // The low two bits of the combined value are zero only if both the address and the stride are
    // multiples of 4.
    const bool isAligned = (reinterpret_cast<std::uintptr_t>(_bytes.data()) | _layout.bytesPerRow) % 4 == 0;
    if (_layout.bitmapInfo == bitmapInfo && _layout.bitsPerPixel == 32 && isAligned
        && _colorSpace == DWColorSpace::deviceRGB())
        return *this;
    // Threads that arrive together wait here for a single conversion. If it throws, for example
    // when memory runs out, the flag stays unset and a later call tries again. The returned
    // reference is valid as long as this image.
    std::call_once(_nativeOnce, [&] {
        const DWBitmapLayout layout {width(), height(), 32, std::size_t(width()) * 4, bitmapInfo};
        std::vector<std::uint8_t> pixels(sizeOf(layout));
        copyPixels(layout, pixels.data());
        _native = create(layout, std::move(pixels));
    });
    return *_native;
}

void DWImage::copyPixels(const DWBitmapLayout& layout, std::uint8_t* destination) const
{
    const Channels from(_layout), to(layout);
    const std::size_t count = width();
    // Scratch space for one row, reused for each. The size comes from this image; the given layout
    // supplies just the stride and the component order.
    std::vector<std::uint8_t> colors(count * _colorSpace->numberOfComponents()), rgb(count * 3), alphas(count);
    for (int y = 0; y < height(); ++y) {
        unpack(
            _bytes.data() + y * _layout.bytesPerRow, from, colorCountOf(_layout, *_colorSpace), colors.data(), alphas);
        _colorSpace->convertToDeviceRGB(colors.data(), rgb.data(), count);
        pack(rgb.data(), alphas, to, destination + y * layout.bytesPerRow);
    }
}

DWColor DWImage::colorAt(int x, int y) const
{
    std::uint8_t rgba[4] {};
    // A crop of one pixel does the bounds check and the format handling. Last means straight R, G,
    // B, A, and outside the image the zeros remain.
    if (const DWImageRef pixel = cropped({double(x), double(y), 1, 1}))
        pixel->copyPixels({1, 1, 32, sizeof rgba, std::uint32_t(AlphaInfo::Last)}, rgba);
    return {rgba[0] / 255.0, rgba[1] / 255.0, rgba[2] / 255.0, rgba[3] / 255.0};
}

DWColorSpaceRef colorSpaceOf(const PXImageBuffer& frame)
{
    return frame.attachment(kPXImageBufferDWColorSpaceKey).object<DWColorSpace>();
}

} // namespace lumavex

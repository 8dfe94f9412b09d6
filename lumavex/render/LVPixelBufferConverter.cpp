/*
 * Transfers a frame's pixels into another buffer, then carries over the traits and attachments
 * that describe it. What depends on the layout of the numbers is treated apart: matrix and range
 * stay as the destination has them, the clean aperture is scaled, and the bitmap-info word is
 * worked out from the destination's format and the source's alpha. That word has to be set last,
 * since the copied attachments can include the source's.
 */
#include <lumavex/render/LVPixelBufferConverter.h>

#include <lumavex/core/ImageConversions.h>
#include <lumavex/render/AffineTransforms.h>

namespace lumavex {
namespace {

PixelFormatDescription formatOf(const PXPixelBuffer& buffer)
{
    // An unknown format gets the default description instead of failing.
    return PixelFormatDescription::of(buffer.pixelFormat()).value_or(PixelFormatDescription {});
}

AlphaInfo alphaIn(std::uint32_t bitmapInfo) { return AlphaInfo(bitmapInfo & bitmapAlphaInfoMask); }

/// The destination's bitmap-info word when the alpha that it was given isn't straight; else nil.
Value bitmapInfoAfterConversion(const PXPixelBuffer& source, const PXPixelBuffer& destination)
{
    using enum AlphaInfo;
    std::uint32_t word = formatOf(destination).bitmapInfo.value_or(0);
    if (alphaIn(word) == None)
        return {};
    // Keeps the destination's other bits and its alpha position, and takes only the kind of alpha
    // from the source. A destination word with First and a source that states PremultipliedLast
    // give PremultipliedFirst.
    auto withAlpha = [word](AlphaInfo first, AlphaInfo last) {
        return (word & ~bitmapAlphaInfoMask) | std::uint32_t(alphaIn(word) == First ? first : last);
    };
    AlphaInfo stated = alphaIn(source.attachment(LVPixelBufferDWBitmapInfoKey).to<std::uint32_t>());
    if (!formatOf(source).containsAlpha || stated == SkipFirst || stated == SkipLast)
        return withAlpha(SkipFirst, SkipLast);
    if (stated == PremultipliedFirst || stated == PremultipliedLast)
        return withAlpha(PremultipliedFirst, PremultipliedLast);
    return {};
}

void propagateAttachments(const PXPixelBuffer& source, PXPixelBuffer& destination)
{
    PictureTraits traits = source.traits();
    // The transfer has settled how the destination's numbers are to be read.
    traits.color.matrix = destination.traits().color.matrix;
    traits.color.isFullRange = destination.traits().color.isFullRange;
    // From 1920 by 1080 to 960 by 540, an aperture of 1900 by 1000 becomes 950 by 500.
    if (auto& aperture = traits.cleanAperture)
        aperture = LVDWAffineTransformMakeRectToRect({{}, source.encodedSize()}, {{}, destination.encodedSize()})
                       .apply(*aperture);
    destination.setTraits(traits);
    destination.addAttachments(source.attachments());
}

} // namespace

bool LVPixelBufferConverter::convertFromPixelBuffer(
    const PXPixelBufferRef& source, const PXPixelBufferRef& destination, std::shared_ptr<ZKError>* error)
{
    // Null buffers are caught here, before they are dereferenced for `convert`.
    Errstat status = source && destination ? convert(*source, *destination) : errInvalidArgument;
    // Success overwrites an error that the caller's pointer held from before.
    if (error)
        *error = status == noErr ? nullptr : ZKError::errorWithDomain(ZKErrstatErrorDomain, status);
    return status == noErr;
}

Errstat LVPixelBufferConverter::convert(const PXPixelBuffer& source, PXPixelBuffer& destination)
{
    if (&source == &destination)
        return noErr;
    Errstat status = _transfer.transfer(source, destination);
    if (status == noErr)
        propagateAttachments(source, destination);
    // This replaces the source's own word, which speaks of another order of bytes.
    destination.setAttachment(LVPixelBufferDWBitmapInfoKey, bitmapInfoAfterConversion(source, destination));
    return status;
}

} // namespace lumavex

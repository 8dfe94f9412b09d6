/*
 * Brings a frame step by step to what the attributes ask for. One that fits is returned as it is;
 * a texture gives way to its backing and a device buffer to a pixel buffer, and each of these is
 * tested afresh. A pixel buffer that still doesn't fit is converted into one from the pool.
 */
#include <lumavex/render/LVImageBufferConformer.h>

#include <lumavex/platform/graphics/PXOpenGLTexture.h>
#include <lumavex/render/LVImageConsumer.h>

#include <algorithm>

namespace lumavex {
namespace {

Failure failWithStatus(std::shared_ptr<ZKError>* error, Errstat status)
{
    return failWith(error, ZKError::errorWithDomain(ZKErrstatErrorDomain, status));
}

// BGRA wins wherever it stands in the list, and also when no format is named. Otherwise the first
// format is taken.
PixelFormat preferredFormatIn(const Dictionary& attributes)
{
    auto formats = pixelFormatsInAttributes(attributes);
    bool allowsBGRA = formats.empty() || std::ranges::count(formats, kPXPixelFormatType_32BGRA) > 0;
    return allowsBGRA ? kPXPixelFormatType_32BGRA : formats.front();
}

} // namespace

LVImageBufferConformer::LVImageBufferConformer(Dictionary attributes)
    : _attributes(std::move(attributes))
{
}

const Dictionary& LVImageBufferConformer::pixelBufferAttributes() const
{
    return _attributes[LVImageConsumerPixelBufferAttributesKey].dictionaryValue();
}

bool LVImageBufferConformer::isConformantImageBuffer(const PXImageBufferRef& buffer) const
{
    if (auto pixels = std::dynamic_pointer_cast<PXPixelBuffer>(buffer))
        return pixels->isCompatibleWithAttributes(pixelBufferAttributes());
    // One graphics device drives all the displays, so its buffers suit any mask that names one.
    return std::dynamic_pointer_cast<PXOpenGLBuffer>(buffer)
        && _attributes[LVImageConsumerOpenGLDisplayMaskKey].as<std::int64_t>() != 0;
}

PXImageBufferRef LVImageBufferConformer::copyConformedImageBufferForImageBuffer(
    const PXImageBufferRef& buffer, std::shared_ptr<ZKError>* error)
{
    // Cleared first, so that an error left from an earlier call isn't taken for one of this call.
    if (error)
        *error = nullptr;
    if (!buffer)
        return failWithStatus(error, errInvalidBuffer);
    // Comes before the unwrapping, so a device buffer that suits the consumer isn't turned into a
    // pixel buffer needlessly.
    if (isConformantImageBuffer(buffer))
        return buffer;
    // If there is no backing, the inner call gets null and reports `errInvalidBuffer`.
    if (auto texture = std::dynamic_pointer_cast<PXOpenGLTexture>(buffer))
        return copyConformedImageBufferForImageBuffer(texture->backing(), error);
    if (auto onDevice = std::dynamic_pointer_cast<PXOpenGLBuffer>(buffer))
        return copyConformedImageBufferForImageBuffer(onDevice->createPixelBuffer(), error);
    auto pixels = std::dynamic_pointer_cast<PXPixelBuffer>(buffer);
    return pixels ? converted(pixels, error) : nullptr;
}

PXPixelBufferRef LVImageBufferConformer::converted(const PXPixelBufferRef& pixels, std::shared_ptr<ZKError>* error)
{
    const Dictionary& attributes = pixelBufferAttributes();
    // Width and height fall back to the source separately: for a frame of 1920 by 1080, attributes
    // that name just a width of 640 give 640 by 1080.
    auto result = _pool.createPixelBuffer(attributes[kPXPixelBufferWidthKey].as<int>().value_or(pixels->width()),
        attributes[kPXPixelBufferHeightKey].as<int>().value_or(pixels->height()), preferredFormatIn(attributes));
    if (!result)
        return failWithStatus(error, errInvalidBuffer);
    // A result whose conversion failed is dropped, so no partly written frame gets out.
    return _converter.convertFromPixelBuffer(pixels, result, error) ? result : nullptr;
}

} // namespace lumavex

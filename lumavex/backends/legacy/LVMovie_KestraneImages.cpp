#include <lumavex/backends/legacy/LVMovie_Kestrane.h>
#include <lumavex/core/ImageConversions.h>
#include <lumavex/core/LVError.h>
#include <lumavex/platform/base/Log.h>
#include <lumavex/platform/graphics/ZKImage.h>
#include <lumavex/platform/media/PXPixelBuffer.h>

#include <mutex>

namespace lumavex {
namespace {

std::shared_ptr<ZKImage> imageWithRepresentations(const Data& encoded, DWSize size, const Value& wanted)
{
    auto decoded = ZKImage::initWithData(encoded);
    if (!decoded)
        return nullptr;
    auto image = std::make_shared<ZKImage>(size);
    for (const auto& name :
        wanted.as<std::vector<std::string>>().value_or(std::vector<std::string> {"ZKBitmapImageRep"})) {
        static std::once_flag once;
        if (name == "ZKBitmapImageRep")
            image->addRepresentation(ZKBitmapImageRepFromZKImage(decoded));
        else if (name == "ZKDWImageRep")
            image->addRepresentation(ZKDWImageRepFromZKImage(decoded));
        else if (name == "ZKPICTImageRep")
            std::call_once(
                once, logLine, "ZKPICTImageRep is not a supported image representation for 64-bit applications.");
    }
    return image;
}

/// Null unless the bytes cover the size that the server states.
PXPixelBufferRef pixelBufferWith(const Data& bytes, int width, int height, int bytesPerRow)
{
    if (bytesPerRow <= 0)
        return nullptr;
    // A copy, because the reply's own memory can't be written to.
    auto pixels = std::make_shared<std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
    return PXPixelBuffer::createWithBytes(
        width, height, kPXPixelFormatType_32ARGB, *pixels, {.bytesPerRow = {std::size_t(bytesPerRow)}}, pixels);
}

} // namespace

std::shared_ptr<ZKObject> LVMovie_Kestrane::frameImageAtTime(
    LVTime time, const Dictionary& attributes, std::shared_ptr<ZKError>* error)
{
    auto [status, reply] = callServerForStatus(routine::frameImageAtTimeWithAttributes, proxy(), time, attributes);
    auto [bytes, failure, width, height, bytesPerRow] = reply;
    if (bytes.empty())
        return failWith(error, failure ? failure : errorOfCall(status));
    if (width <= 0 || height <= 0)
        return nullptr;

    auto kind = attributes[LVMovieFrameImageType].as<std::string_view>().value_or(LVMovieFrameImageTypeZKImage);
    if (kind == LVMovieFrameImageTypeZKImage) {
        return imageWithRepresentations(deSerialize(bytes.bytes(), lumavexDataArchive).dataValue(),
            {double(width), double(height)}, attributes[LVMovieFrameImageRepresentationsType]);
    }
    if (kind == LVMovieFrameImageTypePXOpenGLTextureRef) {
        static std::once_flag once;
        std::call_once(
            once, logLine, "LVMovieFrameImageTypePXOpenGLTextureRef not yet supported for 64-bit applications.");
        return nullptr;
    }
    auto pixels = pixelBufferWith(bytes, width, height, bytesPerRow);
    if (kind == LVMovieFrameImageTypePXPixelBufferRef)
        return pixels;
    if (kind == LVMovieFrameImageTypeDWImageRef)
        return Value(DWImageRefFromPXPixelBufferRef(pixels)).objectValue();
    if (kind == LVMovieFrameImageTypeSBImage)
        return Value(SBImageFromPXImageBufferRef(pixels)).objectValue();
    return failWith(error, LVErrorFromErrstat(errInvalidArgument));
}

std::shared_ptr<ZKImage> LVMovie_Kestrane::posterImage()
{
    auto encoded = _remote.call(routine::posterImageData);
    return encoded ? ZKImage::initWithData(*encoded) : nullptr;
}

} // namespace lumavex

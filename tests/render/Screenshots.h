#pragma once

#include <lumavex/platform/graphics/SBImage.h>
#include <lumavex/platform/media/PixelTransfer.h>
#include <lumavex/render/LVImageConsumer.h>
#include <tests/support/Frames.h>
#include <tests/support/Pixels.h>
#include <tests/support/Require.h>
#include <tests/support/Wait.h>

namespace lumavex::test {

/// A part of an image, in pixels from its top left corner.
inline Picture pictureIn(const DWImageRef& image, const DWRect& rect)
{
    return [=](double x, double y) {
        const DWColor color = image
            ? image->colorAt(int(rect.minX() + x * rect.width()), int(rect.minY() + y * rect.height()))
            : DWColor::clear();
        return Color {int(color.red * 255), int(color.green * 255), int(color.blue * 255)};
    };
}

inline Picture pictureIn(const DWImageRef& image) { return pictureIn(image, {{}, image ? image->size() : DWSize()}); }

/// Waits until the picture is that frame of a test clip, upright and in the right colours.
inline testing::AssertionResult comesToShow(int number, const std::function<Picture()>& look)
{
    constexpr int mostColorError = 10;
    if (waitUntil([&] {
            const Picture picture = look();
            return readBarCode(picture) == number && colorError(picture) <= mostColorError;
        }))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "it shows " << readBarCode(look()) << ", with colours off by "
                                       << colorError(look());
}

/// A frame with wide pixels, whose bar code fills a clean aperture that lies off its middle.
inline PXPixelBufferRef framedBarCode(int number)
{
    const auto frame = PXPixelBuffer::create(320, 240, kPXPixelFormatType_32BGRA);
    const DWRect aperture(32, 16, 160, 96);
    require(PixelTransfer().transfer(*barCodeFrame(number), {{}, aperture.size}, *frame, aperture));
    frame->setTraits({.pixelAspectRatio = {4, 3}, .cleanAperture = aperture});
    return frame;
}

/// Alters frames with a function.
struct Alteration final : LVImageConsumerDelegateHelper {
    explicit Alteration(std::function<SBImageRef(const SBImageRef&)> alter)
        : alter(std::move(alter))
    {
    }
    SBImageRef _alteredImageForImage(const SBImageRef& image) override { return alter(image); }
    std::function<SBImageRef(const SBImageRef&)> alter;
};

/// Puts a frame over a background that must not show.
inline SBImageRef overRed(const SBImageRef& image)
{
    return image->imageByCompositingOverImage(SBImage::imageWithColor(red))->imageByCroppingToRect(image->extent());
}

inline SBImageRef frame99(const SBImageRef&) { return SBImage::imageWithPXImageBuffer(barCodeFrame(99)); }

} // namespace lumavex::test

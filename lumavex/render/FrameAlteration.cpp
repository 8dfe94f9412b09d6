/*
 * Turns a frame into an image cropped to its clean rectangle and scaled to its display size, and
 * offers that image to a helper held by weak reference.
 */
#include <lumavex/render/FrameAlteration.h>

#include <lumavex/render/AffineTransforms.h>
#include <lumavex/render/FrameImages.h>

namespace lumavex {

SBImageRef displayImageOfFrame(const PXImageBufferRef& frame, DWColorSpaceRef colorSpace)
{
    SBImageRef image = SBImage::imageWithPXImageBuffer(frame, std::move(colorSpace));
    if (!image)
        return nullptr;
    const DWRect clean = cleanRectFromBottomLeft(*frame);
    const DWRect display({}, frame->displaySize());
    if (clean != image->extent())
        image = image->imageByCroppingToRect(clean);
    // A clean size of 1440 by 1080 with a display size of 1920 by 1080 is widened by 4/3, and the
    // origin moves to zero.
    return clean == display ? image
                            : image->imageByApplyingTransform(LVDWAffineTransformMakeRectToRect(clean, display));
}

std::shared_ptr<LVImageConsumerDelegateHelper> FrameAlteration::helper() const
{
    const std::scoped_lock lock(_mutex);
    return _helper.lock();
}

void FrameAlteration::setHelper(std::weak_ptr<LVImageConsumerDelegateHelper> helper)
{
    const std::scoped_lock lock(_mutex);
    _helper = std::move(helper);
}

SBImageRef FrameAlteration::alteredImageOfFrame(const PXImageBufferRef& frame) const
{
    // The strong reference keeps the helper alive through the call below, which runs without the
    // lock.
    const auto current = helper();
    if (!current || !frame)
        return nullptr;
    const SBImageRef image = displayImageOfFrame(frame);
    SBImageRef altered = current->_alteredImageForImage(image);
    return altered == image ? nullptr : altered;
}

} // namespace lumavex

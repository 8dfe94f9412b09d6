/*
 * Makes images of frames, either afresh or through a table for each kind of image that counts
 * uses, so that those who show one frame share one image. A copy creates the image at the first
 * use, and the release that ends the last use drops the record. Drawing places the whole image so
 * that its clean part lands on the target.
 */
#include <lumavex/render/FrameImages.h>

#include <lumavex/core/ImageConversions.h>
#include <lumavex/platform/graphics/DWContext.h>
#include <lumavex/render/AffineTransforms.h>
#include <lumavex/render/LVImageBufferConformer.h>
#include <lumavex/render/LVImageConsumer.h>

namespace lumavex {
namespace {

template <class Image, Image (*create)(const PXImageBufferRef&)>
class SharedImages {
public:
    static Image copy(const PXImageBufferRef& frame)
    {
        if (!frame)
            return nullptr;
        // The lock is held while the image is made, so two threads that ask for one frame don't
        // convert it twice.
        const std::scoped_lock lock(instance()._mutex);
        Record& record = instance()._records[frame];
        // A null image is counted and kept too, so it is not tried again until the uses have
        // ended.
        if (record.useCount++ == 0)
            record.image = create(frame);
        return record.image;
    }

    static void release(const PXImageBufferRef& frame)
    {
        const std::scoped_lock lock(instance()._mutex);
        auto& records = instance()._records;
        // The lookup comes first, so an unknown frame doesn't lower a count. Erasing the record
        // also lets go of the frame, which is its key.
        if (const auto found = records.find(frame); found != records.end() && --found->second.useCount == 0)
            records.erase(found);
    }

private:
    struct Record {
        Image image;
        std::uint32_t useCount = 0;
    };

    static SharedImages& instance()
    {
        // Never destroyed, so it stays usable while other static objects are torn down at exit.
        static SharedImages& images = *new SharedImages;
        return images;
    }

    std::mutex _mutex;
    std::map<PXImageBufferRef, Record> _records;
};

using SharedSBImages = SharedImages<SBImageRef, LVImageBufferCreateSBImage>;
using SharedDWImages = SharedImages<DWImageRef, LVImageBufferCreateDWImage>;

} // namespace

DWRect cleanRectFromBottomLeft(const PXImageBuffer& frame)
{
    const DWRect clean = frame.cleanRect();
    // The buffer measures from the top. In a frame 1088 high, a clean rectangle from 0 to 1080
    // starts at 1088 - 1080 = 8 from the bottom.
    return {{clean.minX(), frame.height() - clean.maxY()}, clean.size};
}

SBImageRef LVImageBufferCreateSBImage(const PXImageBufferRef& frame)
{
    static constexpr std::array bitmapFormats {kPXPixelFormatType_24RGB, kPXPixelFormatType_32ARGB,
        kPXPixelFormatType_32BGRA, kPXPixelFormatType_32RGBA, fourCC("b48r"), fourCC("b64a"),
        kPXPixelFormatType_422YpCbCr8, kPXPixelFormatType_422YpCbCr8_yuvs};
    const auto pixels = std::dynamic_pointer_cast<PXPixelBuffer>(frame);
    if (!pixels)
        return SBImage::imageWithPXImageBuffer(frame);
    if (std::ranges::count(bitmapFormats, pixels->pixelFormat()) == 0)
        return nullptr;
    return SBImage::imageWithPXImageBuffer(frame)->imageByCroppingToRect(cleanRectFromBottomLeft(*frame));
}

DWImageRef LVImageBufferCreateDWImage(const PXImageBufferRef& frame)
{
    // A conformer serves one thread at a time, so each thread has its own and reuses its pool.
    thread_local LVImageBufferConformer conformer(attributesForDrawingFrames());
    return LVDWImageCreateFromPXImageBufferRef(conformer.copyConformedImageBufferForImageBuffer(frame));
}

SBImageRef LVImageBufferCopySharedSBImage(const PXImageBufferRef& frame) { return SharedSBImages::copy(frame); }

void LVImageBufferReleaseSharedSBImage(const PXImageBufferRef& frame) { SharedSBImages::release(frame); }

DWImageRef LVImageBufferCopySharedDWImage(const PXImageBufferRef& frame) { return SharedDWImages::copy(frame); }

void LVImageBufferReleaseSharedDWImage(const PXImageBufferRef& frame) { SharedDWImages::release(frame); }

const Dictionary& attributesForDrawingFrames()
{
    static const Dictionary attributes {
        {LVImageConsumerPixelBufferAttributesKey, Dictionary {{kPXPixelBufferDWImageCompatibilityKey, true}}},
        {LVImageConsumerOpenGLDisplayMaskKey, 0U},
    };
    return attributes;
}

void drawCleanAperture(DWContext& context, const DWRect& rect, const DWImage& image, const PXImageBuffer& frame)
{
    // With a frame of 1920 by 1088, a clean rectangle of 1920 by 1080 at y 8 and a target of 960
    // by 540 at the origin, the scale is 1/2 and the whole image goes to y -4 with height 544.
    const DWRect whole = LVDWAffineTransformMakeRectToRect(cleanRectFromBottomLeft(frame), rect)
                             .apply(DWRect({}, frame.encodedSize()));
    context.drawImage(whole, image, rect);
}

} // namespace lumavex

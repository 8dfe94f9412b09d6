/*
 * Checks which OpenGL device is reported as accelerated, and sends one flag along the chain of
 * objects that a video frame passes: pixel buffer, texture, buffer and window surface. Each stage
 * may count rows from the other end, so the flag is checked after drawing into a buffer and again
 * after showing that buffer on a surface.
 */
#include <lumavex/platform/base/ZKUserDefaults.h>
#include <lumavex/platform/graphics/ROXContext.h>
#include <lumavex/platform/graphics/ROXDevice.h>
#include <lumavex/platform/graphics/SBContext.h>
#include <lumavex/platform/media/PixelTransfer.h>
#include <tests/support/Pixels.h>

namespace lumavex::test {
namespace {

TEST(OpenGL, ASoftwareRendererCountsOnlyWhenAsked)
{
    const ROXDevice* device = ROXDevice::shared();
    ASSERT_TRUE(device);
    EXPECT_GE(device->maximumTextureSize, 2048);
    EXPECT_EQ(ROXDevice::accelerated(), device->isSoftware ? nullptr : device);
    // The override has to be held in a variable, as it lasts only as long as the subscription.
    const Subscription setting = ZKUserDefaults::libraryDefaults().overriding(ROXSoftwareCountsAsAcceleratedKey, true);
    EXPECT_EQ(ROXDevice::accelerated(), device);
}

TEST(OpenGL, AFrameStaysUprightThroughATextureABufferAndASurface)
{
    const auto padded = DWContext::createBitmap(64, 48);
    padded->drawImage({32, 16, 32, 32}, *flagImage());
    // Counted from the top, 48 - 16 - 32 = 0 rows lie above the flag, so the aperture's y is 0.
    // Only this part of the padded frame may reach the target.
    padded->pixelBuffer()->setTraits({.cleanAperture = DWRect(32, 0, 32, 32)});
    PXOpenGLTextureCache cache;
    const auto texture = cache.createTextureFromImage(
        PixelTransfer().converted(*padded->pixelBuffer(), kPXPixelFormatType_422YpCbCr8));
    ASSERT_TRUE(texture);

    const auto context = ROXContext::create();
    const auto buffer = PXOpenGLBufferPool().createOpenGLBuffer(50, 40);
    ASSERT_TRUE(context->attach(buffer));
    context->clear(DWColor::white());
    context->drawTexture(*texture, {10, 0, 20, 20}, texture->cleanTexCoords());
    context->flushDrawable();
    const PXPixelBufferRef pixels = PXPixelBufferCreateFromPXImageBufferRef(buffer);
    EXPECT_TRUE(showsFlag(pixels, {10, 0, 20, 20}));
    // The flag fills y 0 to 20, so y = 30 still shows the cleared background.
    EXPECT_THAT(pixelAt(pixels, 15, 30), isColor(DWColor::white()));

    const auto surface = std::make_shared<MemorySurface>(30, 30);
    // Uses the buffer from a second context on another thread. The temporary thread is joined in
    // the same statement, so the surface is complete when it is read.
    std::jthread([&] {
        const auto other = ROXContext::create();
        ASSERT_TRUE(other->setSurface(surface));
        SBContext(*other).drawImage(
            *SBImage::imageWithPXImageBuffer(cache.createTextureFromImage(buffer)), {0, 0, 30, 30}, {10, 0, 20, 20});
        other->flushDrawable();
    }).join();
    EXPECT_TRUE(isFlag(surface->shown()));
}

} // namespace

} // namespace lumavex::test

/*
 * Converts test frames between pixel formats and sizes, then checks the picture and the
 * information attached to it. The converter tests mostly go through convertedTo, which scales into
 * a fresh 80 by 48 buffer. The conformer tests describe the wanted buffer in a dictionary and read
 * the bar code back to prove that the picture survived. The last cases bring frames back from the
 * graphics device and compare affine transforms with known answers.
 */
#include <lumavex/core/ImageConversions.h>
#include <lumavex/render/AffineTransforms.h>
#include <lumavex/render/LVImageBufferConformer.h>
#include <lumavex/render/LVImageConsumer.h>
#include <tests/support/Frames.h>

#include <gmock/gmock.h>

namespace lumavex::test {
namespace {

constexpr PixelFormat bgra = kPXPixelFormatType_32BGRA, argb = kPXPixelFormatType_32ARGB,
                      ycbcr = kPXPixelFormatType_422YpCbCr8;

// A failed conversion is recorded with EXPECT and not ASSERT, so the destination is returned
// either way and the caller's own checks still run.
PXPixelBufferRef convertedTo(PixelFormat format, const PXPixelBufferRef& source)
{
    auto destination = PXPixelBuffer::create(80, 48, format);
    EXPECT_TRUE(LVPixelBufferConverter().convertFromPixelBuffer(source, destination));
    return destination;
}

LVImageBufferConformer conformerFor(const Dictionary& pixelBufferAttributes)
{
    return LVImageBufferConformer({{LVImageConsumerPixelBufferAttributesKey, pixelBufferAttributes}});
}

TEST(PixelBufferConverter, CarriesAttachmentsOverAndTheMatrixOnlyToYCbCr)
{
    auto source = barCodeFrame(9, ycbcr);
    // The destination is half as large in each direction, so the rectangle 8, 0, 144, 96 must
    // arrive as 4, 0, 72, 48. The pair 10, 11 is a ratio and stays as it is.
    source->setTraits({{.matrix = ColorDescription::bt709}, {10, 11}, DWRect(8, 0, 144, 96)});
    source->setAttachment("note", 1);
    for (auto [format, matrix] :
        {std::pair(fourCC("v210"), ColorDescription::bt709), {bgra, ColorDescription::unspecified}}) {
        auto result = convertedTo(format, source);
        EXPECT_EQ(result->traits(), (PictureTraits {{.matrix = matrix}, {10, 11}, DWRect(4, 0, 72, 48)}));
        EXPECT_EQ(result->attachment("note"), Value(1));
    }

    // One error variable serves both calls: the null destination leaves -50 in it, and the success
    // that follows must clear it again, even with the source as its own destination.
    std::shared_ptr<ZKError> error;
    EXPECT_FALSE(LVPixelBufferConverter().convertFromPixelBuffer(source, nullptr, &error));
    EXPECT_EQ(error->code(), -50);
    EXPECT_TRUE(LVPixelBufferConverter().convertFromPixelBuffer(source, source, &error));
    EXPECT_FALSE(error);
}

TEST(PixelBufferConverter, SaysHowTheDestinationsAlphaIsToBeRead)
{
    auto wordOf = [](const PXPixelBufferRef& pixels) { return pixels->attachment(LVPixelBufferDWBitmapInfoKey); };
    // This result already carries the bitmap info word, and the next two conversions start from
    // it. RGBA has its spare byte last, so the word changes to SkipLast; 24RGB has no spare byte
    // and gets no word.
    auto opaque = convertedTo(bgra, barCodeFrame(1, ycbcr));
    EXPECT_EQ(wordOf(opaque), Value(std::uint32_t(AlphaInfo::SkipFirst) | bitmapByteOrder32Little));
    EXPECT_EQ(wordOf(convertedTo(kPXPixelFormatType_32RGBA, opaque)), Value(AlphaInfo::SkipLast));
    EXPECT_EQ(wordOf(convertedTo(kPXPixelFormatType_24RGB, opaque)), Value());
    EXPECT_EQ(wordOf(convertedTo(argb, barCodeFrame(1, bgra))), Value());
}

TEST(ImageBufferConformer, ConvertsOnlyTheFramesThatDoNotFit)
{
    auto frame = barCodeFrame(42, kPXPixelFormatType_420YpCbCr8Planar);
    EXPECT_EQ(LVImageBufferConformer().copyConformedImageBufferForImageBuffer(frame), frame);
    // With a list of formats the first entry does not simply win: BGRA is taken from second place,
    // while a list of two YCbCr formats gives its first.
    const std::tuple<Dictionary, PixelFormat, int> cases[] = {
        {{{kPXPixelBufferPixelFormatTypeKey, Array {ycbcr, bgra}}}, bgra, 160},
        {{{kPXPixelBufferPixelFormatTypeKey, Array {ycbcr, fourCC("v210")}}}, ycbcr, 160},
        {{{kPXPixelBufferPixelFormatTypeKey, argb}, {kPXPixelBufferWidthKey, 100}}, argb, 100},
        {{{kPXPixelBufferDWImageCompatibilityKey, true}}, bgra, 160},
    };
    for (const auto& [attributes, format, width] : cases) {
        auto conformer = conformerFor(attributes);
        EXPECT_FALSE(conformer.isConformantImageBuffer(frame));
        auto result = std::dynamic_pointer_cast<PXPixelBuffer>(conformer.copyConformedImageBufferForImageBuffer(frame));
        EXPECT_EQ(
            std::tuple(result->pixelFormat(), result->width(), readBarCode(*result)), std::tuple(format, width, 42));
        // A conformed frame must fit its own conformer, so a second pass returns the same buffer
        // without converting again.
        EXPECT_EQ(conformer.copyConformedImageBufferForImageBuffer(result), result);
    }

    // A width of -1 can't be met, and a missing frame can't be converted; both end in a null
    // result with the same error code.
    for (const auto& unusable : {PXPixelBufferRef(), frame}) {
        std::shared_ptr<ZKError> error;
        EXPECT_FALSE(
            conformerFor({{kPXPixelBufferWidthKey, -1}}).copyConformedImageBufferForImageBuffer(unusable, &error));
        EXPECT_EQ(error->code(), -6661);
    }
}

TEST(ImageBufferConformer, ReadsFramesBackFromTheGraphicsDeviceForOtherDisplays)
{
    PXOpenGLTextureCache cache;
    auto frame = barCodeFrame(3);
    EXPECT_EQ(
        LVImageBufferConformer().copyConformedImageBufferForImageBuffer(cache.createTextureFromImage(frame)), frame);

    auto onDevice = PXOpenGLBufferPool().createOpenGLBuffer(16, 8);
    ASSERT_TRUE(onDevice);
    // The buffer stays on the device when the mask is 1; with mask 0 it must come back as a pixel
    // buffer.
    auto conformed = [&](int mask) {
        return LVImageBufferConformer({{LVImageConsumerOpenGLDisplayMaskKey, mask}})
            .copyConformedImageBufferForImageBuffer(onDevice);
    };
    EXPECT_EQ(conformed(1), onDevice);
    EXPECT_TRUE(std::dynamic_pointer_cast<PXPixelBuffer>(conformed(0)));
}

TEST(AffineTransforms, MapOneShapeOntoAnother)
{
    // The scale is 200/100 = 2 across and 200/50 = 4 down. The offsets follow as 10 - 5*2 = 0 and
    // 20 - 1*4 = 16.
    EXPECT_EQ(LVDWAffineTransformMakeRectToRect({5, 1, 100, 50}, {10, 20, 200, 200}),
        (DWAffineTransform {2, 0, 0, 4, 0, 16}));
    const DWAffineTransform skew {1, 2, -3, 4, 5, 6};
    // Three points fix the six unknowns of the transform as long as they don't lie on one line,
    // which these do not.
    const DWPoint a {1, 1}, b {5, 2}, c {3, 7};
    EXPECT_EQ(LVDWAffineTransformMakeTriangleToTriangle(a, b, c, skew.apply(a), skew.apply(b), skew.apply(c)), skew);
}

} // namespace

} // namespace lumavex::test

/*
 * Converts matrices, colours and pictures between their representations and checks what is lost,
 * what is shared and what is refused. Number conversions are checked at their limits, since the
 * records hold integers and the transforms floating point. Pictures go through chains of
 * conversions and must come out as the same flag, while the buffer tests follow addresses and
 * ownership. Input that can't be converted gives null, an empty rectangle or the identity.
 */
#include <lumavex/core/ColorConversions.h>
#include <lumavex/core/ImageConversions.h>
#include <lumavex/core/MatrixRecord.h>
#include <lumavex/platform/graphics/ZKSBImageRep.h>
#include <tests/support/Pixels.h>

namespace lumavex::test {
namespace {

using testing::ElementsAre;

TEST(Conversions, MatricesTruncateAndSaturate)
{
    // An empty transform, a null one and an array without nine numbers all give the identity.
    EXPECT_EQ(MatrixRecordFromDWAffineTransform({}), MatrixRecord());
    EXPECT_EQ(MatrixRecordFromZKAffineTransform(nullptr), MatrixRecord());
    EXPECT_EQ(MatrixRecordFromMatrixArray({1, 2}), MatrixRecord());
    // The first two columns count in 1/65536 and the third in 1/2^30. So 2 becomes 0x20000,
    // -0.99999 becomes -65535.3 and is cut towards zero to -0xFFFF, and 40000 is too large for 32
    // bits and stops at INT32_MAX. NAN becomes 0.
    EXPECT_THAT(MatrixRecordFromZKAffineTransformStruct({40000, -0.99999, 2, -40000, 1.5, NAN}).matrix,
        ElementsAre(ElementsAre(INT32_MAX, -0xFFFF, 0), ElementsAre(0x20000, INT32_MIN, 0),
            ElementsAre(0x18000, 0, 0x40000000)));

    const MatrixRecord record = MatrixRecordFromMatrixArray({1, 2, 0.5, 3, 4, 0, 1.5, -6, 2});
    EXPECT_EQ(record.matrix[0][2], 0x20000000);
    // In the third column even 2 is out of range, as 2 × 2^30 is one more than INT32_MAX.
    EXPECT_EQ(record.matrix[2][2], INT32_MAX);
    EXPECT_EQ(
        ZKAffineTransformFromMatrixRecord(record)->transformStruct(), (ZKAffineTransformStruct {1, 2, 3, 4, 1.5, -6}));
    EXPECT_TRUE(ZKAffineTransformIsIdentity(ZKAffineTransformFromMatrixRecord({})));
    // Null converts to the identity but isn't reported as being one.
    EXPECT_FALSE(ZKAffineTransformIsIdentity(nullptr));
}

TEST(Conversions, ColoursClampAndRoundTrip)
{
    // Values are clamped to 0 to 1 first and then cut, not rounded: 0.5 × 65535 is 32767.5 and
    // gives 32767.
    EXPECT_EQ(RGBColorFromZKColor({1.2, 0.5, -0.1}), (RGBColor {65535, 32767, 0}));
    int changed = 0;
    for (int level = 0; level <= 65535; ++level) {
        const ARGBColor color {std::uint16_t(level), 1, 2, std::uint16_t(65535 - level)};
        // Because the way back cuts, a quotient that came out slightly low would lose a level, so
        // all 65536 are tried and the losses counted.
        changed += ARGBColorFromZKColor(ZKColorFromARGBColor(color)) != color;
    }
    EXPECT_EQ(changed, 0);
}

TEST(Conversions, APictureSurvivesEveryRoute)
{
    const DWImageRef flag = flagImage(34, 22);
    const auto image = ZKImageFromSBImage(SBImageFromDWImageRef(flag));
    const auto page = DWPDFPage::createWithData(DWContext::PDFDataByDrawing(
        flag->size(), [&](DWContext& paper) { paper.drawImage({{}, flag->size()}, *flag); }));
    const DWImageRef results[] {
        DWImageRefFromZKImage(image),
        DWImageRefFromZKDWImageRep(ZKDWImageRepFromZKImage(image)),
        DWImageRefFromSBImage(SBImageFromZKImage(ZKImageFromPXPixelBufferRef(PXPixelBufferRefFromZKImage(image)))),
        DWImageRefFromZKBitmapImageRep(
            ZKBitmapImageRepFromSBImage(SBImageFromPXImageBufferRef(PXPixelBufferRefFromDWImageRef(flag)))),
        LVDWImageCreateFromPXImageBufferRef(
            PXOpenGLTextureRefFromZKImage(image, ROXContext::create(), std::make_shared<ROXPixelFormat>())),
        DWImageRefFromZKImage(ZKImageFromZKImageRepArray({"not one", std::make_shared<ZKPDFImageRep>(page)})),
    };
    for (const DWImageRef& result : results) {
        ASSERT_TRUE(isFlag(result)) << &result - results;
        EXPECT_EQ(result->size(), flag->size());
    }
    // The short way there and back must return the same reference, not a redrawn copy.
    EXPECT_EQ(DWImageRefFromZKImage(ZKImageFromDWImageRef(flag)), flag);
}

TEST(Conversions, ImagesShareAndKeepTheirPixelBuffers)
{
    PXPixelBufferRef buffer = PXPixelBuffer::create(2, 2, kPXPixelFormatType_32ARGB);
    const std::weak_ptr<PXPixelBuffer> watched = buffer;
    EXPECT_EQ(DWImageRefFromPXPixelBufferRef(buffer)->data().data(), buffer->baseAddress());
    // With the alpha byte skipped, the zero in it can't make the black pixel transparent.
    buffer->setAttachment(LVPixelBufferDWBitmapInfoKey, AlphaInfo::SkipFirst);
    // Hands over the last strong reference, so from here the image alone keeps the buffer alive.
    DWImageRef image = LVDWImageCreateFromPXImageBufferRef(std::exchange(buffer, nullptr));
    EXPECT_EQ(image->colorAt(0, 0), DWColor::black());
    EXPECT_FALSE(watched.expired());
    image = nullptr;
    EXPECT_TRUE(watched.expired());

    EXPECT_FALSE(DWImageRefFromPXPixelBufferRef(PXPixelBuffer::create(2, 2, kPXPixelFormatType_32BGRA)));
    EXPECT_FALSE(LVDWImageCreateFromPXImageBufferRef(PXPixelBuffer::create(2, 2, kPXPixelFormatType_422YpCbCr8)));
    EXPECT_FALSE(PXPixelBufferRefFromZKImage(std::make_shared<ZKImage>()));
    EXPECT_FALSE(SBImageFromZKImage(nullptr));
}

TEST(Conversions, LegacyPicturesGiveTheirFrameAndTheirBitmap)
{
    const std::vector<std::uint8_t> header {0, 0, 0xFF, 0xFE, 0, 1, 1, 0, 0, 4};
    // Two bytes of size come first, then top, left, bottom and right with the high byte first:
    // 0xFFFE is -2 and 0x0100 is 256. All ten bytes are needed; nine give an empty rectangle.
    EXPECT_EQ(LumavexRectFromPenPictHandle(header), (Rect {-2, 1, 256, 4}));
    EXPECT_EQ(LumavexRectFromPenPictHandle(Bytes(header).first(9)), Rect());

    // One row of 64 pixels, packed by channel. In 0xC1FF the byte 0xC1 is -63, which repeats the
    // next byte 1 + 63 = 64 times; the three pairs make the 6 bytes announced before them.
    const std::uint16_t words[] {
        0, 0, 0, 1, 64, 0x0011, 0x02FF, // size, frame and version
        0x0C00, 0xFFFE, 0, 72, 0, 72, 0, 0, 0, 1, 64, 0, 0, // header
        0x009A, 0, 0xFF, 0x8100, 0, 0, 1, 64, 0, 4, 0, 0, 72, 0, 72, 0, 16, 32, 3, 8, 0, 0, 0, 0, 0, 0, // pixel map
        0, 0, 1, 64, 0, 0, 1, 64, 0, // source, destination and mode
        6, 0xC1FF, 0xC180, 0xC100, // one row: a run of 64 for each of red, green and blue
        0x00FF, // end
    };
    std::vector<std::uint8_t> bytes;
    for (const std::uint16_t word : words)
        bytes.insert(bytes.end(), {std::uint8_t(word >> 8), std::uint8_t(word)});
    const auto picture = ZKPICTImageRep::imageRepWithData(bytes);
    const auto bitmap = ZKBitmapImageRepFromZKPICTImageRep(picture);
    ASSERT_TRUE(bitmap);
    EXPECT_THAT(bitmap->colorAt(1, 0), isColor({1, 0.5, 0}));
    // Together the two results put a bitmap before a picture and a picture before a ZKDWImageRep.
    EXPECT_EQ(compareImageRepsAccordingToLVFriendliness(*bitmap, *picture), -1);
    EXPECT_EQ(compareImageRepsAccordingToLVFriendliness(ZKDWImageRep(flagImage()), *picture), 1);
}

} // namespace

} // namespace lumavex::test

/*
 * Takes pictures through the ways into and out of the image classes: raw sample layouts, colour
 * profiles, encoded files, resources picked by scale, and filters. Most tests build a tiny picture
 * or the flag, send it through one conversion and compare colours with known numbers, since a
 * swapped channel, a flipped row or a wrong profile shows there at once. Files are also passed to
 * other programs, so that the encoder and decoder can't merely agree with each other. Truncated or
 * inconsistent input has to yield null.
 */
#include <lumavex/platform/base/Files.h>
#include <lumavex/platform/base/ZKArchiver.h>
#include <lumavex/platform/base/ZKBundle.h>
#include <lumavex/platform/base/ZKUnarchiver.h>
#include <lumavex/platform/graphics/SBContext.h>
#include <lumavex/platform/graphics/SBFilter.h>
#include <lumavex/platform/graphics/ZKAffineTransform.h>
#include <lumavex/platform/graphics/ZKBitmapImageRep.h>
#include <lumavex/platform/graphics/ZKImage.h>
#include <lumavex/platform/media/PixelTransfer.h>
#include <tests/support/Pixels.h>
#include <tests/support/Process.h>
#include <tests/support/TemporaryDirectory.h>

namespace lumavex::test {
namespace {

using Samples = std::vector<std::uint8_t>;

TEST(DWImage, ReadsEachLayout)
{
    using enum AlphaInfo;
    const DWColorSpaceRef rgb = DWColorSpace::deviceRGB();
    const DWColor orange {1, 0.5, 0};
    // One pixel in each layout, samples in memory order. Premultiplied {128, 64, 0, 128} is
    // divided by its alpha: 64 / 128 = 0.5 green. Little endian 32-bit order turns alpha, red,
    // green, blue round, so the bytes read blue first. The 7 in the skipped place must have no
    // effect. In CMYK, magenta 127 leaves 1 - 127 / 255, about 0.5, of green.
    const std::tuple<AlphaInfo, std::uint32_t, DWColorSpaceRef, Samples, DWColor> cases[] {
        {None, 0, rgb, {255, 128, 0}, orange},
        {First, 0, rgb, {128, 255, 128, 0}, orange.withAlpha(0.5)},
        {PremultipliedLast, 0, rgb, {128, 64, 0, 128}, orange.withAlpha(0.5)},
        {First, bitmapByteOrder32Little, rgb, {0, 128, 255, 128}, orange.withAlpha(0.5)},
        {SkipFirst, bitmapByteOrder32Little, rgb, {0, 128, 255, 7}, orange},
        {Last, 0, DWColorSpace::genericGray(), {255, 128}, DWColor::gray(1, 0.5)},
        {Only, 0, DWColorSpace::genericGray(), {128}, DWColor::gray(0, 0.5)},
        {None, 0, DWColorSpace::deviceCMYK(), {0, 127, 255, 0}, orange},
    };
    for (const auto& [alpha, order, space, samples, color] : cases) {
        // Width and height of 1, then bits per pixel and bytes per row, both taken from the number
        // of samples, so that the row holds exactly one pixel.
        const DWBitmapLayout layout {1, 1, int(8 * samples.size()), samples.size(), std::uint32_t(alpha) | order};
        const auto context = DWContext::createBitmap(1, 1);
        context->drawImage({0, 0, 1, 1}, *DWImage::create(layout, samples, space));
        EXPECT_THAT(pixelAt(*context, 0, 0), isColor(color)) << int(alpha);
    }
    // Two rows of 8 bytes need 16, one more than there is.
    EXPECT_FALSE(DWImage::create({2, 2, 32, 8}, Samples(15)));
    // A row of 4 bytes can't hold two pixels of 4 bytes.
    EXPECT_FALSE(DWImage::create({2, 2, 32, 4}, Samples(16)));
    // Here the size would do, 6 bytes in a row of 8, so the refusal is about 24 bits with the
    // default alpha info. The three-byte images elsewhere pass theirs explicitly.
    EXPECT_FALSE(DWImage::create({2, 2, 24, 8}, Samples(16)));
}

TEST(DWColorSpace, MatchesColoursThroughProfiles)
{
    const auto linear = DWColorSpace::createWithColorDescription({.primaries = 1, .transfer = 8});
    const auto copy = DWColorSpace::createWithICCProfile(linear->ICCProfile());
    EXPECT_TRUE(copy->isEqual(*linear));
    EXPECT_FALSE(copy->isEqual(*DWColorSpace::deviceRGB()));
    // Transfer 8 is linear light, and 0.5 linear is 1.055 * 0.5^(1 / 2.4) - 0.055 = 0.735 as sRGB
    // encodes it.
    EXPECT_THAT(copy->color(std::array {0.5, 0.5, 0.5}), isColor(DWColor::gray(0.735)));
    EXPECT_THAT(DWImage::create({1, 1, 24, 3, 0}, Samples(3, 128), linear)->native().colorAt(0, 0),
        isColor(DWColor::gray(0.735)));
    // A profile cut off after 200 bytes is refused, not half read.
    EXPECT_FALSE(DWColorSpace::createWithICCProfile(linear->ICCProfile().slice(0, 200)));

    const auto context = DWContext::createBitmap(1, 1);
    SBContext renderer(*context);
    // The same number the other way round: the output space has a gamma of 1, so the grey of 0.735
    // is stored as 0.5 in the context.
    renderer.setOutputColorSpace(DWColorSpace::createCalibratedRGB(
        {0.95, 1, 1.089}, 1, {0.454, 0.243, 0.015, 0.353, 0.674, 0.09, 0.157, 0.083, 0.72}));
    renderer.drawImage(*SBImage::imageWithColor(DWColor::gray(0.735)), {0, 0, 1, 1}, {0, 0, 1, 1});
    EXPECT_THAT(pixelAt(*context, 0, 0), isColor(DWColor::gray(0.5)));
}

TEST(ImageFile, AnotherProgramReadsOursAndWeReadItsFiles)
{
    const TemporaryDirectory directory;
    for (const auto& [type, name] :
        {std::pair(ImageFileType::PNG, "png"), {ImageFileType::JPEG, "jpg"}, {ImageFileType::TIFF, "tiff"}}) {
        SCOPED_TRACE(name);
        const std::string ours = directory.file(std::string("ours.") + name),
                          theirs = directory.file(std::string("theirs.") + name);
        const Data file = encodeImageFile(*flagImage(34, 22), type);
        ASSERT_TRUE(writeFile(ours, file.bytes()));
        // At this log level ffmpeg prints only errors, so an empty string means that it read our
        // file without complaint. Its own copy then goes through our decoder.
        EXPECT_EQ(run({"ffmpeg", "-v", "error", "-i", ours, theirs}).errors, "");
        EXPECT_TRUE(isFlag(ZKImage::initWithContentsOfFile(theirs)->DWImageForProposedRect()));
        // Thirty bytes still begin like a real file, so the type is recognisable but the picture
        // is not there.
        EXPECT_FALSE(decodeImageFile(file.slice(0, 30).bytes()));
    }
}

TEST(ImageFile, WritesALargePictureInBandsThatReadBackExactly)
{
    // Large enough to be compressed in several bands, and varied enough that no band is like another.
    constexpr int width = 700, height = 400;
    const TemporaryDirectory directory;
    for (const auto& [alpha, bytesPerPixel] : {std::pair(AlphaInfo::Last, 4), {AlphaInfo::None, 3}}) {
        SCOPED_TRACE(bytesPerPixel);
        Samples samples(std::size_t(width) * height * bytesPerPixel);
        // Multiplying scatters the index and the shift picks middle bits; sample 1 is 2654435761
        // >> 13 = 324027, whose low byte is 187. The index / 4096 term changes the pattern along
        // the file, so that a band written twice or out of order can't match.
        for (std::size_t index = 0; index < samples.size(); ++index)
            samples[index] = std::uint8_t(index * 2654435761u >> 13 ^ index / 4096);
        const DWBitmapLayout layout {
            width, height, 8 * bytesPerPixel, std::size_t(width) * bytesPerPixel, std::uint32_t(alpha)};
        const Data file = encodeImageFile(*DWImage::create(layout, samples), ImageFileType::PNG);
        const std::string path = directory.file("large.png");
        ASSERT_TRUE(writeFile(path, file.bytes()));
        // Checks every chunk and the whole compressed stream, where a decoder may stop at the last row.
        const ProcessResult check = run({"pngfix", path});
        EXPECT_EQ(check.status, 0) << check.output << check.errors;

        const DWImageRef decoded = decodeImageFile(file.bytes());
        ASSERT_TRUE(decoded);
        Samples pixels(samples.size());
        // Read back in the layout it was made from, with alpha kept apart from the colours, so
        // that the comparison can be exact.
        decoded->copyPixels(layout, pixels.data());
        EXPECT_TRUE(pixels == samples);
    }
}

TEST(ImageFile, KeepsAlpha)
{
    const DWImageRef image = DWImage::create({1, 1, 32, 4, std::uint32_t(AlphaInfo::Last)}, Samples {10, 20, 30, 40});
    // JPEG is left out as it has no alpha. A detour through premultiplied bytes would show: 10 *
    // 40 / 255 rounds to 2, and 2 * 255 / 40 gives 13 instead of 10.
    for (const ImageFileType type : {ImageFileType::PNG, ImageFileType::TIFF})
        EXPECT_EQ(decodeImageFile(encodeImageFile(*image, type).bytes())->colorAt(0, 0), image->colorAt(0, 0));
}

TEST(ZKImage, DrawsTheResourceThatSuitsTheScaleAlsoAfterArchiving)
{
    const TemporaryDirectory directory;
    for (const auto& [name, color, scale] : {std::tuple("DotTemplate.png", red, 1), {"DotTemplate@2x.png", green, 2}}) {
        // Both files show 4 by 4 points, the second with 8 by 8 pixels. Their colours tell which
        // one was drawn.
        const DWImageRef dot = SBImage::imageWithColor(color)->createDWImage({0, 0, 4.0 * scale, 4.0 * scale});
        writeFile(directory.file(name), encodeImageFile(*dot, ImageFileType::PNG).bytes());
    }
    const ZKBundle bundle(directory.path());
    EXPECT_FALSE(ZKImage::imageForResource(bundle, "Absent"));
    // Archived before anything is drawn, so both resolutions have to be in the archive, along with
    // the template flag that comes from the name.
    const Data archive = ZKArchiver::archivedDataWithRootObject(ZKImage::imageForResource(bundle, "DotTemplate"));
    const auto image = ZKUnarchiver::unarchiveObjectWithData(archive.bytes(), {ArchivedClass::of<ZKImage>("ZKImage")})
                           .object<ZKImage>();
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->isTemplate());
    EXPECT_EQ(image->size(), (DWSize {4, 4}));
    // At 1.5 the smaller file would have to be enlarged, so the larger is taken. At 3 none is
    // large enough and the largest serves.
    for (const auto& [scale, color] : {std::pair(1.0, red), {1.5, green}, {3.0, green}}) {
        const auto context = DWContext::createBitmap(12, 12, scale);
        image->drawInRect(ZKGraphicsContext(*context), {0, 0, 4, 4});
        EXPECT_THAT(pixelAt(*context, 1, 1), isColor(color));
    }
}

TEST(ZKImage, StandsUprightInAFlippedContextAndDrawsParts)
{
    const ZKImage image(std::make_shared<ZKBitmapImageRep>(flagImage()));
    const auto context = DWContext::createBitmap(40, 40);
    context->flipCTM({0, 0, 40, 40});
    // The flag given here has to agree with the flip of the context above, as it tells the image
    // to turn itself upright.
    const ZKGraphicsContext flipped(*context, true);
    image.drawInRect(flipped, {0, 0, 20, 20});
    // The source rectangle is the top right quarter of the flag, which is green. In the flipped
    // context the target's y of 20 to 30 is 10 to 20 counted from the bottom.
    image.drawInRect(flipped, {20, 20, 10, 10}, {16, 16, 16, 16}, DWBlendMode::Copy, 0.75);
    EXPECT_TRUE(showsFlag(context->pixelBuffer(), {0, 20, 20, 20}));
    EXPECT_THAT(pixelAt(*context, 22, 12), isColor(green.withAlpha(0.75)));
    // Copy at 0.75 replaces what lies under the target, but this pixel is 2 to the left of it and
    // stays clear.
    EXPECT_THAT(pixelAt(*context, 18, 12), isColor(DWColor::clear()));
}

TEST(SBImage, ClampsCropsTransformsAndComposites)
{
    const SBImageRef frame = SBImage::imageWithPXImageBuffer(
        PixelTransfer().converted(*drawFlag(32, 32)->pixelBuffer(), kPXPixelFormatType_420YpCbCr8Planar));
    const auto clamp = SBFilter::filterWithName("SBAffineClamp");
    clamp->setValue(std::make_shared<ZKAffineTransform>(), kSBInputTransformKey);
    clamp->setValue(frame, kSBInputImageKey);
    const SBImageRef endless = clamp->valueForKey(kSBOutputImageKey).object<SBImage>();
    // From -84 to 116 the middle is 16, the same as the frame's own, so repeating the edge pixels
    // outwards enlarges all parts of the flag evenly.
    EXPECT_TRUE(isFlag(endless->createDWImage({-84, -84, 200, 200})));
    // Clamping makes the picture endless; cropping has to give it a finite extent again.
    EXPECT_EQ(endless->imageByCroppingToRect(frame->extent())->extent(), DWRect(0, 0, 32, 32));

    // Cuts 8 by 8 out of the red part near the top and moves it down by 20 to the bottom left
    // corner.
    const SBImageRef corner = endless->imageByCroppingToRect({0, 20, 8, 8})
                                  ->imageByApplyingTransform(DWAffineTransform::translation(0, -20));
    const DWImageRef result = corner->imageByCompositingOverImage(frame)->createDWImage(frame->extent());
    // colorAt counts rows from the top, so row 28 is near the bottom: x = 4 is within the moved
    // red patch, x = 12 is the blue frame beside it.
    EXPECT_THAT(result->colorAt(4, 28), isColor(red));
    EXPECT_THAT(result->colorAt(12, 28), isColor(blue));
}

} // namespace

} // namespace lumavex::test

/*
 * Tests pixel buffers, their pools and PixelTransfer, which converts between pixel formats, colour
 * matrices and sizes. Sources are flat colours, waves, bar codes that carry a number, or frames
 * made by ffmpeg; the result is compared with hand-worked values, with ffmpeg's output or with the
 * Best quality. Fast has separate ways for frames at their own size, at half size and at other
 * sizes, so most tests go through several sizes and odd placements. Other tests watch the memory
 * around a transfer: bytes outside the target, bytes past the source and the scratch it keeps.
 */
#include <lumavex/platform/base/SharedMemory.h>
#include <lumavex/platform/media/FFmpegPixels.h>
#include <lumavex/platform/media/PXPixelBufferPool.h>
#include <lumavex/platform/media/PixelTransfer.h>
#include <tests/support/Frames.h>
#include <tests/support/Process.h>
#include <tests/support/Sanitizer.h>

#include <gmock/gmock.h>
#include <malloc.h>
#include <set>
#include <sys/mman.h>
#include <unistd.h>

namespace lumavex::test {
namespace {

using Quality = PixelTransfer::Quality;
constexpr PixelFormat bgra = kPXPixelFormatType_32BGRA, planar = kPXPixelFormatType_420YpCbCr8Planar;

// The chroma planes have half the rows, so height has to be even. Whole rows are filled, padding
// included.
PXPixelBufferRef filledWith(std::array<int, 3> components, ColorDescription color, int width = 64, int height = 32)
{
    auto pixels = PXPixelBuffer::create(width, height, planar);
    pixels->setTraits({color});
    for (int plane = 0; plane < 3; ++plane)
        std::fill_n(pixels->planes()[plane].bytes, pixels->planes()[plane].bytesPerRow * height / (plane ? 2 : 1),
            components[plane]);
    return pixels;
}

Color colorOfBGRA(const PXPixelBuffer& pixels)
{
    // One sample at the centre is enough, as the pictures given here are of one flat colour.
    return pictureOfPixels(pixels.baseAddress(), pixels.width(), pixels.height(), pixels.bytesPerRow(), "BGRA")(
        0.5, 0.5);
}

TEST(PixelBuffer, RefusesLayoutsThatDoNotLieWithinTheirBytes)
{
    std::vector<std::uint8_t> bytes(24);
    auto isTaken = [&](const PXPixelBuffer::Layout& layout, PixelFormat format = planar, int width = 4) {
        return PXPixelBuffer::createWithBytes(width, 4, format, bytes, layout, nullptr) != nullptr;
    };
    // The only layout that fits: luma takes 4 * 4 = 16 bytes, each chroma plane 2 * 2 = 4, and 20
    // + 4 = 24 is exactly the end.
    EXPECT_TRUE(isTaken({{0, 16, 20}, {4, 2, 2}}));
    // One byte further and the last plane would end at 25 of 24.
    EXPECT_FALSE(isTaken({{0, 16, 21}, {4, 2, 2}}));
    // Added carelessly, SIZE_MAX + 4 wraps round to 3 and would seem to fit.
    EXPECT_FALSE(isTaken({{0, 16, SIZE_MAX}, {4, 2, 2}}));
    // A row of 3 bytes can't hold 4 pixels, and below, a row of 0 can't hold any.
    EXPECT_FALSE(isTaken({{0, 16, 20}, {3, 2, 2}}));
    EXPECT_FALSE(isTaken({{0, 16, 20}, {4, 2, 0}}));
    // On 64 bits, SIZE_MAX / 4 + 2 is 2^62 + 1, and four such rows wrap round to 4 bytes. The
    // multiplication has to be checked before the sum. The next case does the same with a format
    // of a single plane.
    EXPECT_FALSE(isTaken({{0, 16, 20}, {SIZE_MAX / 4 + 2, 2, 2}}));
    EXPECT_FALSE(isTaken({{0}, {SIZE_MAX / 4 + 2}}, fourCC("v308"), 1));
    EXPECT_FALSE(isTaken({{0, 16, 20}, {4, 2, 2}}, fourCC("what")));
    EXPECT_FALSE(isTaken({{0, 16, 20}, {4, 2, 2}}, planar, -4));
    // Four bytes for each of 2^40 pixels would be 4 TiB; the answer is null, not a crash.
    EXPECT_FALSE(PXPixelBuffer::create(1 << 20, 1 << 20, bgra));
}

TEST(PixelBuffer, AttributesResolveToWhatSuitsEveryone)
{
    constexpr auto formats = kPXPixelBufferPixelFormatTypeKey;
    // Lists of formats are cut down to what both accept, compatibility wanted by one side wins
    // over false, and a width named by one side only is taken over.
    EXPECT_EQ(PXPixelBufferCreateResolvedAttributesDictionary(
                  {{{formats, Array {planar, bgra}}, {kPXPixelBufferOpenGLCompatibilityKey, false}},
                      {{formats, bgra}, {kPXPixelBufferOpenGLCompatibilityKey, true}, {kPXPixelBufferWidthKey, 8}}}),
        (Dictionary {{formats, bgra}, {kPXPixelBufferOpenGLCompatibilityKey, true}, {kPXPixelBufferWidthKey, 8}}));
    // Two single values that differ have nothing in common, so there is no result at all.
    for (std::string_view key : {formats, kPXPixelBufferWidthKey})
        EXPECT_FALSE(PXPixelBufferCreateResolvedAttributesDictionary({Dictionary {{key, 24}}, Dictionary {{key, 32}}})
                .has_value());
}

TEST(PixelBufferPool, ReusesSharedMemoryOnlyOnceEveryAliasIsGone)
{
    // The limit of one buffer makes reuse visible: while the alias lives the pool has nothing to
    // give, even though the buffer it was made from has already been dropped.
    auto pool = std::make_unique<PXPixelBufferPool>(PXPixelBufferPool::Memory::Shared, 1);
    auto alias = pool->createPixelBuffer(160, 96, planar)->alias();
    EXPECT_FALSE(pool->createPixelBuffer(160, 96, planar));
    const void* address = alias->baseAddress();
    alias = nullptr;
    auto pixels = pool->createPixelBuffer(160, 96, planar);
    EXPECT_EQ(pixels->baseAddress(), address);

    // The buffer has to outlive its pool, as it is written and read below.
    pool = nullptr;
    // FileDescriptor closes what it holds, so it gets a duplicate and the buffer keeps its own.
    // What is drawn into one mapping must appear in the other.
    auto mapped = PXPixelBuffer::createWithSharedMemory(160, 96, planar,
        SharedMemory::map(FileDescriptor(dup(pixels->sharedMemory()->descriptor().get()))),
        *PXPixelBuffer::Layout::of(160, 96, planar));
    EXPECT_EQ(PixelTransfer().transfer(*barCodeFrame(77), *pixels), noErr);
    EXPECT_EQ(readBarCode(*mapped), 77);
}

TEST(PixelTransfer, HonoursTheMatrixAndRangeOfBothSides)
{
    // One colour, worked out by hand in each encoding.
    constexpr Color orange {200, 100, 50};
    // For BT.601 the luma of the colour is 0.299 * 200 + 0.587 * 100 + 0.114 * 50 = 124.2. That is
    // 124 in full range and 16 + 124.2 * 219 / 255 = 122.7, so 123, in studio range.
    const std::pair<std::array<int, 3>, ColorDescription> encodings[] = {
        {{123, 91, 175}, {.matrix = ColorDescription::bt601}},
        {{117, 96, 174}, {.matrix = ColorDescription::bt709}},
        {{124, 86, 182}, {.matrix = ColorDescription::bt601, .isFullRange = true}},
        {{118, 92, 180}, {.matrix = ColorDescription::bt709, .isFullRange = true}},
    };
    for (Quality quality : {Quality::Fast, Quality::Best}) {
        // One object serves all sizes and encodings of a quality, so anything it keeps from one
        // frame must be renewed when the matrix, range or size changes.
        PixelTransfer transfer(quality);
        // Half the size in each direction is a way of its own for frames that pass.
        for (DWSize size : {DWSize {64, 32}, {50, 21}, {32, 16}}) {
            for (const auto& [components, color] : encodings) {
                SCOPED_TRACE(testing::Message() << int(quality) << ' ' << size.width << ' ' << components[0]);
                auto source = filledWith(components, color);
                auto rgb = transfer.converted(*source, bgra, size);
                EXPECT_LE(colorOfBGRA(*rgb).distanceTo(orange), quality == Quality::Best ? 1 : 3);
                for (const auto& [wanted, otherColor] : encodings) {
                    // Goes to each encoding both directly and from the RGB result, which also
                    // brings it back to 64 by 32.
                    for (const auto& input : {source, rgb}) {
                        // Starts as zeros with only the target's description set, so the expected
                        // samples can come from nowhere but the transfer.
                        auto other = filledWith({}, otherColor);
                        EXPECT_EQ(transfer.transfer(*input, *other), noErr);
                        for (int plane = 0; plane < 3; ++plane)
                            EXPECT_NEAR(other->planes()[plane].bytes[9], wanted[plane], 3)
                                << wanted[0] << (input == rgb ? " from RGB" : "");
                    }
                }
            }
        }
    }
}

TEST(PixelTransfer, KeepsColoursWhenTheUsualMatrixChangesWithTheSize)
{
    // No matrix is named for this buffer. The colours survive only if the transfer converts from
    // what is usual for 1280 by 720 to what is usual for 64 by 36.
    auto small = PXPixelBuffer::create(64, 36, planar);
    EXPECT_EQ(PixelTransfer().transfer(*barCodeFrame(1, planar, 1280, 720), *small), noErr);
    EXPECT_LE(colorError(pictureOf(*small)), 3);
}

TEST(PixelTransfer, ConvertsToAndFromEveryFormatAtOddSizes)
{
    for (PixelFormat format : allPixelFormats()) {
        SCOPED_TRACE(printableFourCC(format));
        // With an odd width the halved planes need a column more: 131 pixels take 66 chroma
        // samples.
        auto pixels = barCodeFrame(1234, format, 131, 67);
        ASSERT_TRUE(pixels);
        EXPECT_EQ(readBarCode(*pixels), 1234);
        bool isGrey = format == kPXPixelFormatType_8Gray || format == fourCC("b16g");
        bool isCoarse = std::set<PixelFormat> {16, fourCC("L555"), fourCC("B565"), fourCC("L565")}.contains(format);
        // Grey formats lose the colours, so any error passes and the bar code alone is the test.
        // Five bits for a component make steps of 255 / 31, about 8, hence the wider limit of 16.
        EXPECT_LE(colorError(pictureOf(*pixels)), isGrey ? 255 : isCoarse ? 16 : 3);
    }
}

TEST(PixelTransfer, PacksVideoAsOtherProgramsDo)
{
    for (std::string codec : {"v210", "v308", "v408", "v410"}) {
        // v210 packs 6 pixels into 16 bytes and pads rows to groups of 48 pixels. A width of 192
        // is four such groups, so the rows hold no padding.
        auto pixels = PXPixelBuffer::create(192, 16, fourCC(codec));
        auto made = run({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "color=0xC86432:s=192x16", "-frames", "1",
            "-c:v", codec, "-f", "rawvideo", "-"});
        // Has to stop here on a mismatch, since the copy below trusts the length.
        ASSERT_EQ(made.output.size(), pixels->contiguousBytes().size()) << codec;
        std::ranges::copy(made.output, pixels->baseAddress());
        // 0xC86432 is the same colour as 200, 100, 50.
        EXPECT_LE(pictureOf(*pixels)(0.5, 0.5).distanceTo({200, 100, 50}), 2) << codec;
    }
}

double psnrOf(const PXPixelBuffer& pixels, const PXPixelBuffer& reference);

/// One frame of one of ffmpeg's patterns with a red border down its right, in `format` as ffmpeg
/// makes it, and ffmpeg's own conversion of that frame to BGRA at its size; nulls if ffmpeg failed.
struct ReferenceFrame {
    PXPixelBufferRef pixels, converted;
};

ReferenceFrame referenceFrame(const std::string& format, int width, int height, const std::string& pattern)
{
    // The border is drawn before the change of format, so its chroma is subsampled together with
    // the picture's.
    const std::string source = pattern + "=size=" + std::to_string(width) + "x" + std::to_string(height)
        + ",drawbox=x=iw-2:w=2:color=red:t=fill,format=" + format;
    // Runs ffmpeg anew for each output. The pattern is the same every time, so both runs describe
    // the same frame.
    auto made = [&](const std::string& outputFormat) {
        return run({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", source, "-frames:v", "1", "-pix_fmt", outputFormat,
                       "-f", "rawvideo", "-"})
            .output;
    };
    const AVPixelFormat layout = av_get_pix_fmt(format.c_str());
    const AVPixFmtDescriptor* description = av_pix_fmt_desc_get(layout);
    ReferenceFrame frame {
        PXPixelBuffer::create(width, height, pixelFormatOf(layout)), PXPixelBuffer::create(width, height, bgra)};
    const std::string bytes = made(format), converted = made("bgra");
    // The converted picture alone is checked before copying; a raw frame that is too short ends
    // the loop below early.
    if (converted.size() != std::size_t(4 * width * height))
        return {};
    // The raw frame's planes follow each other, each row as long as its samples.
    std::size_t at = 0;
    // Ten bits take (10 + 7) / 8 = 2 bytes.
    const int sampleBytes = (description->comp[0].depth + 7) / 8;
    for (int plane = 0; plane < 3; ++plane) {
        const int shiftX = plane ? description->log2_chroma_w : 0, shiftY = plane ? description->log2_chroma_h : 0;
        // Negating twice round the shift rounds up: 161 gives -(-161 >> 1) = 81, where a plain
        // shift would give 80 and lose the last column.
        const std::size_t rowBytes = std::size_t(-(-width >> shiftX)) * sampleBytes;
        const auto& to = frame.pixels->planes()[plane];
        for (int y = 0; y < -(-height >> shiftY) && at + rowBytes <= bytes.size(); ++y, at += rowBytes)
            std::copy_n(bytes.data() + at, rowBytes, to.bytes + y * to.bytesPerRow);
    }
    // Anything left over, or missing, means that the planes were not laid out as assumed.
    EXPECT_EQ(at, bytes.size()) << format;
    for (int y = 0; y < height; ++y)
        std::copy_n(converted.data() + y * width * 4, width * 4,
            frame.converted->baseAddress() + y * frame.converted->bytesPerRow());
    return frame;
}

TEST(PixelTransfer, ShowsFramesAtTheirOwnSizeExactlyAsFFmpegDoesAndKeepsTheRightEdgeOfASmallerOne)
{
    // Odd heights and more than 8 bits are where the scaler's filters take part at the frame's own size.
    const std::tuple<std::string, int, int> frames[]
        = {{"yuv420p", 161, 91}, {"yuv420p", 160, 91}, {"yuv420p", 161, 90}, {"yuv420p", 160, 90}, {"yuv422p", 161, 91},
            {"yuv420p10le", 160, 90}, {"yuv420p10le", 161, 91}, {"yuv422p10le", 161, 91}, {"yuv444p", 161, 91}};
    for (const auto& [format, width, height] : frames) {
        SCOPED_TRACE(testing::Message() << format << ' ' << width << 'x' << height);
        auto [pixels, reference] = referenceFrame(format, width, height, "testsrc");
        ASSERT_TRUE(pixels && reference);
        auto shown = PXPixelBuffer::create(width, height, bgra);
        ASSERT_EQ(PixelTransfer(Quality::Fast).transfer(*pixels, *shown), noErr);
        // Counts rows, not pixels, and compares 4 * width bytes of each, as the padding after them
        // may hold anything.
        int differentCount = 0;
        for (int y = 0; y < height; ++y)
            differentCount += !std::equal(shown->baseAddress() + y * shown->bytesPerRow(),
                shown->baseAddress() + y * shown->bytesPerRow() + 4 * width,
                reference->baseAddress() + y * reference->bytesPerRow());
        EXPECT_EQ(differentCount, 0) << "rows differ";
    }

    // Shown smaller, each pixel keeps chroma of its own up to the red border at the right, where two
    // pixels that share one sample turn it pink.
    for (std::string format : {"yuv420p", "yuv422p"}) {
        SCOPED_TRACE(format);
        auto frame = referenceFrame(format, 320, 180, "testsrc2").pixels;
        ASSERT_TRUE(frame);
        auto fast = PixelTransfer(Quality::Fast).converted(*frame, bgra, {210, 118});
        auto best = PixelTransfer(Quality::Best).converted(*frame, bgra, {210, 118});
        // Covers the last two columns only, where the border is. The sum is spread over 118 * 2 *
        // 4 = 944 bytes, so the limit is an average difference of 8 per component.
        double difference = 0;
        for (int y = 0; y < 118; ++y) {
            for (int x = 208 * 4; x < 210 * 4; ++x)
                difference += std::abs(fast->baseAddress()[y * fast->bytesPerRow() + x]
                    - best->baseAddress()[y * best->bytesPerRow() + x]);
        }
        EXPECT_LE(difference / (118 * 2 * 4), 8);
        // 36 dB is an error of about 255 / 63 = 4 levels, taken as a root mean square over the
        // whole picture.
        EXPECT_GE(psnrOf(*fast, *best), 36);
    }
}

TEST(PixelTransfer, WritesOnlyWithinTheRectangleThatItIsGiven)
{
    // Luma 235 with neutral chroma is studio white, so written pixels come out close to 255.
    auto source = filledWith({235, 128, 128}, {}, 64, 32);
    for (Quality quality : {Quality::Fast, Quality::Best}) {
        // The source's own size, two odd scalings, the very last pixel of the canvas, and exactly
        // half.
        for (DWRect to : {DWRect(3, 1, 64, 32), {5, 2, 37, 21}, {1, 3, 48, 9}, {79, 39, 1, 1}, {7, 3, 32, 16}}) {
            auto canvas = PXPixelBuffer::create(80, 40, bgra);
            ASSERT_EQ(PixelTransfer(quality).transfer(*source, source->cleanRect(), *canvas, to), noErr);
            int wrongCount = 0;
            for (int y = 0; y < canvas->height(); ++y) {
                // A pixel counts as inside when its centre does. The test fails both on a stray
                // write and on a gap within the rectangle.
                for (int x = 0; x < canvas->width(); ++x)
                    wrongCount += (canvas->baseAddress()[y * canvas->bytesPerRow() + x * 4] > 250)
                        != to.contains(DWPoint {x + 0.5, y + 0.5});
            }
            EXPECT_EQ(wrongCount, 0) << ZKStringFromRect(to);
        }
    }
}

TEST(PixelTransfer, HalvesAFrameAsTheScalerWould)
{
    // Crops at odd places, with rows of odd lengths on both sides.
    auto frame = barCodeFrame(4321, planar, 330, 200);
    auto fast = PXPixelBuffer::create(171, 99, bgra), best = PXPixelBuffer::create(171, 99, bgra);
    // From 320 by 192 to 160 by 96 is exactly half, which Fast treats separately, while the canvas
    // of 171 by 99 makes the target's rows start and end at odd places.
    constexpr DWRect from {6, 4, 320, 192}, to {9, 1, 160, 96};
    ASSERT_EQ(PixelTransfer(Quality::Fast).transfer(*frame, from, *fast, to), noErr);
    ASSERT_EQ(PixelTransfer(Quality::Best).transfer(*frame, from, *best, to), noErr);
    auto shown = [&](const PXPixelBuffer& pixels) {
        // Skips one row and 9 pixels of 4 bytes to reach the corner of the target, keeping the
        // canvas's row length.
        return pictureOfPixels(
            pixels.baseAddress() + 9 * 4 + pixels.bytesPerRow(), 160, 96, pixels.bytesPerRow(), "BGRA");
    };
    EXPECT_EQ(readBarCode(shown(*fast)), 4321);
    EXPECT_LE(colorError(shown(*fast)), 3);
    // The same colours, within rounding, away from the edges between bars, which each filter softens its own way.
    int differentCount = 0;
    for (int y = 0; y < 96; ++y) {
        for (int x = 0; x < 160; ++x)
            differentCount += shown(*fast)((x + 0.5) / 160, (y + 0.5) / 96)
                                  .distanceTo(shown(*best)((x + 0.5) / 160, (y + 0.5) / 96))
                > 3;
    }
    // Up to a tenth of the 15360 pixels may differ, which leaves room for the softened edges.
    EXPECT_LT(differentCount, 160 * 96 / 10);
}

TEST(PixelTransfer, HalvesEachPixelFromTheBlockThatItCovers)
{
    // Every sample differs from its neighbours, and the row is long enough for the wide loop and its tail.
    constexpr int width = 37, height = 3;
    auto frame = PXPixelBuffer::create(2 * width, 2 * height, planar);
    frame->setTraits({{.matrix = ColorDescription::bt709}});
    unsigned seed = 26;
    for (int plane = 0; plane < 3; ++plane) {
        const auto& bytes = frame->planes()[plane];
        // A fixed generator, so that a failure repeats. The multiplication wraps round at 32 bits
        // by intent, and bits 16 to 23 are used; the first sample is 36.
        for (std::size_t index = 0; index < bytes.bytesPerRow * 2 * height / (plane ? 2 : 1); ++index)
            bytes.bytes[index] = std::uint8_t((seed = seed * 1103515245 + 12345) >> 16);
    }
    constexpr int left = 3, top = 2;
    auto canvas = PXPixelBuffer::create(width + 2 * left, height + 2 * top, bgra);
    // The 7 marks bytes that nobody may touch, and is expected below for all pixels outside the
    // target.
    std::fill_n(canvas->baseAddress(), canvas->bytesPerRow() * canvas->height(), 7);
    ASSERT_EQ(
        PixelTransfer(Quality::Fast).transfer(*frame, frame->cleanRect(), *canvas, DWRect(left, top, width, height)),
        noErr);

    // BT.709 in the studio range, worked out in real numbers.
    auto sample = [&](int plane, int x, int y) {
        return double(frame->planes()[plane].bytes[y * frame->planes()[plane].bytesPerRow + x]);
    };
    int wrongCount = 0;
    for (int y = 0; y < canvas->height(); ++y) {
        for (int x = 0; x < canvas->width(); ++x) {
            const std::uint8_t* pixel = canvas->baseAddress() + y * canvas->bytesPerRow() + 4 * x;
            std::array<double, 4> expected {7, 7, 7, 7};
            if (x >= left && x < left + width && y >= top && y < top + height) {
                const int u = x - left, v = y - top;
                // The average of four luma samples, less the black level of 16 for each, hence 64.
                // Four samples of 235 give (940 - 64) / 4 = 219, and times 255 / 219 that is 255.
                const double luma = (sample(0, 2 * u, 2 * v) + sample(0, 2 * u + 1, 2 * v) + sample(0, 2 * u, 2 * v + 1)
                                        + sample(0, 2 * u + 1, 2 * v + 1) - 64)
                    / 4 * 255 / 219;
                // Chroma has one sample for each block of 2 by 2, so at half size every pixel has
                // one of its own and nothing is averaged.
                const double blue = (sample(1, u, v) - 128) * 255 / 224, red = (sample(2, u, v) - 128) * 255 / 224;
                // Random samples lead far outside the range of the colours, so clamping at both
                // ends is tested as well.
                auto clamped = [](double value) { return std::clamp(value, 0.0, 255.0); };
                expected = {clamped(luma + 1.8556 * blue), clamped(luma - 0.18732 * blue - 0.46812 * red),
                    clamped(luma + 1.5748 * red), 255};
            }
            bool isWrong = false;
            // A difference of 1 is allowed for arithmetic in whole numbers.
            for (int component = 0; component < 4; ++component)
                isWrong |= std::abs(pixel[component] - expected[component]) > 1;
            wrongCount += isWrong;
        }
    }
    EXPECT_EQ(wrongCount, 0);
}

/// Smooth waves of every component, strong enough to reach far into the colours, so that a wrong
/// matrix or range shows everywhere and a filter's own softening hardly shows.
PXPixelBufferRef wavesFrame(int width, int height, ColorDescription color)
{
    auto pixels = PXPixelBuffer::create(width, height, planar);
    pixels->setTraits({color});
    for (int plane = 0; plane < 3; ++plane) {
        const auto& bytes = pixels->planes()[plane];
        const int shift = plane ? 1 : 0;
        // Rounds up for odd sizes: 191 rows need (191 + 1) >> 1 = 96 rows of chroma.
        for (int y = 0; y < (height + shift) >> shift; ++y) {
            for (int x = 0; x < (width + shift) >> shift; ++x) {
                // Chroma samples are placed by their position in the full picture, so that all
                // three planes describe the same waves.
                const double u = double(x << shift) / width, v = double(y << shift) / height;
                const double wave = std::sin(6 * u + 2 * plane) * std::cos(4 * v - plane);
                // Luma stays within 38 to 218 and chroma within 28 to 228, so the values are valid
                // in studio range as well as in full range.
                bytes.bytes[y * bytes.bytesPerRow + x] = std::uint8_t(std::lround(128 + (plane ? 100 : 90) * wave));
            }
        }
    }
    return pixels;
}

/// The peak signal to noise ratio of the colours of two BGRA pictures of one size, in decibels.
double psnrOf(const PXPixelBuffer& pixels, const PXPixelBuffer& reference)
{
    double squares = 0;
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < 3 * pixels.width(); ++x) {
            // x counts colour bytes, three to a pixel, and steps over alpha: x = 5 is pixel 1,
            // component 2, so byte 6.
            const std::uint8_t* one = pixels.baseAddress() + y * pixels.bytesPerRow() + x / 3 * 4 + x % 3;
            const std::uint8_t* other = reference.baseAddress() + y * reference.bytesPerRow() + x / 3 * 4 + x % 3;
            squares += (*one - *other) * (*one - *other);
        }
    }
    // The lower bound keeps equal pictures from dividing by zero; they get a very large but finite
    // value.
    return 10 * std::log10(255.0 * 255 * 3 * pixels.width() * pixels.height() / std::max(squares, 1e-9));
}

TEST(PixelTransfer, ScalesFramesThatPassToAnySizeAsTheBestConversionDoes)
{
    const ColorDescription colors[] = {{.matrix = ColorDescription::bt601}, {.matrix = ColorDescription::bt709},
        {.matrix = 9}, {.matrix = ColorDescription::bt601, .isFullRange = true},
        {.matrix = ColorDescription::bt709, .isFullRange = true}, {.matrix = 9, .isFullRange = true}};
    // Down by less than half, to less than half, to a quarter and up, at odd sizes; and past a half
    // in one direction only, with the other shrunk less or enlarged, as a picture of pixels that
    // aren't square is shown.
    const DWSize sizes[] = {{217, 131}, {301, 169}, {151, 61}, {85, 49}, {497, 293}, {184, 80}, {138, 106}, {110, 127},
        {400, 50}, {90, 250}};
    for (const auto& color : colors) {
        auto frame = wavesFrame(331, 191, color);
        for (DWSize size : sizes) {
            SCOPED_TRACE(
                testing::Message() << color.matrix << (color.isFullRange ? " full " : " studio ") << size.width);
            auto fast = PixelTransfer(Quality::Fast).converted(*frame, bgra, size);
            auto best = PixelTransfer(Quality::Best).converted(*frame, bgra, size);
            ASSERT_TRUE(fast && best);
            // 46 dB is a root mean square error of about 255 / 200 = 1.3 levels, which a wrong
            // matrix or range would far exceed.
            EXPECT_GE(psnrOf(*fast, *best), 46);
        }
    }
}

TEST(PixelTransfer, ScalesFramesThatPassWithoutAScratchOfTheWindowsSize)
{
    if (isSanitized)
        GTEST_SKIP() << "a sanitizer's allocator keeps no counts of its own";
    // Every block of memory that the transfer keeps is counted, however large.
    ASSERT_EQ(mallopt(M_MMAP_THRESHOLD, 64 * 1024), 1);
    auto frame = wavesFrame(1920, 1080, {.matrix = ColorDescription::bt709});
    for (DWSize size : {DWSize {1366, 768}, {1892, 1064}, {1280, 720}, {1066, 450}, {700, 720}}) {
        auto window = PXPixelBuffer::create(int(size.width), int(size.height), bgra);
        // Taken after the window is allocated, so the window itself isn't counted.
        const auto before = mallinfo2();
        PixelTransfer transfer(Quality::Fast);
        ASSERT_EQ(transfer.transfer(*frame, *window), noErr);
        // The transfer is still alive here, so whatever it keeps for its next frame is included.
        const auto after = mallinfo2();
        const auto kept = after.uordblks + after.hblkhd - before.uordblks - before.hblkhd;
        // For 1366 by 768 the window has about 4.2 MB and the limit is about 525 KB, so a few rows
        // may be kept but no picture.
        EXPECT_LT(kept, window->contiguousBytes().size() / 8) << size.width;
    }
}

TEST(PixelTransfer, ScalesFramesThatPassWithinTheRectangleThatItIsGiven)
{
    // Odd sizes on both sides and odd corners, shrunk and enlarged.
    constexpr std::uint8_t guard = 7;
    const std::pair<DWRect, DWRect> placements[] = {{{3, 5, 301, 187}, {5, 3, 211, 121}},
        {{1, 1, 327, 189}, {1, 2, 97, 53}}, {{7, 3, 121, 67}, {3, 7, 333, 201}}, {{0, 0, 331, 191}, {0, 0, 340, 210}},
        {{3, 5, 301, 187}, {5, 3, 167, 71}}, {{1, 1, 327, 189}, {2, 1, 97, 150}}};
    auto frame = wavesFrame(331, 191, {.matrix = ColorDescription::bt709});
    for (const auto& [from, to] : placements) {
        auto canvas = PXPixelBuffer::create(341, 211, bgra);
        // The padding is filled too. The canvas is one pixel wider and higher than the largest
        // target, which leaves a border to watch even there.
        std::fill_n(canvas->baseAddress(), canvas->contiguousBytes().size(), guard);
        ASSERT_EQ(PixelTransfer(Quality::Fast).transfer(*frame, from, *canvas, to), noErr);
        int wrongCount = 0;
        for (int y = 0; y < canvas->height(); ++y) {
            for (int x = 0; x < canvas->width(); ++x) {
                const std::uint8_t* pixel = canvas->baseAddress() + y * canvas->bytesPerRow() + 4 * x;
                // Inside, alpha must be 255, which the guard isn't, so a skipped pixel shows.
                // Outside, all four bytes must still be the guard.
                wrongCount += to.contains(DWPoint {x + 0.5, y + 0.5})
                    ? pixel[3] != 255
                    : std::any_of(pixel, pixel + 4, [](std::uint8_t byte) { return byte != guard; });
            }
        }
        EXPECT_EQ(wrongCount, 0) << ZKStringFromRect(to);
    }
}

TEST(PixelTransfer, NeverReadsPastForeignBytes)
{
    // The picture ends where its mapping does, as the buffers of cameras and of other processes may.
    auto pageSize = std::size_t(getpagesize());
    auto* pages = static_cast<std::uint8_t*>(
        mmap(nullptr, 2 * pageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    // The second page can't be accessed, so reading a single byte past the picture stops the test
    // with a fault.
    ASSERT_EQ(mprotect(pages + pageSize, pageSize, PROT_NONE), 0);
    // Rows of 153 bytes without padding. All 3213 bytes have to fit into one page, as the picture
    // is placed to end with the first.
    constexpr std::size_t bytesPerRow = 51 * 3, size = bytesPerRow * 21;
    auto pixels = PXPixelBuffer::createWithBytes(
        51, 21, kPXPixelFormatType_24RGB, {pages + pageSize - size, size}, {{0}, {bytesPerRow}}, nullptr);
    paintRGB(barCodePicture(5), pixels->baseAddress(), 51, 21, bytesPerRow);
    // Enlarging to 64 by 32 makes the scaler ask for neighbours of the last pixels, where wide
    // loads tend to reach too far.
    EXPECT_EQ(readBarCode(*PixelTransfer().converted(*pixels->alias(), planar, {64, 32})), 5);
    munmap(pages, 2 * pageSize);
}

TEST(PixelTransfer, CropsAndScalesInOnePass)
{
    for (PixelFormat format :
        {planar, kPXPixelFormatType_422YpCbCr8, kPXPixelFormatType_420YpCbCr8BiPlanar, fourCC("v210"), bgra}) {
        auto canvas = PXPixelBuffer::create(300, 200, format);
        auto frame = barCodeFrame(321);
        // Begins at even coordinates, which the subsampled formats need, and 102 is a multiple of
        // the 6 pixels that v210 packs together.
        constexpr DWRect place {102, 70, 128, 64};
        ASSERT_EQ(PixelTransfer().transfer(*frame, frame->cleanRect(), *canvas, place), noErr);
        // Overwrites the original frame with what was read back from the canvas, so the number
        // found below has made both journeys.
        ASSERT_EQ(PixelTransfer(Quality::Fast).transfer(*canvas, place, *frame, frame->cleanRect()), noErr);
        EXPECT_EQ(readBarCode(*frame), 321);
        EXPECT_LE(colorError(pictureOf(*frame)), 4);
        // The source rectangle begins at x = 300, just past the last column of the canvas, and has
        // to be refused.
        EXPECT_EQ(PixelTransfer().transfer(*canvas, {300, 0, 8, 8}, *frame, place), errInvalidArgument);
    }
}

} // namespace

} // namespace lumavex::test

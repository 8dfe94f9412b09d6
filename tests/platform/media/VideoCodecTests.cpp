/*
 * Checks video decoding and encoding with frames that carry their number as a bar code, so that a
 * lost, repeated or misplaced picture shows up in a list of integers. Samples read from a
 * generated clip go through a decoder, which is drained after each send and again after it is
 * finished, and the pictures that come out are turned back into numbers. Colour is judged
 * separately, as an error against a tolerance that depends on the codec. The encoder tests run the
 * other way: they draw numbered frames, encode them, and read the result back with the decoder
 * here or from a recorded file.
 */
#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/container/MovieRecorder.h>
#include <lumavex/platform/container/OpenMovie.h>
#include <lumavex/platform/media/Codecs.h>
#include <lumavex/platform/media/Encoder.h>
#include <tests/support/Clips.h>
#include <tests/support/Frames.h>
#include <tests/support/TemporaryDirectory.h>

#include <gmock/gmock.h>

#include <thread>

namespace lumavex::test {
namespace {

using Need = VideoDecoder::Need;

std::vector<TLSampleBuffer> samplesOf(ClipRecipe recipe)
{
    recipe.audioCodec = "";
    // Both value() and at(0) throw, so a clip that doesn't open or has no track ends the test here
    // instead of passing on an empty list.
    auto cursor = openMovie(ZKURL::fileURLWithPath(clip(recipe))).value().composition.tracks.at(0).media->cursor();
    std::vector<TLSampleBuffer> samples;
    while (auto sample = cursor->nextBuffer())
        samples.push_back(*sample);
    return samples;
}

/// Wants only the pictures that are presented from `wanted` on.
std::vector<VideoFrame> decode(
    VideoDecoder& decoder, std::span<const TLSampleBuffer> samples, TLTime wanted = kTLTimeNegativeInfinity)
{
    std::vector<VideoFrame> frames;
    // One send may give no picture or several, because pictures can be held back for reordering or
    // by threads, so the decoder is asked until it has nothing more.
    auto collect = [&] {
        while (auto frame = decoder.receive())
            frames.push_back(*frame);
    };
    for (const auto& sample : samples) {
        // Samples before `wanted` can't be left out, since later pictures may refer to them; they
        // are sent as ReferenceOnly instead. The default of negative infinity is earlier than any
        // sample's time, so by default all are sent as Picture.
        decoder.send(sample, sample.presentationTime < wanted ? Need::ReferenceOnly : Need::Picture);
        collect();
    }
    // Finishing releases the pictures still held back. Without it and the second collect, the last
    // frames would be missing.
    decoder.finish();
    collect();
    return frames;
}

std::vector<int> barCodesOf(const std::vector<VideoFrame>& frames)
{
    std::vector<int> codes;
    codes.reserve(frames.size());
    for (const auto& frame : frames)
        codes.push_back(readBarCode(*frame.pixels));
    return codes;
}

// One row of the table below, which is filled in by position, so the order of these fields must
// not change without the table.
struct Coding {
    std::string codec;
    std::string container = "mov";
    std::vector<std::string> options;
    int width = 160, height = 96;
    // The largest colorError accepted. The table sets it to 0 where pixels must survive exactly,
    // and raises it as far as 90 for GIF with its small palette.
    int colorTolerance = 6;
};

// GoogleTest finds this overload by its argument's type and uses it to print the parameter when a
// case fails; otherwise it would print the raw bytes.
void PrintTo(const Coding& coding, std::ostream* stream)
{
    *stream << coding.codec << " in " << coding.container << ' ' << Value(coding.options);
}

using VideoDecoding = testing::TestWithParam<Coding>;

TEST_P(VideoDecoding, GivesEveryFrameInOrderAndInItsTrueColours)
{
    const Coding& coding = GetParam();
    auto samples = samplesOf({.container = coding.container,
        .frameCount = 8,
        .framesPerSecond = 25,
        .width = coding.width,
        .height = coding.height,
        .videoCodec = coding.codec,
        .options = coding.options});
    auto decoder = VideoDecoder::create(samples.at(0).format);
    ASSERT_TRUE(decoder);
    auto frames = decode(*decoder, samples);
    // The decoder goes before its frames are read, so the pictures have to stay valid without it.
    decoder = nullptr;
    // An ASSERT, because the loop below indexes frames 0 to 7 and must not run on a shorter list.
    ASSERT_EQ(barCodesOf(frames), numbers(0, 7));
    for (int index = 0; index < 8; ++index) {
        // Times are taken relative to the first frame, as a container may start its stream later
        // than zero. Frame 3, for example, must come 3/25 of a second after frame 0.
        EXPECT_EQ(frames[index].time - frames[0].time, TLTimeMake(index, 25));
        EXPECT_LE(colorError(pictureOf(*frames[index].pixels)), coding.colorTolerance);
    }
}

// The rows vary container, pixel format and size along with the codec. The odd size of 161 by 97
// tests rows and columns that don't divide by two, while 720 by 576 and 176 by 144 are standard
// picture sizes of DV and H.263.
INSTANTIATE_TEST_SUITE_P(Codecs, VideoDecoding,
    testing::ValuesIn(std::vector<Coding> {
        {"libx264", "mp4", {}, 1280, 720},
        {"libx264", "mp4", {"-pix_fmt", "yuvj420p"}},
        {"libx264", "ts", {"-pix_fmt", "yuv422p10le"}},
        {"libx265", "mp4"},
        {"libvpx-vp9", "webm"},
        {"libaom-av1", "mkv"},
        {"mpeg4", "avi", {"-bf", "0"}},
        {"mpeg2video", "mpg"},
        {"mjpeg", "mov", {}, 1280, 720},
        {"dvvideo", "mov", {}, 720, 576},
        {"h263", "3gp", {}, 176, 144},
        {"png", "mov", {}, 161, 97, 0},
        {"rawvideo", "avi", {"-pix_fmt", "bgr24"}, 161, 97, 0},
        {"rawvideo", "mov", {"-pix_fmt", "uyvy422"}},
        {"v210", "mov", {"-pix_fmt", "yuv422p10le"}},
        {"cinepak", "mov", {}, 64, 32, 12},
        {"svq1", "mov", {"-pix_fmt", "yuv410p"}, 160, 128, 30},
        {"gif", "gif", {"-pix_fmt", "rgb8"}, 160, 96, 90},
    }));

TEST(VideoDecoder, TellsAProfileThatItDoesntTakeFromACodecThatItLacks)
{
    // The description is copied out of its shared pointer, so the edits below touch only this
    // copy.
    TLFormatDescription format = *samplesOf({.frameCount = 1})[0].format;
    EXPECT_EQ(videoPlayabilityOf(format), noErr);
    // The configuration names its profile in its second byte; 42 is no profile of H.264.
    std::vector<std::uint8_t> bytes(format.configuration.bytes().begin(), format.configuration.bytes().end());
    bytes[1] = 42;
    format.configuration = Data::copying(bytes.data(), bytes.size());
    EXPECT_EQ(videoPlayabilityOf(format), kTLPlayabilityProfileNotSupported);
    // With both the type code and the codec's name gone, nothing points to H.264 any more, and the
    // answer must change from an unsupported profile to a missing codec.
    format.mediaSubType = fourCC("zzzz");
    format.codec.clear();
    EXPECT_EQ(videoPlayabilityOf(format), errNoCodec);
}

TEST(VideoDecoder, SkipsWhatASeekDoesNotNeedAndStartsAgainAfterAReset)
{
    auto samples = samplesOf({.frameCount = 30});
    auto decoder = VideoDecoder::create(samples[0].format);
    // The wanted time is 25/30 of a second after the first sample, so pictures 0 to 24 are needed
    // at most as references and 25 to 29 are to be shown.
    auto codes = barCodesOf(decode(*decoder, samples, samples[0].presentationTime + TLTimeMake(25, 30)));
    // Five of these are the wanted pictures, so at most 19 of the 25 unwanted ones may still come
    // out. How many do is left open.
    EXPECT_LT(codes.size(), 25);
    EXPECT_EQ(std::vector(codes.end() - 5, codes.end()), numbers(25, 29));
    // decode() has finished the decoder, and the reset must make it take samples again. The second
    // run begins at sample 15 and expects picture 15 first, which relies on the clip having a key
    // frame there.
    decoder->reset();
    EXPECT_EQ(barCodesOf(decode(*decoder, std::span(samples).subspan(15))), numbers(15, 29));
}

TEST(VideoDecoder, RecoversFromDamagedSamples)
{
    auto samples = samplesOf({.frameCount = 30, .width = 1280, .height = 720});
    // All the damage lies before sample 15. Pictures up to there may be lost or spoilt, so only
    // the last 15 are compared, and these must be complete.
    for (int index : {3, 4, 9})
        samples[index].data = Data::copying("nothing like a picture");
    for (auto purpose : {VideoDecoder::Purpose::Throughput, VideoDecoder::Purpose::LowDelay}) {
        auto codes = barCodesOf(decode(*VideoDecoder::create(samples[0].format, purpose), samples));
        // Guards the iterator arithmetic below, which would step before the start of a shorter
        // list.
        ASSERT_GE(codes.size(), 15);
        EXPECT_EQ(std::vector(codes.end() - 15, codes.end()), numbers(15, 29));
    }

    std::shared_ptr<ZKError> error;
    // Creation reports an unknown type by returning null and filling in the error, whose text
    // quotes the four-character code.
    EXPECT_FALSE(
        VideoDecoder::create(std::make_shared<TLFormatDescription>(kTLMediaType_Video, fourCC("what")), {}, 0, &error));
    EXPECT_EQ(error->localizedDescription(), "There is no decoder for \"what\".");
}

TEST(VideoDecoder, TakesMoreThreadsForLargerPicturesButNoMoreThanAPlayerNeeds)
{
    using enum VideoDecoder::Purpose;
    // Gives 0 if no decoder could be made, which then fails the check against a minimum of 1.
    auto threadsFor = [](int width, int height, VideoDecoder::Purpose purpose) {
        auto format = std::make_shared<TLFormatDescription>(kTLMediaType_Video, fourCC("hvc1"));
        format->video.width = width;
        format->video.height = height;
        auto decoder = VideoDecoder::create(format, purpose);
        return decoder ? decoder->resources().threadCount : 0;
    };
    // hardware_concurrency() may return 0 when the number is unknown, hence the floor of 1.
    const int processors = int(std::max(std::thread::hardware_concurrency(), 1u));
    // Holds the thread count of the previous, smaller size for each purpose. As the sizes grow, no
    // count may fall below it.
    std::map<VideoDecoder::Purpose, int> fewest = {{Throughput, 1}, {Playing, 1}, {Still, 1}};
    for (auto [width, height] : {std::pair {160, 96}, {1280, 720}, {1920, 1080}, {3840, 2160}, {7680, 4320}}) {
        SCOPED_TRACE(formatString("%dx%d", width, height));
        std::map<VideoDecoder::Purpose, int> threads;
        for (auto purpose : {Throughput, Playing, Still}) {
            threads[purpose] = threadsFor(width, height, purpose);
            EXPECT_GE(threads[purpose], fewest[purpose]);
            EXPECT_LE(threads[purpose], processors);
            fewest[purpose] = threads[purpose];
        }
        EXPECT_LE(threads[Playing], threads[Throughput]);
        EXPECT_LE(threads[Throughput], threads[Still]);
    }
    EXPECT_EQ(threadsFor(160, 96, Playing), 1);
    // A player of 4K still works on several frames at once, though on fewer than an export where there are many
    // processors.
    EXPECT_GE(threadsFor(3840, 2160, Playing), std::min(processors, 4));
    // With eight processors or fewer the two purposes may end up with the same count, so a strict
    // difference is asked for only above that.
    if (processors > 8) {
        EXPECT_LT(threadsFor(3840, 2160, Playing), threadsFor(3840, 2160, Throughput));
    }
}

TEST(VideoDecoder, GivesBackThePicturesThatItsThreadsAreDoneWithAndLetsThemOutliveIt)
{
    constexpr int frameCount = 60;
    auto samples = samplesOf({.frameCount = frameCount, .width = 1280, .height = 720, .videoCodec = "libx265"});
    auto decoder = VideoDecoder::create(samples[0].format, VideoDecoder::Purpose::Still);
    ASSERT_TRUE(decoder);
    std::vector<int> codes;
    // Holds just the newest frame. Assigning the next one lets go of the one before, so the test
    // itself keeps no more than one picture from being reused.
    std::optional<VideoFrame> last;
    for (const auto& sample : samples) {
        decoder->send(sample);
        while (auto frame = decoder->receive())
            codes.push_back(readBarCode(*(last = frame)->pixels));
    }
    decoder->finish();
    while (auto frame = decoder->receive())
        codes.push_back(readBarCode(*(last = frame)->pixels));
    EXPECT_EQ(codes, numbers(0, frameCount - 1));

    // Each thread's picture, the references and the one held: far fewer than the frames decoded.
    const auto [threadCount, bufferCount] = decoder->resources();
    EXPECT_GT(threadCount, 1);
    EXPECT_GT(bufferCount, 0);
    // With 8 threads, for example, at most 16 buffers may exist after 60 frames, which is possible
    // only if finished pictures are used again.
    EXPECT_LE(bufferCount, threadCount + 8);
    // From here on `last` is the only holder of its picture, which must still be readable and show
    // the final frame.
    decoder = nullptr;
    ASSERT_TRUE(last);
    EXPECT_EQ(readBarCode(*last->pixels), frameCount - 1);
    EXPECT_LE(colorError(pictureOf(*last->pixels)), 6);
}

TEST(VideoEncoder, WritesWhatAnotherProgramReads)
{
    TemporaryDirectory directory;
    // A type code has four characters, so the one for PNG ends in a space.
    for (std::string codec : {"avc1", "hvc1", "mp4v", "jpeg", "png ", "apcn"}) {
        SCOPED_TRACE(codec);
        auto encoder = VideoEncoder::create(
            {fourCC(codec), 161, 97, 90000, {{kCXCompressionPropertyKey_MaxKeyFrameInterval, 10}}});
        ASSERT_TRUE(encoder);
        auto path = directory.file(codec + ".mov");
        auto recorder = MovieRecorder::create(path);
        TrackID track = recorder->addTrack(encoder->format(), 90000);
        std::vector<TLSampleBuffer> samples;
        // Runs one turn more than there are frames: turns 0 to 19 send a picture, and turn 20
        // finishes the encoder so that the same inner loop drains what it held back.
        for (int number = 0; number <= 20; ++number) {
            if (number < 20)
                ASSERT_TRUE(encoder->send(barCodeFrame(number), TLTimeMake(number, 30), TLTimeMake(1, 30)));
            else
                encoder->finish();
            while (auto sample = encoder->receive())
                ASSERT_TRUE(recorder->append(track, samples.emplace_back(*sample)));
        }
        ASSERT_TRUE(recorder->finish());
        EXPECT_EQ(decodedBarCodes(path), numbers(0, 19));
        EXPECT_EQ(decodingComplaints(path), "");
        // With a key frame at least every 10 frames, 20 frames must have two or more.
        EXPECT_GE(std::ranges::count(samples, true, &TLSampleBuffer::isSync), 2);
        EXPECT_THAT(samples, testing::Each(testing::Field(&TLSampleBuffer::duration, TLTimeMake(1, 30))));
        // The samples are decoded again from the encoder's own format description. PNG loses
        // nothing and must match exactly; the others may differ by up to 8.
        EXPECT_LE(colorError(pictureOf(*decode(*VideoDecoder::create(encoder->format()), samples).at(5).pixels)),
            codec == "png " ? 0 : 8);
    }
}

TEST(VideoEncoder, ShowsTheCleanApertureWhetherOrNotItConverts)
{
    for (PixelFormat format : {kPXPixelFormatType_24RGB, kPXPixelFormatType_32BGRA}) {
        auto bordered = PXPixelBuffer::create(160, 96, format);
        // Leaves a border of 32 columns at either side and 16 rows above and below: 32 + 96 + 32 =
        // 160 and 16 + 64 + 16 = 96. The bar code is drawn only inside it, so reading 6 back shows
        // that the border didn't disturb the picture.
        bordered->setTraits({.cleanAperture = DWRect(32, 16, 96, 64)});
        EXPECT_EQ(PixelTransfer().transfer(*barCodeFrame(6), {0, 0, 160, 96}, *bordered, bordered->cleanRect()), noErr);
        auto encoder = VideoEncoder::create({fourCC("png "), 160, 96});
        ASSERT_TRUE(encoder->send(bordered, kTLTimeZero, TLTimeMake(1, 30)));
        encoder->finish();
        EXPECT_THAT(
            barCodesOf(decode(*VideoDecoder::create(encoder->format()), std::vector {encoder->receive().value()})),
            testing::ElementsAre(6));
    }
}

} // namespace

} // namespace lumavex::test

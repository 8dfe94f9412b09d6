/*
 * Reads pictures out of compositions and checks by bar code that the right one comes for each
 * time. Two helpers walk a whole movie, one by the end of each frame's range and the other by its
 * start, so they also rely on ranges that join. The tests apply them to many codecs, and to edited
 * and damaged movies. Several keep one reader over many calls, because what it has already decoded
 * mustn't spoil a later answer.
 */
#include <lumavex/platform/media/PXPixelBufferPool.h>
#include <lumavex/platform/playback/Timeline.h>
#include <lumavex/platform/playback/VideoReader.h>
#include <tests/platform/playback/Movies.h>
#include <tests/support/Frames.h>

#include <gtest/gtest.h>
#include <numbers>
#include <random>
#include <ranges>

namespace lumavex::test {
namespace {

// Gives -2 where there is no frame at all, to keep it apart from the -1 read from an empty
// stretch.
int numberAt(VideoReader& reader, TLTime time)
{
    auto frame = reader.frameAt(time);
    return frame ? readBarCode(*frame->pixels) : -2;
}

std::vector<int> readForwards(const Composition& movie)
{
    VideoReader reader(movie);
    std::vector<int> found;
    // Each time comes from the frame before it, so a range that didn't move on would keep the loop
    // from ending.
    for (TLTime time = kTLTimeZero; time < movie.duration();) {
        MovieFrame frame = reader.frameAt(time).value();
        found.push_back(readBarCode(*frame.pixels));
        time = frame.range.end();
    }
    return found;
}

/// In the order of the movie.
std::vector<int> readBackwards(const Composition& movie)
{
    VideoReader reader(movie);
    std::vector<int> found;
    for (TLTime time = movie.duration(); time > kTLTimeZero;) {
        MovieFrame frame = reader.frameBefore(time).value();
        found.insert(found.begin(), readBarCode(*frame.pixels));
        time = frame.range.start;
    }
    return found;
}

// Takes the picture at frame 21, which is why the tests below expect 21, or 201 from an overlay.
Picture pictureAt(const Composition& movie, const VideoSettings& settings = {})
{
    return pictureOf(*VideoReader(movie, settings).frameAt(frames(21)).value().pixels);
}

// Each entry states only what differs from the defaults. With an open GOP, pictures shown before a
// key frame may depend on the group before it, so reading can't simply begin at that key frame for
// them.
const ClipRecipe recipes[] = {
    {},
    {.options = {"-x264-params", "open-gop=1:scenecut=0:b-adapt=0"}},
    {.videoCodec = "libx265"},
    {.container = "mkv"},
    {.container = "webm", .videoCodec = "libvpx-vp9"},
    {.videoCodec = "libaom-av1"},
    {.container = "mov", .videoCodec = "mpeg4"},
    {.container = "mov", .videoCodec = "mjpeg"},
    {.container = "avi", .videoCodec = "mpeg4", .bFrames = 0},
    {.container = "mpg", .videoCodec = "mpeg2video"},
    {.container = "ts"},
    // Large enough to be decoded on several threads.
    {.width = 1280, .height = 720},
};

class AnyCodec : public testing::TestWithParam<ClipRecipe> { };

INSTANTIATE_TEST_SUITE_P(VideoReader, AnyCodec, testing::ValuesIn(recipes));

TEST_P(AnyCodec, GivesEveryFrameInAnyOrder)
{
    ClipRecipe recipe = GetParam();
    recipe.audioCodec = "";
    SCOPED_TRACE(clip(recipe) + " " + recipe.videoCodec);
    Composition movie = movieOf(recipe);
    EXPECT_EQ(readForwards(movie), numbers(0, 59));
    EXPECT_EQ(readBackwards(movie), numbers(0, 59));

    VideoReader reader(movie);
    auto order = numbers(0, 59);
    std::ranges::shuffle(order, std::minstd_rand());
    for (int number : std::span(order).first(25))
        EXPECT_EQ(numberAt(reader, frames(number) + TLTimeMake(1, 60)), number);
    EXPECT_EQ(numberAt(reader, frames(0)), 0);
    EXPECT_EQ(numberAt(reader, frames(19)), 19);
    for (int number : numbers(29, 14))
        EXPECT_EQ(readBarCode(*reader.frameBefore(frames(number + 1)).value().pixels), number);
    // Times outside the movie give the nearest picture: the end itself gives 59, and -5 gives 0.
    EXPECT_EQ(numberAt(reader, movie.duration()), 59);
    EXPECT_EQ(numberAt(reader, frames(-5)), 0);
    EXPECT_LT(colorError(pictureAt(movie)), 12);
}

TEST(VideoReader, GivesEveryPictureOfAStreamThatDoesNotSayHowFarItReorders)
{
    TemporaryDirectory directory;
    Composition movie = movieOfUnstatedReordering(directory);
    EXPECT_EQ(readForwards(movie), numbers(0, 59));
    EXPECT_EQ(readBackwards(movie), numbers(0, 59));
    VideoReader reader(movie);
    for (int number : {31, 1, 2, 44})
        EXPECT_EQ(numberAt(reader, frames(number) + TLTimeMake(1, 60)), number);
}

TEST(VideoReader, FollowsEditsAcrossCodecs)
{
    // Traced by frame: the slice holds 20 to 25; 107 and 108 go in at 2; three empty frames go in
    // at 5, after 22; then 24 and 25, now at 9 and 10, are stretched to 7 frames, 3.5 each. That
    // makes 16 in all.
    Composition movie = movieOf({.audioCodec = ""}).slice(frames(20, 6));
    movie.insert(
        movieOf({.container = "mov", .firstFrame = 100, .width = 320, .videoCodec = "mpeg4", .audioCodec = ""}),
        frames(7, 2), frames(2));
    movie.insertEmpty(frames(5, 3));
    movie.scale(frames(9, 2), frames(7));
    ASSERT_EQ(movie.tracks.size(), 1u);

    // The empty stretch of three frames is read as one frame without a bar code, hence the single
    // -1.
    const std::vector expected {20, 21, 107, 108, 22, -1, 23, 24, 25};
    EXPECT_EQ(readForwards(movie), expected);
    EXPECT_EQ(readBackwards(movie), expected);
    VideoReader reader(movie);
    EXPECT_EQ(reader.frameAt(frames(10))->range, TLTimeRange(frames(9), TLTimeMake(7, 60)));
    DWSize inserted = reader.frameAt(frames(2))->pixels->displaySize();
    EXPECT_NEAR(inserted.width / inserted.height, 160.0 / 96, 0.01);

    // The empty stretch counts as one step: from 4 to 5, then to 8. Going back from 10, inside a
    // picture that starts at 9, leads to the picture before it. The last call is stopped by the
    // start of its range.
    EXPECT_EQ(timeAfterSteps(movie, frames(4), 2, frames(0, 16)), frames(8));
    EXPECT_EQ(timeAfterSteps(movie, frames(10), -1, frames(0, 16)), frames(8));
    EXPECT_EQ(timeAfterSteps(movie, frames(4), -99, frames(1, 15)), frames(1));
}

TEST(VideoReader, ChangesDecoderWithinOneMedia)
{
    std::vector<Media::Storage> storage;
    std::vector<Sample> samples;
    for (const char* codec : {"mpeg4", "mjpeg"}) {
        auto part = movieOf({.container = "mov",
            .frameCount = 10,
            .firstFrame = int(samples.size()),
            .videoCodec = codec,
            .bFrames = 0,
            .audioCodec = ""});
        for (Sample sample : *part.tracks[0].media->samples()) {
            sample.decodeTime = std::ssize(samples);
            sample.duration = 1;
            // The storage is added only after its samples, so its size at this point is the index
            // that this part will have: 0, then 1.
            sample.formatIndex = std::uint16_t(storage.size());
            samples.push_back(sample);
        }
        storage.push_back(part.tracks[0].media->storage()[0]);
    }
    Composition movie;
    movie.addTrack(Track::withMedia(std::make_shared<IndexedMedia>(kTLMediaType_Video, 30, storage, samples)));
    EXPECT_EQ(readForwards(movie), numbers(0, 19));
    EXPECT_EQ(readBackwards(movie), numbers(0, 19));
}

TEST(VideoReader, ReadsLittleMoreThanItNeeds)
{
    auto source
        = std::make_shared<SlowSource>(ClipRecipe {.frameCount = 240, .keyFrameInterval = 30, .audioCodec = ""});
    Composition movie = openMovie(source)->composition;
    auto bytesFor = [&](auto work) {
        source->bytesRead = 0;
        work();
        return double(source->bytesRead);
    };
    double whole = bytesFor([&] { readForwards(movie); });
    EXPECT_LE(whole, double(*source->size()));
    EXPECT_LT(bytesFor([&] { readBackwards(movie); }), 2 * whole);
    VideoReader reader(movie);
    // With a key frame every 30, picture 2 needs 0 to 2, and 185 and 200 share the group from 180:
    // 3 + 21 = 24 of 240 pictures, a tenth. The limit of a quarter leaves room for reading ahead.
    EXPECT_LT(
        bytesFor([&] { numberAt(reader, frames(2)), numberAt(reader, frames(185)), numberAt(reader, frames(200)); }),
        whole / 4);

    source->limitTo(0, ZKError::errorWithStatus(errInputOutput, "Broken."));
    std::shared_ptr<ZKError> error;
    EXPECT_FALSE(reader.frameAt(frames(100), &error));
    EXPECT_EQ(error->status(), errInputOutput);
    source->limitTo(1);
    // The same reader must recover once data comes again, so the failure mustn't stick.
    EXPECT_EQ(numberAt(reader, frames(100)), 100);
}

TEST(VideoReader, GetsPastDamagedFrames)
{
    const std::string path = clip({.audioCodec = ""});
    const Composition intact = movieOf({.audioCodec = ""});
    auto readDamaged = [&](std::size_t first, std::size_t count) {
        auto file = ByteSource::withFile(path);
        Data original = file->read({0, *file->size()}).value();
        std::vector bytes(original.begin(), original.end());
        for (const Sample& sample : std::views::counted(
                 intact.tracks[0].media->samples()->begin() + std::ptrdiff_t(first), std::ptrdiff_t(count)))
            std::fill_n(&bytes[sample.offset], sample.size, 0xA5);
        return openMovie(ByteSource::withData(std::move(bytes))).value().composition;
    };
    for (auto read : {readForwards, readBackwards}) {
        // The 15 damaged samples are the whole group from key frame 15. Nothing outside depends on
        // it, so 0 to 14 and 30 to 59 must be right; what stands between them is left open.
        auto found = read(readDamaged(15, 15));
        EXPECT_EQ(std::vector(found.begin(), found.begin() + 15), numbers(0, 14));
        EXPECT_EQ(std::vector(found.end() - 30, found.end()), numbers(30, 59));
    }
    std::shared_ptr<ZKError> error;
    EXPECT_FALSE(VideoReader(readDamaged(0, 60)).frameAt(frames(5), &error));
    EXPECT_EQ(error->status(), errBadMediaData);
}

TEST(VideoReader, TurnsAndLayersTracks)
{
    Composition movie = movieOf({.audioCodec = ""});
    Composition turned = movie;
    // Sends (x, y) to (96 - y, x), a quarter turn: the corner (0, 0) lands at (96, 0). In parts of
    // the whole that is (1 - y, x), the point at which the bar code is read below.
    turned.tracks[0].matrix = MovieMatrix::withTransform({0, 1, -1, 0, 96, 0});
    EXPECT_EQ(VideoReader::sizeOf(turned), DWSize(96, 160));
    Picture sideways = pictureAt(turned);
    EXPECT_EQ(readBarCode([&](double x, double y) { return sideways(1 - y, x); }), 21);

    turned.tracks[0].matrix = MovieMatrix::withTransform(DWAffineTransform::rotation(std::numbers::pi / 6));
    DWRect bounds = turned.bounds();
    Picture slanted = pictureAt(turned, {.background = {0, 0, 255}});
    EXPECT_EQ(slanted(0.01, 0.01).distanceTo({0, 0, 255}), 0);
    EXPECT_EQ(readBarCode([&](double x, double y) {
        // Moves a point of the upright picture to its place after turning, then measures it from
        // the corner of the bounds, which needn't be at 0.
        DWPoint place = turned.tracks[0].matrix.transform().apply(DWPoint {x * 160, y * 96}) - bounds.origin;
        return slanted(place.x / bounds.width(), place.y / bounds.height());
    }),
        21);

    // The overlay begins at 20, so at 21 its second picture, 201, is on.
    TrackID inset = movie.overlay(movieOf({.firstFrame = 200, .audioCodec = ""}), frames(0, 30), frames(20))[0];
    movie.track(inset)->matrix = MovieMatrix::withTransform({0.5, 0, 0, 0.5, 80, 48});
    auto numberInCorner = [&] {
        Picture picture = pictureAt(movie);
        return readBarCode([&](double x, double y) { return picture(0.5 + x / 2, 0.5 + y / 2); });
    };
    // A lower layer lies in front: at -1 the inset covers the corner, at 1 it is hidden.
    movie.track(inset)->layer = -1;
    EXPECT_EQ(numberInCorner(), 201);
    movie.track(inset)->layer = 1;
    EXPECT_EQ(readBarCode(pictureAt(movie)), 21);
    movie.tracks[0].isEnabled = false;
    EXPECT_EQ(readBarCode(pictureAt(movie)), 201);
}

TEST(VideoReader, HonoursApertureModes)
{
    // At 10:3 a height of 96 calls for a width of 320. EncodedPixels leaves the aspect aside and
    // keeps 160.
    Composition movie = movieOf({.container = "mov", .audioCodec = "", .options = {"-aspect", "10:3"}});
    for (auto [mode, width] :
        {std::pair(ApertureMode::Clean, 320), {ApertureMode::Production, 320}, {ApertureMode::EncodedPixels, 160}}) {
        VideoReader reader(movie, {.apertureMode = mode});
        EXPECT_EQ(reader.size(), DWSize(width, 96));
        EXPECT_EQ(reader.frameAt(frames(3))->pixels->displaySize(), DWSize(width, 96));
        auto image = reader.imageAt(frames(3), kPXPixelFormatType_32ARGB)->pixels;
        EXPECT_EQ(image->encodedSize(), DWSize(width, 96));
        EXPECT_EQ(readBarCode(*image), 3);
        EXPECT_LT(colorError(pictureOf(*image)), 12);
    }
}

TEST(VideoReader, AdjustsColors)
{
    // The red patch is about (200, 40, 40). Brightness adds 0.2 * 255 = 51; contrast halves the
    // distance to 128, so 200 becomes 164; without saturation, 0.2126 * 200 + 0.7874 * 40 = 74 is
    // left. Hue 1 is half a turn around that grey: 74 - 126 is cut to 0, and 74 + 34 = 108.
    const std::pair<ColorAdjustments, Color> redBecomes[] = {
        {{.saturation = 0}, {74, 74, 74}},
        {{.brightness = 0.2f}, {251, 91, 91}},
        {{.contrast = 0.5f}, {164, 84, 84}},
        {{.hue = 1}, {0, 108, 108}},
    };
    for (auto [adjustments, color] : redBecomes)
        EXPECT_LT(
            pictureAt(movieOf({.audioCodec = ""}), {.adjustments = adjustments})(0.125, 0.875).distanceTo(color), 10);
}

TEST(VideoReader, SharesPixelsUnlessTheyGoToAPool)
{
    Composition movie = movieOf({.audioCodec = ""});
    VideoReader reader(movie);
    // Is kept, so that an equal address below can't come from memory that was freed and used
    // again.
    auto plain = reader.frameAt(frames(5))->pixels;
    EXPECT_EQ(reader.frameAt(frames(5))->pixels->baseAddress(), plain->baseAddress());

    reader.setComposition(movie, {.pool = std::make_shared<PXPixelBufferPool>(PXPixelBufferPool::Memory::Shared, 1)});
    auto pooled = reader.frameAt(frames(6))->pixels;
    // The pool was made for 1 and pooled is still held, so this picture must come out right even
    // then.
    auto overflow = reader.frameAt(frames(7))->pixels;
    EXPECT_TRUE(pooled->sharedMemory());
    EXPECT_EQ(readBarCode(*pooled), 6);
    EXPECT_LT(colorError(pictureOf(*pooled)), 12);
    EXPECT_EQ(readBarCode(*overflow), 7);
}

} // namespace

} // namespace lumavex::test

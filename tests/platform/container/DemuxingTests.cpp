/*
 * Opens movies in many containers and checks that seeking, indexing and saving give the right
 * samples. Generated clips carry a number in each picture and a mark in the sound, so a cut can be
 * checked by decoding the saved file. Real recordings have no such marks and are compared with
 * what ffprobe reports. Both kinds go through expectSeeksLandOnTheIndex, which holds a cursor's
 * answers against the media's own sample index.
 */
#include <lumavex/platform/base/Text.h>
#include <lumavex/platform/media/Codecs.h>
#include <tests/platform/container/Movies.h>
#include <tests/support/Process.h>

namespace lumavex::test {
namespace {

// Fields left out take the defaults of ClipRecipe. The position in this list becomes part of the
// test's name.
const ClipRecipe recipes[] = {
    {.container = "mkv"},
    {.container = "mkv", .videoCodec = "ffv1", .audioCodec = "pcm_s16le", .sampleRate = 44100},
    {.container = "mkv", .videoCodec = "libx265", .audioCodec = "flac"},
    {.container = "webm", .videoCodec = "libvpx-vp9", .audioCodec = "libopus"},
    {.container = "webm", .videoCodec = "libvpx", .audioCodec = "libvorbis"},
    {.container = "ts"},
    {.container = "ts", .videoCodec = "libx265", .audioCodec = "ac3"},
    {.container = "mpg", .videoCodec = "mpeg2video", .audioCodec = "mp2"},
    {.container = "avi", .videoCodec = "mpeg4", .audioCodec = "libmp3lame"},
    {.container = "avi", .audioCodec = "adpcm_ms"},
    {.container = "avi", .videoCodec = "mjpeg", .audioCodec = "pcm_mulaw"},
    {.container = "ogg", .videoCodec = "libtheora", .audioCodec = "libvorbis"},
    {.container = "flv", .videoCodec = "flv", .audioCodec = "libmp3lame", .sampleRate = 44100},
};

class Demuxing : public testing::TestWithParam<ClipRecipe> { };
// Containers repeat in the list, so the index keeps the names unique, as in mkv0 and mkv1.
INSTANTIATE_TEST_SUITE_P(, Demuxing, testing::ValuesIn(recipes),
    [](const auto& info) { return info.param.container + std::to_string(info.index); });

void expectSeeksLandOnTheIndex(const Media& media)
{
    const auto& index = *media.samples();
    auto bytes = sampleBytes(media);
    auto cursor = media.cursor();
    // The order jumps back and forth so that no seek can lean on the one before it. Ten tenths is
    // the very end, where a sample must still come back.
    for (int tenth : {7, 2, 9, 0, 5, 10, 1}) {
        TLTime target = TLTimeMultiplyByRatio(media.duration(), tenth, 10);
        cursor->seek(target);
        auto sample = cursor->next();
        ASSERT_TRUE(sample) << tenth;
        // The cursor's sample is matched to the nearest one in the index, not to an equal time.
        // The checks below then allow 1 ms between the two but want identical bytes.
        auto known = std::ranges::min_element(index, {},
            [&](const Sample& each) { return std::abs(each.presentationTime() - sample->presentationTime()); });
        EXPECT_NEAR(
            media.time(known->presentationTime()).seconds(), media.time(sample->presentationTime()).seconds(), 0.001)
            << tenth;
        EXPECT_EQ(cursor->data(), bytes[known - index.begin()]) << tenth;
        // A seek lands on a sync sample at or before the target, so that decoding can start there.
        // The first sample is exempt, since it may begin after an early target.
        EXPECT_TRUE(known == index.begin() || (sample->isSync && media.time(sample->presentationTime()) <= target))
            << tenth;
    }
}

TEST_P(Demuxing, SeeksLandOnSyncSamplesWithTheirTrueTimes)
{
    Composition movie = opened(clip(GetParam()));
    ASSERT_EQ(movie.tracks.size(), 2u);
    EXPECT_NEAR(movie.duration().seconds(), 2, 0.11);
    for (const Track& track : movie.tracks)
        expectSeeksLandOnTheIndex(*track.media);
}

TEST_P(Demuxing, ACutSavesIntoAMovieFileWithoutReencoding)
{
    TemporaryDirectory folder;
    Composition movie = opened(clip(GetParam()));
    const Track& video = *movie.mainTrack(kTLMediaType_Video);
    auto first = video.media->frameAt(kTLTimeZero);
    // Video may start later than the movie, so the first frame's media time is mapped to movie
    // time through the track's last edit. Frame numbers below count from there.
    TLTime start = video.edits.editBefore(video.duration())->toTrackTime(first->start);
    EXPECT_EQ(decodedBarCodes(saved(movie, folder.file("whole.mov"))), numbers(0, 59));
    EXPECT_EQ(decodingComplaints(folder.file("whole.mov")), "");

    // Frames 20 to 49 last 30 / 30 = 1 s.
    Composition cut = movie.slice({start + frames(20, 49).start, frames(20, 49).duration});
    std::string path = saved(cut, folder.file("cut.mov"));
    EXPECT_EQ(decodedBarCodes(path), numbers(20, 49));
    EXPECT_EQ(decodingComplaints(path), "");
    // The mark at 10 / 30 s of the cut lies 20 / 30 + 10 / 30 = 1 s after the first frame of the
    // whole movie.
    EXPECT_THAT(marksIn(decodedSound(path)), testing::ElementsAre(testing::DoubleNear(10.0 / 30, 0.04)));

    Composition reopened = opened(path);
    EXPECT_EQ(presentedBarCodes(reopened), numbers(20, 49));
    EXPECT_TRUE(canDecode(*reopened.mainTrack(kTLMediaType_Audio)->media->format()));
}

TEST(DemuxedMovie, OpeningAndSeekingDoNotScan)
{
    TemporaryDirectory folder;
    std::string piece = clip({.container = "mov", .videoCodec = "mpeg4", .bFrames = 0, .audioCodec = "ac3"});
    for (const char* name : {"long.mkv", "long.ts", "long.avi"}) {
        SCOPED_TRACE(name);
        // The clip plays once and is repeated 599 times, so 2 s become about 1200 s and the seek
        // to 1000 s falls well inside.
        ASSERT_EQ(run({"ffmpeg", "-stream_loop", "599", "-i", piece, "-c", "copy", folder.file(name)}).status, 0);
        auto source = std::make_shared<CountingSource>(folder.file(name));
        Composition movie = openMovie(source).value().composition;
        for (const Track& track : movie.tracks)
            EXPECT_NEAR(track.frameAt(TLTimeMake(1000, 1)).value().start.seconds(), 1000, 0.1);
        // The count covers opening and one seek in each track; reading through to 1000 s would
        // take far more than a quarter.
        EXPECT_LT(source->bytesRead, *source->size() / 4);
    }
}

class RealRecording : public testing::TestWithParam<std::string> { };
INSTANTIATE_TEST_SUITE_P(, RealRecording, testing::ValuesIn(realRecordings()));

// Compares the index with ffprobe's packets one by one, in the same order. A failed ASSERT leaves
// this function but not the test that called it.
void expectIndexAgreesWithFFprobe(const Media& media, const std::string& path)
{
    // An AVI file has only decode times.
    auto theirs = probe(path, path.ends_with(".avi") ? "packet=dts_time,size,flags" : "packet=pts_time,size,flags",
        {"-fflags", "+genpts", "-select_streams", std::to_string(*media.demuxedStream())});
    // Lines without all three fields and packets of no bytes have no counterpart in the index, and
    // would shift the pairs that follow.
    std::erase_if(theirs, [](const auto& line) { return split(line, ',').size() < 3 || split(line, ',')[1] == "0"; });
    const auto& ours = *media.samples();
    ASSERT_EQ(ours.size(), theirs.size());
    // ffprobe's times count from the file's own clock. With a start time of 1.4, a packet at 1.9
    // must be 0.5 s into the movie. A negative start is taken as 0.
    double origin = std::max(std::atof(probe(path, "format=start_time").at(0).c_str()), 0.0);
    // One recording's sound has scrambled times, starting seconds before the movie, which we put right.
    bool hasTrueTimes = std::atof(theirs[0].c_str()) > -1;
    for (std::size_t i = 0; i < ours.size(); ++i) {
        auto fields = split(theirs[i], ',');
        // stod would throw on "N/A", so such a packet is compared by size and flag alone.
        if (hasTrueTimes && fields[0] != "N/A") {
            ASSERT_NEAR(media.time(ours[i].presentationTime()).seconds(), std::stod(theirs[i]) - origin, 1e-4) << i;
        }
        ASSERT_EQ(std::to_string(ours[i].size), fields[1]) << i;
        ASSERT_EQ(ours[i].isSync, fields[2][0] == 'K') << i;
    }
}

TEST_P(RealRecording, AgreesWithFFprobeAndSavesWhole)
{
    Composition movie = opened(GetParam());
    EXPECT_NEAR(movie.duration().seconds(), std::stod(probe(GetParam(), "format=duration").at(0)), 0.07);
    TemporaryDirectory folder;
    Composition copy = opened(saved(movie, folder.file("copy.mov")));
    EXPECT_EQ(decodingComplaints(folder.file("copy.mov")), "");

    // Tracks are paired by position, so saving has to keep their order.
    for (std::size_t i = 0; i < movie.tracks.size(); ++i) {
        const Media& media = *movie.tracks[i].media;
        EXPECT_NEAR(copy.tracks[i].duration().seconds(), movie.tracks[i].duration().seconds(), 1e-4);

        if (media.demuxedStream())
            expectIndexAgreesWithFFprobe(media, GetParam());
        // A WAVE file has no packets of its own.
        if (GetParam().ends_with(".wav")) {
            EXPECT_EQ(decodedSound(folder.file("copy.mov")), decodedSound(GetParam()));
            continue;
        }
        // An equal count means that saving neither dropped nor split samples.
        EXPECT_EQ(copy.tracks[i].media->samples()->size(), media.samples()->size()) << "track " << i;
        expectSeeksLandOnTheIndex(media);
    }
}

} // namespace
} // namespace lumavex::test

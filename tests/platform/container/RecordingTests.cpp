/*
 * Feeds a recorder with samples, from clips or from the platform's own encoders, and checks the
 * file it writes both while recording and afterwards. The fixture makes a new recorder for each
 * test and adds a track when the first buffer of a media type arrives. Files are judged twice, by
 * opening them here and by decoding them with outside tools. An append that fails leaves its error
 * in the fixture for the test to examine.
 */
#include <lumavex/platform/container/MovieRecorder.h>
#include <lumavex/platform/media/Encoder.h>
#include <tests/platform/container/Movies.h>
#include <tests/support/Frames.h>

#include <csignal>
#include <sys/resource.h>

namespace lumavex::test {
namespace {

class Recording : public testing::Test {
protected:
    /// Gives the recorder the samples of a clip in the order of their times, as a live source would.
    bool record(const ClipRecipe& recipe, TLTime start = kTLTimeZero)
    {
        // Sorting by decode time mixes the tracks as they would arrive live. Samples of different
        // tracks may share a time, hence a multimap, which keeps equal ones in the order they were
        // added.
        std::multimap<TLTime, TLSampleBuffer> buffers;
        for (const Track& track : opened(clip(recipe)).tracks) {
            // The track's last edit maps media times to track times, which takes out any offset
            // that the clip's encoder put at the start.
            PlacedEdit edit = *track.edits.editBefore(track.duration());
            for (auto cursor = track.media->cursor(); auto buffer = cursor->nextBuffer();) {
                buffer->presentationTime = start + edit.toTrackTime(buffer->presentationTime);
                buffer->decodeTime = start + edit.toTrackTime(buffer->decodeTime);
                buffers.emplace(buffer->decodeTime, *buffer);
            }
        }
        // This stops at the first buffer that is refused, so the error kept is that of the first
        // failure.
        return std::ranges::all_of(buffers | std::views::values, [&](const auto& buffer) { return append(buffer); });
    }

    bool append(const TLSampleBuffer& buffer)
    {
        // A type not seen before gets an empty ID, which the next line takes as a request for a
        // track. Later buffers of that type go to the same track even if their format differs.
        TrackID& track = _tracks[buffer.format->mediaType];
        track = track ? track : _recorder->addTrack(buffer.format, 30000);
        return _recorder->append(track, buffer, &_error);
    }

    // The order matters: the path needs the folder and the recorder needs the path. Destruction
    // runs backwards, so the recorder is gone before its folder.
    TemporaryDirectory _folder;
    std::string _path = _folder.file("recorded.mov");
    std::unique_ptr<MovieRecorder> _recorder = MovieRecorder::create(_path);
    std::map<Tetrakind, TrackID> _tracks;
    std::shared_ptr<ZKError> _error;
};

TEST_F(Recording, TheFileOpensAtAnyMomentAndIsOrdinaryWhenFinished)
{
    ASSERT_TRUE(record({.frameCount = 105}));
    auto soFar = decodedBarCodes(_path);
    // The recording isn't finished, so its latest part may still be missing: of 105 pictures, 70
    // must already be in the file.
    EXPECT_GE(soFar.size(), 70u);
    EXPECT_EQ(presentedBarCodes(opened(_path).slice(frames(0, 69))), numbers(0, 69));
    EXPECT_EQ(decodingComplaints(_path), "");

    _recorder->movie().metadata.setUserDataText(fourCC("\xA9nam"), "Take 1");
    // Finishing at 100/30 s drops the last five of the 105 pictures. Sound ends there too, at 3.33
    // s, so the marks at 0, 1, 2 and 3 s remain.
    ASSERT_TRUE(_recorder->finish(TLTimeMake(100, 30)));
    EXPECT_EQ(decodedBarCodes(_path), numbers(0, 99));
    EXPECT_EQ(decodingComplaints(_path), "");
    auto at = [](double seconds) { return testing::DoubleNear(seconds, 0.005); };
    EXPECT_THAT(marksIn(decodedSound(_path)), testing::ElementsAre(at(0), at(1), at(2), at(3)));
    EXPECT_THAT(probe(_path, "format_tags=title"), testing::ElementsAre("Take 1"));
    EXPECT_EQ(opened(_path).duration(), TLTimeMake(100, 30));
    EXPECT_EQ(_recorder->fileSize(), std::filesystem::file_size(_path));
}

TEST_F(Recording, TracksMayStartLateAndChangeFormat)
{
    ASSERT_TRUE(record({.container = "mov", .videoCodec = "mjpeg", .audioCodec = ""}));
    // The second clip starts where the 60 pictures of the first end, with another width and with
    // sound, so one track changes format and another begins at 2 s.
    ASSERT_TRUE(
        record({.container = "mov", .firstFrame = 60, .width = 320, .videoCodec = "mjpeg", .audioCodec = "pcm_s16le"},
            TLTimeMake(2, 1)));
    EXPECT_EQ(presentedBarCodes(opened(_path).slice(frames(0, 85))), numbers(0, 85));

    // Letting go of the recorder without finishing must still leave all 120 pictures in the file.
    _recorder.reset();
    Composition movie = opened(_path);
    EXPECT_EQ(presentedBarCodes(movie), numbers(0, 119));
    // The late sound track is held in place by an edit that covers the 2 s before its first
    // sample.
    EXPECT_EQ(movie.tracks.at(1).edits.editAt(kTLTimeZero)->range(), frames(0, 59));
    EXPECT_EQ(movie.tracks[1].duration(), TLTimeMake(4, 1));
    EXPECT_NEAR(pitchOf(decodedSound(_path)), tonePitch, 2);
}

TEST_F(Recording, TakesWhatOurEncodersMake)
{
    auto video = VideoEncoder::create({.codec = fourCC("avc1"), .width = 160, .height = 96});
    auto sound = AudioEncoder::create({.mSampleRate = 44100, .mFormatID = kAudioFormatAAC, .mChannelsPerFrame = 1});
    AudioFrames tone;
    std::tie(tone.time, tone.sampleRate, tone.channelCount) = std::tuple(kTLTimeZero, 44100, 1);
    for (int i = 0; i < 44100; ++i)
        tone.samples.push_back(float(std::sin(i * tonePitch * 2 * std::numbers::pi / 44100) / 2));
    // All the sound is appended before the first picture, so the recorder can't count on tracks
    // that arrive interleaved.
    ASSERT_TRUE(sound->send(tone) && sound->finish());
    while (auto buffer = sound->receive())
        ASSERT_TRUE(append(*buffer));
    // The extra turn after the last picture tells the encoder to finish and then collects what it
    // held back.
    for (int frame = 0; frame <= 30; ++frame) {
        if (frame < 30)
            video->send(barCodeFrame(frame), TLTimeMake(frame, 30), TLTimeMake(1, 30));
        else
            video->finish();
        while (auto buffer = video->receive())
            ASSERT_TRUE(append(*buffer));
    }
    ASSERT_TRUE(_recorder->finish());

    EXPECT_EQ(decodedBarCodes(_path), numbers(0, 29));
    EXPECT_NEAR(pitchOf(decodedSound(_path)), tonePitch, 2);
    EXPECT_EQ(decodingComplaints(_path), "");
    EXPECT_EQ(opened(_path).duration(), TLTimeMake(1, 1));
}

TEST_F(Recording, RunningOutOfSpaceIsReportedAndLeavesAPlayableFile)
{
    const ClipRecipe recipe {.container = "mov", .frameCount = 300, .keyFrameInterval = 60, .audioCodec = "pcm_s16le"};
    rlimit usual {};
    getrlimit(RLIMIT_FSIZE, &usual);
    // Half the size of the same clip makes sure that the limit is reached partway through
    // recording.
    rlimit limited {std::filesystem::file_size(clip(recipe)) / 2, usual.rlim_max};
    // By default this signal ends the process. Ignored, it lets the write fail with EFBIG, which
    // the recorder can report.
    auto handler = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &limited);
    bool succeeded = record(recipe);
    // The limit covers every file that the process writes, so it is lifted before the checks,
    // which could otherwise leave the test early with it still in force.
    setrlimit(RLIMIT_FSIZE, &usual);
    std::signal(SIGXFSZ, handler);

    ASSERT_FALSE(succeeded);
    EXPECT_EQ(_error->code(), EFBIG);
    EXPECT_FALSE(_recorder->finish());
    EXPECT_GT(opened(_path).duration(), TLTimeMake(3, 1));
    EXPECT_EQ(decodingComplaints(_path), "");
}

} // namespace
} // namespace lumavex::test

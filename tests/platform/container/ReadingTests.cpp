/*
 * Checks what opening a movie yields: its sample index, tracks, texts, tags and formats, and how
 * it fails on files that are cut short, altered or not movies. Clips are made by recipe and opened
 * by path, or from bytes in memory where the test has changed or shortened them. The expected
 * values come from ffprobe, from the recipe itself or from the same clip read whole. Openings that
 * should fail are checked by error code where the reason matters.
 */
#include <lumavex/platform/base/Files.h>
#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/container/TimedText.h>
#include <lumavex/platform/media/Decoder.h>
#include <tests/platform/container/Movies.h>
#include <tests/support/Encoders.h>

namespace lumavex::test {
namespace {

TEST(Reading, TheIndexAgreesWithFFprobe)
{
    std::vector<std::string> paths {
        clip({.languages = {"eng", "fra"}, .subtitles = {"One", "Two"}}),
        clip({.container = "mov", .keyFrameInterval = 1, .audioCodec = "pcm_s24le"}),
        clip({.options = {"-movflags", "frag_keyframe+empty_moov"}}),
        clip({.options = {"-movflags", "frag_keyframe+default_base_moof"}}),
    };
    std::ranges::copy_if(
        realRecordings(), std::back_inserter(paths), [](auto& path) { return path.ends_with(".mp4"); });
    for (const std::string& path : paths) {
        Composition movie = opened(path);
        // The track's place in the movie serves as the stream number for ffprobe, so the tracks
        // must come in the order of its streams.
        for (int stream = 0; const Track& track : movie.tracks) {
            std::vector<std::string> ours;
            for (const Sample& sample : *track.media->samples()) {
                // The fields and their order are those asked of ffprobe below, so that whole lines
                // can be compared as text. Its edit lists are switched off because these times are
                // the media's own, before any edit.
                ours.push_back(formatString("%lld,%lld,%u,%llu,%@", sample.presentationTime(), sample.decodeTime,
                    sample.size, sample.offset, sample.isSync ? "K_" : "__"));
            }
            EXPECT_EQ(ours,
                probe(path, "packet=pts,dts,size,pos,flags",
                    {"-ignore_editlist", "1", "-select_streams", std::to_string(stream++)}))
                << path;
        }
        EXPECT_NEAR(movie.duration().seconds(), std::stod(probe(path, "format=duration").at(0)), 0.07) << path;
    }
}

TEST(Reading, OpeningReadsNoSamples)
{
    for (const auto& options : {std::vector<std::string> {}, {"-movflags", "frag_keyframe+empty_moov"}}) {
        // The source adds up the bytes asked for, not the bytes delivered, so a long read that
        // comes back short still counts in full.
        auto source = std::make_shared<CountingSource>(clip({.options = options}));
        auto movie = openMovie(source);
        std::uint64_t sampleBytes = 0;
        for (const Track& track : movie->composition.tracks) {
            for (const Sample& sample : *track.media->samples())
                sampleBytes += sample.size;
        }
        // The file's size less that of its samples is what an index and its boxes can take up.
        // Listing the samples above falls within this budget too, and 512 bytes are allowed for
        // reading ahead.
        EXPECT_LT(source->bytesRead, *source->size() - sampleBytes + 512);
    }
}

TEST(Reading, TracksChaptersAndTagsAreWhatWasEncoded)
{
    for (const char* container : {"mp4", "mov", "mkv"}) {
        SCOPED_TRACE(container);
        Composition movie = opened(clip({.container = container,
            .audioCodec = "ac3",
            .channelCount = 1,
            .languages = {"eng", "fra"},
            .subtitles = {"Première", "Second"},
            .chapters = {"Opening", "Ending"},
            .options = {"-metadata", "title=Été", "-aspect", "10:3"}}));
        ASSERT_EQ(movie.tracks.size(), 5u);
        // The display width follows from the aspect ratio: 96 lines at 10:3 make 96 * 10 / 3 =
        // 320.
        EXPECT_EQ(movie.tracks[0].media->format()->displaySize(), (DWSize {320, 96}));
        EXPECT_EQ(movie.tracks[2].language, "fra");
        EXPECT_EQ(movie.tracks[2].media->format()->audio.stream.mChannelsPerFrame, 1u);
        // The two languages are alternatives to each other, so they share a group that isn't zero
        // and the first alone is enabled.
        EXPECT_TRUE(movie.tracks[1].isEnabled && !movie.tracks[2].isEnabled);
        EXPECT_TRUE(
            movie.tracks[1].alternateGroup != 0 && movie.tracks[1].alternateGroup == movie.tracks[2].alternateGroup);

        auto subtitles = textsOfTrack(movie.tracks[3]);
        ASSERT_EQ(subtitles.size(), 2u);
        EXPECT_EQ(subtitles[0].text, "Première");
        EXPECT_NEAR(subtitles[1].range.end().seconds(), 1.5, 0.01);
        auto chapters = chaptersOf(movie);
        ASSERT_EQ(chapters.size(), 2u);
        EXPECT_EQ(chapters[1].text, "Ending");
        EXPECT_NEAR(chapters[1].range.start.seconds(), 1, 0.01);

        // The title may turn up in the tag list or in the user data, so the second place is asked
        // when the first has none.
        auto title = std::ranges::find(movie.metadata.tags, "©nam", &MetadataEntry::key);
        EXPECT_EQ(title != movie.metadata.tags.end() ? title->value() : movie.metadata.userDataText(fourCC("\xA9nam")),
            Value("Été"));
    }
}

TEST(Reading, SoundDescriptionsAreEnoughToDecode)
{
    const std::pair<std::string, std::string> cases[]
        = {{"mov", "aac"}, {"mov", soundEncoder("alac")}, {"mov", "pcm_s16be"}, {"mov", "pcm_f32le"}, {"mov", "pcm_u8"},
            {"mov", "pcm_mulaw"}, {"mov", soundEncoder("ima4")}, {"mov", "adpcm_ms"}, {"mov", "libmp3lame"},
            {"mp4", "libmp3lame"}, {"mp4", "libopus"}, {"mp4", "flac"}, {"mp4", "eac3"}};
    for (auto [container, codec] : cases) {
        SCOPED_TRACE(codec);
        MediaRef media = opened(clip({.container = container,
                                    .frameCount = 15,
                                    .videoCodec = "",
                                    .audioCodec = codec,
                                    .channelCount = 1,
                                    .options = {"-strict", "-2"}}))
                             .tracks.at(0)
                             .media;
        // The decoder gets nothing but the format that was read from the file, so a sound
        // description that lost its set-up data shows here as a missing decoder, silence or a
        // wrong pitch.
        auto decoder = AudioDecoder::create(media->format());
        ASSERT_TRUE(decoder);
        std::vector<float> sound;
        for (auto cursor = media->cursor(); auto buffer = cursor->nextBuffer();) {
            decoder->send(*buffer);
            while (auto decoded = decoder->receive())
                sound.insert(sound.end(), decoded->samples.begin(), decoded->samples.end());
        }
        // Fifteen frames at 30 a second last half a second, which is 24000 samples at 48000 Hz.
        // The margin takes in what a codec pads or holds back, as the decoder isn't told to
        // finish.
        EXPECT_NEAR(double(sound.size()), 24000, 2500);
        EXPECT_NEAR(pitchOf(sound), tonePitch, 5);
    }
}

TEST(Reading, AFileThatIsCutShortGivesWhatItHasOrAnError)
{
    for (const char* flags : {"+faststart", "frag_keyframe+empty_moov", "-faststart"}) {
        Data whole = *contentsOfFile(clip({.options = {"-movflags", flags}}));
        auto all = sampleBytes(*openMovie(ByteSource::withData(whole))->composition.tracks[0].media);
        std::size_t most = 0;
        // The steps of 211 bytes make the cuts fall at varied places within boxes and samples, and
        // the bound keeps the whole file out of the loop.
        for (std::size_t length = 0; length < whole.size() - 1; length += 211) {
            std::shared_ptr<ZKError> error;
            auto movie = openMovie(ByteSource::withData(whole.slice(0, length)), {}, &error);
            // Exactly one of the two must be there: a movie without an error, or an error without
            // a movie.
            ASSERT_NE(movie.has_value(), error != nullptr);
            if (!movie)
                continue;
            const Track& track = movie->composition.tracks.at(0);
            auto some = sampleBytes(*track.media);
            // What can still be read has to be the beginning of what the whole file holds, byte
            // for byte, with no partial sample at its end.
            ASSERT_TRUE(std::equal(some.begin(), some.end(), all.begin()));
            EXPECT_LE(track.duration(), track.media->duration());
            // Each longer cut that opens overwrites the count, so after the loop it is that of the
            // longest one.
            most = some.size();
        }
        // With the index in front or spread over fragments, a late cut still gives nearly all the
        // pictures. With the index at the end every cut loses part of it, so nothing opens and the
        // count stays 0.
        EXPECT_EQ(most > 50, flags[0] != '-');
    }
}

TEST(Reading, ATableCannotClaimMoreSamplesThanTheFileJustifies)
{
    // Without sound, the first run and the first fragment header found in the file are those of
    // the pictures.
    Data file = *contentsOfFile(clip({.audioCodec = "", .options = {"-movflags", "frag_keyframe+empty_moov"}}));
    std::vector<std::uint8_t> bytes(file.begin(), file.end());
    // A run with no fields for its samples, of four billion samples of no size.
    std::ranges::copy(std::string_view("\0\0\0\0\xFF\xFF\xFF\xFF", 8), &bytes[file.text().find("trun") + 4]);
    // The four bytes after a box's type are its version and flags. With no flags, the fragment
    // header gives no default duration or size that the run could fall back on.
    std::fill_n(&bytes[file.text().find("tfhd") + 4], 4, 0);

    std::shared_ptr<ZKError> error;
    EXPECT_FALSE(openMovie(ByteSource::withData(std::move(bytes)), {}, &error));
    EXPECT_EQ(error->code(), errDamagedMovie);
}

TEST(Reading, OnlyMoviesOpenAndANameIsOnlyAName)
{
    TemporaryDirectory folder;
    std::string noise(100'000, 0);
    // A fixed seed gives the same noise in every run, so a failure can be repeated.
    std::ranges::generate(noise, [seed = 1u]() mutable { return char((seed = seed * 1664525 + 1013904223) >> 24); });
    // A real movie lies where the script below points, so a reader that followed the script would
    // succeed and fail the test.
    std::filesystem::copy_file(clip(), folder.file("secret.mp4"));
    for (const std::string& contents : {std::string(), noise, std::string("ffconcat version 1.0\nfile secret.mp4\n")}) {
        ASSERT_TRUE(writeFile(folder.file("a.mp3"), Data::copying(contents).bytes()));
        std::shared_ptr<ZKError> error;
        // All references are allowed here, so a refusal can't be put down to a missing permission.
        EXPECT_FALSE(openMovie(ZKURL::fileURLWithPath(folder.file("a.mp3")), anyReference, &error));
        EXPECT_EQ(error->code(), errNotAMovie);
    }
    EXPECT_FALSE(openMovie(*ZKURL::URLWithString("concat:" + clip())));
    EXPECT_FALSE(openMovie(ZKURL::fileURLWithPath(folder.path().string())));

    // To FFmpeg this name could mean standard input, and its ending says text. The content alone
    // must decide, and the two tracks show that the file itself was read.
    std::filesystem::copy_file(clip({.container = "mkv"}), folder.file("pipe:0.txt"));
    EXPECT_EQ(opened(folder.file("pipe:0.txt")).tracks.size(), 2u);
}

} // namespace
} // namespace lumavex::test

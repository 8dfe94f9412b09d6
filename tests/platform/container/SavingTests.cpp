/*
 * Edits movies, saves them and checks that the written file shows the right pictures and sound at
 * the right times. Most results are judged both by reopening the file and by decoding it with
 * FFmpeg, as a fault shared by the platform's own reader and writer would escape the first. Bar
 * codes in the pictures and marks in the sound tell which part of a source is being shown. Further
 * tests cover what saving keeps besides samples, the layout of the file, references to other
 * files, cancelling, progress and offsets beyond 32 bits. Each test writes into its own temporary
 * folder.
 */
#include <lumavex/platform/base/Files.h>
#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/container/Box.h>
#include <lumavex/platform/container/IndexedMedia.h>
#include <lumavex/platform/container/TimedText.h>
#include <tests/platform/container/Movies.h>
#include <tests/support/Process.h>

#include <fstream>
#include <random>

namespace lumavex::test {
namespace {

using testing::DoubleNear;
using testing::ElementsAre;

class Saving : public testing::Test {
protected:
    TemporaryDirectory _folder;
    std::string _path = _folder.file("saved.mov");
};

std::string longClip(const std::string& audioCodec = "aac")
{
    // At 30 a second this lasts 10 s, with a key frame every 2 s, so that most cuts begin between
    // key frames.
    return clip({.container = "mov", .frameCount = 300, .keyFrameInterval = 60, .audioCodec = audioCodec});
}

Composition cutFrom(const Composition& source, std::initializer_list<TLTimeRange> ranges)
{
    Composition movie;
    // Each range goes in at the present end of the movie, so the ranges play in the order given,
    // which needn't be that of the source.
    for (TLTimeRange range : ranges)
        movie.insert(source, range, movie.duration());
    return movie;
}

void expectEvenlySpacedFrames(const std::string& path)
{
    auto times = probe(path, "frame=pts_time", {"-select_streams", "v"});
    // Lines that don't begin with a digit hold no time and would make the conversion below throw.
    std::erase_if(times, [](const std::string& line) { return !std::isdigit(line[0]); });
    for (std::size_t i = 0; i < times.size(); ++i)
        ASSERT_NEAR(std::stod(times[i]), double(i) / 30, 0.001) << "frame " << i;
}

TEST_F(Saving, CutsBetweenKeyFramesAreExactAndLossless)
{
    for (const char* audioCodec : {"aac", "pcm_s16le"}) {
        SCOPED_TRACE(audioCodec);
        Composition source = opened(longClip(audioCodec));
        // The ranges hold 75, 99 and 39 pictures, 213 in all, which last the 7.1 s expected of the
        // sound below. The second and third begin between key frames, at 201 and 111.
        saved(cutFrom(source, {frames(0, 74), frames(201, 299), frames(111, 149)}), _path);

        auto expected = joined({numbers(0, 74), numbers(201, 299), numbers(111, 149)});
        EXPECT_EQ(decodedBarCodes(_path), expected);
        EXPECT_EQ(presentedBarCodes(opened(_path)), expected);
        EXPECT_EQ(decodingComplaints(_path), "");
        expectEvenlySpacedFrames(_path);
        auto at = [](int frame) { return DoubleNear(frame / 30.0, 0.03); };
        auto sound = decodedSound(_path);
        EXPECT_NEAR(double(sound.size()) / 48000, 7.1, 0.03);
        // The last tenth of a second is left out because the source's mark at frame 150 lies right
        // behind the last cut, and traces of it at the edge would count as a mark.
        sound.resize(7 * 48000);
        // The source has a mark every 30 frames. The second range puts frame 201 at 75, so the
        // marks at 210, 240 and 270 move to 84, 114 and 144. The third puts 111 at 174, so the
        // mark at 120 moves to 183.
        EXPECT_THAT(marksIn(sound), ElementsAre(at(0), at(30), at(60), at(84), at(114), at(144), at(183)));

        auto originals = sampleBytes(*source.tracks[0].media);
        auto copies = sampleBytes(*opened(_path).tracks[0].media);
        // Every sample that was written equals one of the source's, so nothing was encoded anew.
        EXPECT_THAT(copies, testing::Each(testing::AnyOfArray(originals)));
        // A cut must carry the pictures back to its key frame: 0 to 74 is 75, 201 to 299 needs 180
        // onwards, which is 120, and 111 to 149 needs 60 onwards, which is 90. Four more are
        // allowed for reordering at the ends.
        EXPECT_LE(copies.size(), 75u + 120 + 90 + 4);
    }
}

TEST_F(Saving, RandomCutsOfSeveralFilesAreExactInFFmpeg)
{
    // The sources differ in their first bar code, so a picture taken from the wrong file shows up,
    // and in their use of B-frames, so the track has to change its decoder set-up between cuts.
    Composition sources[] = {opened(longClip()), opened(clip({.frameCount = 90, .firstFrame = 400, .bFrames = 0})),
        opened(clip({.container = "mkv", .frameCount = 90, .firstFrame = 600, .bFrames = 3, .audioCodec = ""}))};
    constexpr int firstFrames[] = {0, 400, 600};
    std::mt19937 random(3);
    Composition movie;
    std::vector<int> expected;
    for (int cut = 0; cut < 25; ++cut) {
        auto which = random() % 3;
        int first = int(random() % 75);
        // The last picture is at most 74 + 14 = 88, within the 90 of the shorter sources.
        int last = first + int(random() % 15);
        movie.insert(sources[which], frames(first, last), movie.duration());
        expected = joined({expected, numbers(firstFrames[which] + first, firstFrames[which] + last)});
    }
    saved(movie, _path);
    EXPECT_EQ(presentedBarCodes(opened(_path)), expected);
    EXPECT_EQ(decodedBarCodes(_path), expected);
    expectEvenlySpacedFrames(_path);
}

TEST_F(Saving, GapsRatesAndClipsOfOtherCodecsAndSizesSurvive)
{
    // The movie is now pictures 10 to 19, and the next step adds 107 to 109 from a clip with
    // another codec, size and sample rate.
    Composition movie = opened(clip()).slice(frames(10, 19));
    movie.insert(opened(clip({.container = "avi",
                     .firstFrame = 100,
                     .width = 320,
                     .videoCodec = "mjpeg",
                     .audioCodec = "pcm_s16le",
                     .sampleRate = 44100})),
        frames(7, 9), movie.duration());
    // Pictures 12 and 13 are stretched from two thirtieths to six, so each is shown three times.
    movie.scale(frames(2, 3), TLTimeMake(6, 30));
    movie.insertEmpty(frames(0, 1));
    // This counts in the movie as it now is, with two empty places in front, so the gap falls
    // between pictures 15 and 16.
    movie.insertEmpty(frames(12, 12));
    std::vector expected {-1, -1, 10, 11, 12, 12, 12, 13, 13, 13, 14, 15, -1, 16, 17, 18, 19, 107, 108, 109};
    ASSERT_EQ(presentedBarCodes(movie), expected);

    Composition reopened = opened(saved(movie, _path));
    EXPECT_EQ(presentedBarCodes(reopened), expected);
    ASSERT_EQ(reopened.tracks.size(), 2u);
    EXPECT_EQ(reopened.tracks[1].duration(), movie.tracks[1].duration());
    // The AAC and the PCM sound share one track, whose media therefore has two descriptions, each
    // with a source of its own.
    EXPECT_EQ(reopened.tracks[1].media->storage().size(), 2u);
}

/// Ranges that end, or begin, a few milliseconds into a picture of 25 a second, which is then on show for
/// those milliseconds and so belongs to the cut, however coarsely its track and the movie count time.
TEST_F(Saving, APictureOnShowForAnyPartOfARangeIsKeptWhateverTheScales)
{
    // At 25 a second, picture 25 is on show from 1.000 to 1.040 s, so this is 4 ms after it
    // appears.
    const TLTime intoPicture25 = TLTimeMake(1004, 1000);
    // Picture 74 is on show from 2.960 to 3.000 s, so this is 4 ms before it goes.
    const TLTime intoPicture74 = TLTimeMake(2996, 1000);
    struct Scales {
        int track;
        std::int32_t movie;
    };
    // In most of these one scale is much coarser than the other, and a movie scale of 1 counts
    // whole seconds, so bounds that were simply rounded to it would lose pictures.
    for (Scales scales : {Scales {25, 1000}, {50, 600}, {100, 1}, {25, 90000}, {90000, 25}}) {
        SCOPED_TRACE(testing::Message() << "track " << scales.track << ", movie " << scales.movie);
        Composition source = opened(clip({.frameCount = 100,
            .framesPerSecond = 25,
            .bFrames = 0,
            .audioCodec = "",
            .options = {"-video_track_timescale", std::to_string(scales.track)}}));
        struct Edited {
            const char* edit;
            Composition movie;
            std::vector<int> shown;
        };
        // The slice ends at 2.004 s, which is 4 ms into picture 50, so it holds 25 to 50.
        Composition sliced = source.slice(TLTimeRange::between(intoPicture25, intoPicture25 + TLTimeMake(1, 1)));
        Composition removed = source;
        removed.remove(TLTimeRange::between(intoPicture25, intoPicture74));
        Composition inserted;
        inserted.insert(source, TLTimeRange::between(intoPicture74, TLTimeMake(4, 1)), kTLTimeZero);
        // Going in at zero, the beginning pushes the part inserted before it back, so the result
        // plays as if the middle had been removed.
        inserted.insert(source, {kTLTimeZero, intoPicture25}, kTLTimeZero);
        Composition scaled = sliced;
        // One second becomes two. The decoder still gives each picture once, so the expected codes
        // are those of the slice.
        scaled.scale({kTLTimeZero, scaled.duration()}, TLTimeMake(2, 1));
        for (auto [edit, movie, shown] :
            {Edited {"slice", sliced, numbers(25, 50)}, {"remove", removed, joined({numbers(0, 25), numbers(74, 99)})},
                {"insert", inserted, joined({numbers(0, 25), numbers(74, 99)})}, {"scale", scaled, numbers(25, 50)}}) {
            SCOPED_TRACE(edit);
            // The loop works on copies, so the scale set here doesn't carry over to the other
            // movies.
            movie.timescale = scales.movie;
            EXPECT_EQ(decodedBarCodes(saved(movie, _path)), shown);
        }
    }
}

/// Ranges whose one bound falls between ticks of a coarsely counted track while the other is on a tick, very
/// short ones, and ones that begin inside a picture and reach the track's last. Players that round an edit's
/// bounds to the track's ticks, or skip a picture presented before its edit, must still show every picture
/// on show for any part of the range, and those of what is left where the range is taken out.
TEST_F(Saving, APictureOnShowAtEitherBoundOfARangeIsKeptByOtherPlayersToo)
{
    const TLTime end = TLTimeMake(4, 1);
    struct Range {
        int framesPerSecond;
        int track;
        std::int32_t movie;
        TLTime start;
        TLTime end;
        std::vector<int> inside;
        std::vector<int> outside;
    };
    // A bound inside a picture puts that picture on both sides. At 25 a second, 2.004 s is 50.1
    // pictures in, so 50 ends the inside and begins the rest. The range from 2.5 to 2.501 s lies
    // wholly within picture 62, which is therefore all of the inside and appears twice outside,
    // before the cut and after it.
    const Range ranges[] = {
        {25, 25, 600, TLTimeMake(1, 1), TLTimeMake(2004, 1000), numbers(25, 50),
            joined({numbers(0, 24), numbers(50, 99)})},
        {25, 50, 1000, TLTimeMake(1, 1), TLTimeMake(2004, 1000), numbers(25, 50),
            joined({numbers(0, 24), numbers(50, 99)})},
        {25, 100, 1, TLTimeMake(1, 1), TLTimeMake(2004, 1000), numbers(25, 50),
            joined({numbers(0, 24), numbers(50, 99)})},
        {30, 30, 600, TLTimeMake(1, 1), TLTimeMake(2004, 1000), numbers(30, 60),
            joined({numbers(0, 29), numbers(60, 119)})},
        {25, 50, 1000, TLTimeMake(25, 10), TLTimeMake(2501, 1000), {62}, joined({numbers(0, 62), numbers(62, 99)})},
        {30, 30, 90000, TLTimeMake(2, 1), TLTimeMake(201, 100), {60}, joined({numbers(0, 59), numbers(60, 119)})},
        {25, 25, 1000, TLTimeMake(301, 100), end, numbers(75, 99), numbers(0, 75)},
        {25, 90000, 600, TLTimeMake(301, 100), end, numbers(75, 99), numbers(0, 75)},
    };
    for (const Range& range : ranges) {
        SCOPED_TRACE(formatString("%d a second, track %d, movie %d, %.3f s to %.3f s", range.framesPerSecond,
            range.track, range.movie, range.start.seconds(), range.end.seconds()));
        // Each clip lasts 4 s, at most 120 pictures, so a key frame every 250 means that the first
        // is the only one. Any cut that starts later has to bring along earlier pictures and keep
        // them from being shown.
        Composition source = opened(clip({.frameCount = 4 * range.framesPerSecond,
            .framesPerSecond = range.framesPerSecond,
            .keyFrameInterval = 250,
            .bFrames = 0,
            .audioCodec = "",
            .options = {"-video_track_timescale", std::to_string(range.track)}}));
        auto cut = TLTimeRange::between(range.start, range.end);
        Composition sliced = source.slice(cut);
        Composition inserted;
        inserted.insert(source, cut, kTLTimeZero);
        Composition kept = source;
        // The end is removed before the beginning, because removing the beginning first would
        // shift the range's end to an earlier time.
        kept.remove(TLTimeRange::between(range.end, end));
        kept.remove({kTLTimeZero, range.start});
        Composition scaled = sliced;
        // The length becomes 3 s whatever it was, so even a range of a millisecond is stretched,
        // and it must still give the same pictures.
        scaled.scale({kTLTimeZero, scaled.duration()}, TLTimeMake(3, 1));
        Composition removed = source;
        removed.remove(cut);
        for (auto [edit, movie, shown] :
            {std::tuple {"slice", sliced, range.inside}, {"insert", inserted, range.inside},
                {"keep", kept, range.inside}, {"scale", scaled, range.inside}, {"remove", removed, range.outside}}) {
            SCOPED_TRACE(edit);
            movie.timescale = range.movie;
            EXPECT_EQ(decodedBarCodes(saved(movie, _path)), shown);
        }
    }
}

Composition movieWithEverything()
{
    Composition movie = opened(clip({.container = "mov",
        .languages = {"eng", "deu"},
        .subtitles = {"One", "Two"},
        .chapters = {"First", "Second"},
        .options = {"-timecode", "01:00:00:00"}}));
    movie.preferredRate = 1.5;
    movie.preferredVolume = 0.25;
    movie.matrix = MovieMatrix::withTransform({0, 1, -1, 0, 96, 0});
    movie.posterTime = TLTimeMake(1, 2);
    movie.preview = frames(3, 8);
    movie.creationTime = ZKDate::withComponents(2050, 1, 2);
    Data artwork = *contentsOfFile(clip({.container = "png", .frameCount = 1, .videoCodec = "png", .audioCodec = ""}));
    // The two bytes are -2 as a big-endian signed number, which is how the value is checked once
    // the file is reopened.
    movie.metadata.keyed = {MetadataEntry::withText("org.example.title", "Été"),
        {"org.example.count", MetadataEntry::SignedInteger, Data({0xFF, 0xFE})}};
    movie.metadata.tags = {MetadataEntry::withText("©nam", "Title"),
        MetadataEntry::withText("----:org.example:mood", "calm"), {"covr", MetadataEntry::PNG, artwork}};
    movie.metadata.userData.push_back({fourCC("xyzw"), Data({1, 2, 3})});
    movie.metadata.setUserDataText(fourCC("\xA9"
                                          "cpy"),
        "© us");

    Track& video = movie.tracks[0];
    video.layer = -2;
    video.isInPoster = true;
    video.matrix = MovieMatrix::withTransform(DWAffineTransform::translation(3.5, 4));
    video.apertures = {{150, 90}, {160, 96}, {160, 96}};
    // The number is the ID given to the second sound track below, so the reference points to a
    // track that exists, and saving has to keep the two in step.
    video.references.push_back({fourCC("abcd"), 77});
    // A whole box of nine bytes: four for its length, four for its type and one of content. The
    // length is part of the string, so the zeros at its start need the explicit size.
    video.otherBoxes.push_back(Data::copying(std::string_view("\0\0\0\x09wxyz!", 9)));
    Track& sound = movie.tracks[2];
    sound.id = 77;
    sound.volume = 0.5;
    sound.balance = -0.25;
    sound.extendedLanguage = "de-CH";
    sound.metadata.setUserDataText(trackNameUserDataType, "Kommentar");
    // A track of a kind that the platform has no name for has to come through saving like the
    // others, and disabled as it was.
    movie.addTrack(trackWithTexts(fourCC("what"), {{frames(0, 29), "of an unknown kind"}})).isEnabled = false;
    return movie;
}

// The copy is taken by value because parts of it are overwritten below.
void expectSameTrack(Track copy, const Track& original)
{
    EXPECT_EQ(sampleBytes(*copy.media), sampleBytes(*original.media));
    // Offset and size are left out: a sample lies elsewhere in the new file, and its bytes have
    // been compared already.
    auto timing = [](const Sample& sample) {
        return std::tuple(sample.decodeTime, sample.presentationOffset, sample.duration, sample.isSync);
    };
    EXPECT_TRUE(std::ranges::equal(*copy.media->samples(), *original.media->samples(), {}, timing, timing));
    // A format that was made in code rather than read from a file may have no stored description
    // to compare with.
    if (!original.media->format()->sampleDescription.empty()) {
        EXPECT_EQ(*copy.media->format(), *original.media->format());
    }
    auto shape = [](const Edit& edit) { return std::tuple(edit.isEmpty(), edit.mediaRange, edit.duration); };
    EXPECT_TRUE(std::ranges::equal(copy.edits.edits(), original.edits.edits(), {}, shape, shape));
    // Media and edits have been compared piece by piece, and the new media is another object with
    // another source. With the original's put in their place, the comparison at the end covers all
    // the other fields of the track, including any added later.
    std::tie(copy.media, copy.edits) = std::tie(original.media, original.edits);
    if (original.mediaHeader.empty())
        copy.mediaHeader = {};
    EXPECT_TRUE(copy == original);
}

TEST_F(Saving, EverythingThatACompositionHoldsIsKept)
{
    Composition movie = movieWithEverything();
    for (const char* name : {"all.mov", "all.mp4"}) {
        std::string path = saved(movie, _folder.file(name));
        Composition copy = opened(path);
        ASSERT_EQ(copy.tracks.size(), movie.tracks.size());
        for (std::size_t i = 0; i < movie.tracks.size(); ++i) {
            SCOPED_TRACE(printableFourCC(movie.tracks[i].type()));
            expectSameTrack(copy.tracks[i], movie.tracks[i]);
        }
        // The tracks have been checked one by one, so the original's stand in for them and the
        // rest of the composition is compared as a whole.
        copy.tracks = movie.tracks;
        EXPECT_TRUE(copy == movie);
        EXPECT_EQ(copy.metadata.keyed.at(1).value(), Value(-2));

        EXPECT_EQ(decodingComplaints(path), "");
        EXPECT_THAT(probe(path, "chapter_tags=title"), ElementsAre("First", "Second"));
        EXPECT_THAT(probe(path, "format_tags=title,org.example.title"), ElementsAre("Title,Été"));
        // Making the file in memory and writing it to disk must give the same bytes.
        EXPECT_EQ(movieFileData(movie, {.type = movieFileTypeForPath(path)}), contentsOfFile(path));
    }
}

TEST_F(Saving, TheIndexComesFirstAndTracksAreInterleaved)
{
    std::string path = saved(opened(longClip()), _folder.file("a.mp4"));
    Data file = *contentsOfFile(path);
    std::vector<std::string> types;
    for (const Box& box : Box::sequence(file.bytes()))
        types.push_back(printableFourCC(box.type()));
    // With the index ahead of the samples, a player can start before it has the whole file.
    EXPECT_THAT(types, ElementsAre("ftyp", "moov", "free", "mdat"));

    // Keyed by offset, the map lists the samples of all tracks in the order in which they lie in
    // the file, each with its time in seconds.
    std::map<std::uint64_t, double> secondsByOffset;
    for (const Track& track : opened(path).tracks) {
        for (const Sample& sample : *track.media->samples())
            secondsByOffset[sample.offset] = track.media->time(sample.decodeTime).seconds();
    }
    double reached = 0;
    // No sample may lie a second or more behind the latest time already passed. Once a sample of
    // 3.0 s has gone by, one of 2.5 s may still follow, but not one of 2.0 s.
    for (auto [offset, seconds] : secondsByOffset)
        ASSERT_LT((reached = std::max(reached, seconds)) - seconds, 1);
}

TEST_F(Saving, AMovieWithNothingLeftStillOpens)
{
    Composition movie = opened(clip());
    // Removing the whole time empties the tracks but doesn't remove them, so two are still there
    // after saving. A composition without tracks is the other case, at the end.
    movie.remove({kTLTimeZero, movie.duration()});
    EXPECT_EQ(opened(saved(movie, _path)).tracks.size(), 2u);
    EXPECT_EQ(opened(_path).duration(), kTLTimeZero);
    EXPECT_TRUE(opened(saved({}, _path)).tracks.empty());
}

TEST_F(Saving, AReferenceMovieIsSmallAndFollowedOnlyByPermission)
{
    for (std::string container : {"mp4", "mkv"}) {
        SCOPED_TRACE(container);
        // The space in the name makes sure that the reference survives being written as a URL and
        // read back.
        std::string source = _folder.file("my source." + container);
        std::filesystem::copy_file(
            clip({.container = container, .audioCodec = container == "mp4" ? "aac" : "pcm_s16le"}), source);
        saved(cutFrom(opened(source), {frames(40, 49), frames(3, 9)}), _path, {.isSelfContained = false});
        // The limit is far below the size of the samples, so the file can't hold copies of them.
        EXPECT_LT(std::filesystem::file_size(_path), 3000u);
        auto expected = joined({numbers(40, 49), numbers(3, 9)});
        EXPECT_EQ(presentedBarCodes(opened(_path, anyReference)), expected);

        // Without permission the movie still opens, but it lists the source as unresolved. Its
        // samples can't be had, so a self-contained file can't be made from it.
        auto refused = openMovie(ZKURL::fileURLWithPath(_path));
        ASSERT_EQ(refused->unresolved.size(), 1u);
        EXPECT_EQ(refused->unresolved[0]->url(), ZKURL::fileURLWithPath(source));
        std::shared_ptr<ZKError> error;
        EXPECT_FALSE(movieFileData(refused->composition, {}, &error));
        EXPECT_EQ(error ? error->code() : 0, errUnresolvedReference);

        TemporaryDirectory elsewhere;
        // Both files move to another folder and the movie gets a new name. The old absolute path
        // leads nowhere now, so the source has to be found by its place beside the movie.
        std::filesystem::rename(source, elsewhere.file("my source." + container));
        std::filesystem::rename(_path, elsewhere.file("moved.mov"));
        // Saving with the default options copies the samples in, which shows that the reference
        // was really followed.
        EXPECT_EQ(decodedBarCodes(saved(opened(elsewhere.file("moved.mov"), anyReference), _path)), expected);
    }
}

TEST_F(Saving, ACopiedDescriptionClaimsNoMoreThanItHolds)
{
    // A sound description whose decoder set-up says it runs on for 16 KB. Readers that take that at its word
    // read on into whatever follows, which a reference movie doesn't have.
    std::string source = _folder.file("damaged.mov");
    std::filesystem::copy_file(clip({.container = "mov", .audioCodec = "aac"}), source);
    const std::optional<Data> contents = contentsOfFile(source);
    ASSERT_TRUE(contents);
    std::vector<std::uint8_t> bytes(contents->bytes().begin(), contents->bytes().end());
    // The tag of the decoder set-up, followed by the first three bytes of its length, each of
    // which says that another follows.
    const std::vector<std::uint8_t> setUpHeader {0x05, 0x80, 0x80, 0x80};
    auto setUp = std::ranges::search(bytes, setUpHeader).begin();
    ASSERT_NE(setUp, bytes.end());
    // Every length byte carries seven bits, the last one the lowest. Setting all of those in the
    // byte before it adds 127 * 128 = 16256 to the length.
    setUp[3] = 0xFF;
    ASSERT_TRUE(writeFile(source, bytes));

    saved(opened(source), _path, {.isSelfContained = false});
    EXPECT_EQ(run({"ffprobe", "-v", "error", _path}).status, 0);
    // The set-up is back to the five bytes that it really has.
    EXPECT_THAT(probe(_path, "stream=codec_name,extradata_size", {"-select_streams", "a"}), ElementsAre("aac,5"));
    EXPECT_EQ(presentedBarCodes(opened(_path, anyReference)), numbers(0, 59));
}

TEST_F(Saving, SavingOverTheSourceLosesNothingEvenAsAReference)
{
    std::filesystem::copy_file(clip(), _path);
    Composition original = opened(_path);
    // A reference would point at the very file that is being replaced, so the samples have to be
    // copied in although a reference was asked for.
    saved(original.slice(frames(20, 39)), _path, {.isSelfContained = false});
    EXPECT_EQ(decodedBarCodes(_path), numbers(20, 39));
    // The composition was opened from the file that the first save replaced, and it must still be
    // able to read all 60 pictures of it.
    saved(original, _path, {.isSelfContained = false});
    EXPECT_EQ(decodedBarCodes(_path), numbers(0, 59));
}

TEST_F(Saving, CancellingLeavesTheDestinationAsItWas)
{
    Composition movie = opened(longClip("pcm_s16le"));
    ASSERT_TRUE(writeFile(_path, Data::copying("old").bytes()));
    // While it writes, and at the last word, which comes once the file is on the disk but not yet in place.
    for (double cancelledFrom : {0.3, 1.0}) {
        SCOPED_TRACE(cancelledFrom);
        std::shared_ptr<ZKError> error;
        EXPECT_FALSE(
            saveMovie(movie, _path, {.progress = [&](double fraction) { return fraction < cancelledFrom; }}, &error));
        EXPECT_EQ(error->code(), errCancelled);
        EXPECT_EQ(contentsOfFile(_path)->text(), "old");
        // The old file is the folder's single entry, so no half-written one is left beside it.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(_folder.path()), {}), 1);
    }

    std::vector<double> fractions;
    std::string placedAtTheEnd;
    saved(movie, _path, {.progress = [&](double fraction) {
        // At the last report the destination must still hold its old contents, since cancelling
        // then has to leave it alone.
        if (fraction == 1)
            placedAtTheEnd = contentsOfFile(_path)->text();
        // The comparison holds for every fraction up to 1, so this records the value and lets the
        // saving go on.
        return fractions.emplace_back(fraction) <= 1;
    }});
    EXPECT_TRUE(std::ranges::is_sorted(fractions));
    EXPECT_EQ(std::ranges::count(fractions, 1.0), 1);
    EXPECT_EQ(fractions.back(), 1);
    EXPECT_EQ(placedAtTheEnd, "old");
}

TEST_F(Saving, ProgressIsToldOncePerPercentOfALargeFile)
{
    // Large samples of zeros in a sparse file: a file of a few hundred blocks, quick to copy.
    constexpr std::uint32_t sampleSize = 512 << 10;
    Composition movie = opened(clip({.audioCodec = ""}));
    const Media& media = *movie.tracks[0].media;
    std::vector<Sample> samples(media.samples()->begin(), media.samples()->end());
    std::string zeros = _folder.file("zeros");
    // Creates the file empty; the resize then extends it without writing any data.
    std::ofstream {zeros};
    std::filesystem::resize_file(zeros, samples.size() * sampleSize);
    // The samples keep their times and sync flags but now lie end to end in the file of zeros, 512
    // KB apart.
    for (std::size_t each = 0; each < samples.size(); ++each)
        std::tie(samples[each].offset, samples[each].size) = std::tuple(each * sampleSize, sampleSize);
    Edit edit = movie.tracks[0].edits.edits().at(0);
    edit.media = std::make_shared<IndexedMedia>(media.type(), media.timescale(),
        std::vector<Media::Storage> {{media.format(), ByteSource::withFile(zeros)}}, samples);
    movie.tracks[0].edits = EditList({edit});

    std::vector<double> fractions;
    saved(movie, _path, {.progress = [&](double fraction) { return fractions.emplace_back(fraction) <= 1; }});
    // The 60 samples make 30 MB, so a hundredth of the file is more than 256 KB.
    EXPECT_GT(std::filesystem::file_size(_path), 100u * (256 << 10));
    // One report for each percent from 0 to 100 makes 101 at the most.
    EXPECT_LE(fractions.size(), 101u);
    EXPECT_GE(fractions.size(), 50u);
    EXPECT_TRUE(std::ranges::is_sorted(fractions));
    EXPECT_EQ(fractions.back(), 1);
}

TEST_F(Saving, SamplesMayLieBeyondFourGigabytes)
{
    // The source is a sparse file, so only a reference to it is cheap. It is all movie data, as a
    // reference needs.
    constexpr std::uint64_t distance = 5ull << 30;
    // A box whose length is given as zero runs to the end of the file, so these eight bytes make
    // everything after them movie data.
    constexpr std::string_view toTheEnd("\0\0\0\0mdat", 8);
    Composition movie = opened(clip({.audioCodec = ""}));
    std::string far = _folder.file("far");
    auto file = ReplacingFile::create(far);
    // The second write starts 5 GB in, and the stretch between the two is a hole that takes up no
    // disk space. A whole clip goes there, its own boxes included.
    ASSERT_TRUE(writeFully(file->descriptor(), Data::copying(toTheEnd).bytes(), 0)
        && writeFully(file->descriptor(), contentsOfFile(clip({.audioCodec = ""}))->bytes(), distance)
        && file->commit());
    const Media& media = *movie.tracks[0].media;
    std::vector<Sample> samples(media.samples()->begin(), media.samples()->end());
    // The offsets counted from the start of the clip, which now begins at this distance in the
    // file.
    for (Sample& sample : samples)
        sample.offset += distance;
    Edit edit = movie.tracks[0].edits.edits().at(0);
    edit.media = std::make_shared<IndexedMedia>(media.type(), media.timescale(),
        std::vector<Media::Storage> {{media.format(), ByteSource::withFile(far)}}, samples);
    movie.tracks[0].edits = EditList({edit});

    // All 60 pictures appear only if the large offsets survive being written to the index and read
    // from it again.
    EXPECT_EQ(presentedBarCodes(opened(saved(movie, _path, {.isSelfContained = false}), anyReference)), numbers(0, 59));
}

} // namespace
} // namespace lumavex::test

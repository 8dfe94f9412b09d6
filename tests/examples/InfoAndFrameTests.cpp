/*
 * Runs the built lumavex-info and lumavex-frame programs as child processes and compares what they
 * print and the pictures they write with ffprobe, ffmpeg and the bar codes drawn into the test
 * clips. Many cases run twice, once plainly and once with --editable, because the two engines must
 * agree. Input comes from generated clips, from movies edited and saved through the library, and
 * from files whose bytes are patched in place. Outputs go into a temporary directory that belongs
 * to the test, so a movie has to be written there before a program is pointed at it.
 */
#include <lumavex/platform/base/Files.h>
#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/base/Text.h>
#include <lumavex/platform/container/OpenMovie.h>
#include <lumavex/platform/container/SaveMovie.h>
#include <lumavex/platform/container/TimedText.h>
#include <lumavex/platform/graphics/ImageFile.h>
#include <tests/support/Clips.h>
#include <tests/support/Frames.h>
#include <tests/support/Process.h>
#include <tests/support/SequenceHeaders.h>
#include <tests/support/TemporaryDirectory.h>
#include <tests/support/WebServer.h>

#include <gmock/gmock.h>

namespace lumavex::test {
namespace {

using testing::HasSubstr;

// The source goes to the program as it is, so a path and a web address both work. Without
// --editable the program picks the engine itself, which is why callers look at the first line of
// the output to learn which one it took.
ProcessResult info(const std::string& source) { return run({builtFile("bin/lumavex-info"), source}); }

/// The rest of each line that begins so.
std::vector<std::string> linesAfter(std::string_view output, std::string_view beginning)
{
    // Matches keep the order of the output, and their text is copied, so the result outlives the
    // string that was searched. For "track ", the line "track 1: vide H.264" yields "1: vide
    // H.264". No match gives an empty vector, on which a caller's at(0) throws and so fails the
    // test.
    std::vector<std::string> found;
    for (std::string_view line : split(output, '\n')) {
        if (line.starts_with(beginning))
            found.emplace_back(line.substr(beginning.size()));
    }
    return found;
}

// Compares duration, size and the number of picture and sound tracks with what ffprobe reports.
// The output has to hold a duration line, and a size line if ffprobe finds pictures, since both
// are fetched with at(0).
void expectAgreementWithProbe(const std::string& path, const std::string& output)
{
    SCOPED_TRACE(path + "\n" + output);
    // Containers count a codec's priming in different ways.
    EXPECT_NEAR(
        std::stod(linesAfter(output, "duration: ").at(0)), std::stod(probe(path, "format=duration").at(0)), 0.08);

    // A movie without pictures has no size to tell.
    auto sizes = probe(path, "stream=width,height", {"-select_streams", "V"});
    // The program writes 160x96 and ffprobe 160,96, so the x becomes a comma before the two are
    // compared. Only the beginning has to match. The capital V leaves out attached pictures such
    // as cover art, which ffprobe would otherwise count as video.
    auto size = linesAfter(output, "size: ");
    if (sizes.empty())
        EXPECT_THAT(size, testing::IsEmpty());
    else
        EXPECT_THAT(sizes[0], testing::StartsWith(size.at(0).replace(size.at(0).find('x'), 1, ",")));
    for (auto [selector, type] : {std::pair("V", ": vide "), {"a", ": soun "}}) {
        // The type has to stand at index 1, right after a track number of one digit, as in "1:
        // vide ". The same letters further along a line, say in a codec's name, aren't counted.
        auto count = std::ranges::count_if(
            linesAfter(output, "track "), [&](const auto& line) { return line.find(type) == 1; });
        EXPECT_EQ(count, std::ssize(probe(path, "stream=index", {"-select_streams", selector})));
    }
}

TEST(Info, AgreesWithAnotherReader)
{
    // Each recipe changes the container, the codecs or both, and an empty codec name leaves that
    // kind of track out. The last three are therefore sound alone and exercise the branch in which
    // no size may be printed.
    const ClipRecipe recipes[] = {
        {},
        {.videoCodec = "libx265"},
        {.container = "webm", .videoCodec = "libvpx-vp9", .audioCodec = "libopus"},
        {.container = "mkv", .frameCount = 10, .videoCodec = "libaom-av1", .audioCodec = ""},
        {.container = "m4a", .videoCodec = ""},
        {.container = "mp3", .videoCodec = "", .audioCodec = "libmp3lame"},
        {.container = "wav", .videoCodec = "", .audioCodec = "pcm_s16le"},
    };
    for (const ClipRecipe& recipe : recipes) {
        ProcessResult result = info(clip(recipe));
        // The assertion ends the test at the first clip that the modern engine doesn't take.
        // Otherwise the comparison would pass on the legacy engine's output and prove nothing
        // about the modern one.
        ASSERT_THAT(result.output, testing::StartsWith("engine: modern\n")) << clip(recipe) << result.errors;
        expectAgreementWithProbe(clip(recipe), result.output);
    }
}

TEST(Info, AgreesOnRealRecordings)
{
    // Counts the recordings that the modern engine took. Without the final check the test would
    // still pass if there were no recordings, or if each one fell back to the legacy engine.
    int takenCount = 0;
    for (const std::string& path : realRecordings()) {
        if (std::string output = info(path).output; output.starts_with("engine: modern")) {
            expectAgreementWithProbe(path, output);
            ++takenCount;
        }
        // The legacy engine is checked on each recording, also on those that the modern one
        // doesn't take.
        expectAgreementWithProbe(path, run({builtFile("bin/lumavex-info"), "--editable", path}).output);
    }
    EXPECT_GT(takenCount, 0);
}

TEST(Info, ListsChaptersAndMetadataAlsoOverTheWeb)
{
    WebServer server;
    // The same run covers the chapters' numbering and start times: the clip lasts two seconds, so
    // its two chapters start at 0.000 and 1.000.
    std::string path = clip({.chapters = {"One", "Two"}, .options = {"-metadata", "title=Holiday"}});
    EXPECT_THAT(info(server.url(path).absoluteString()).output,
        testing::AllOf(HasSubstr("chapter 1: 0.000 One\nchapter 2: 1.000 Two\n"), HasSubstr("title: Holiday\n")));

    ProcessResult missing = info("/no/such/file.mp4");
    // A source that can't be opened gives status 1 and an error that begins with the path as it
    // was given. The reason after the colon is left open.
    EXPECT_EQ(missing.status, 1);
    EXPECT_THAT(missing.errors, HasSubstr("/no/such/file.mp4: "));
}

TEST(Info, DescribesTracksAlikeOnBothEngines)
{
    const std::string path = clip({.framesPerSecond = 25, .options = {"-b:v", "400k"}});
    ProcessResult modern = info(path);
    ProcessResult legacy = run({builtFile("bin/lumavex-info"), "--editable", path});
    ASSERT_THAT(modern.output, testing::StartsWith("engine: modern\n"));
    ASSERT_THAT(legacy.output, testing::StartsWith("engine: legacy\n"));
    auto tracks = linesAfter(modern.output, "track ");
    // Whole lines are compared, including the measured bit rates, so the engines have to agree on
    // how they describe and round them.
    EXPECT_EQ(tracks, linesAfter(legacy.output, "track "));
    ASSERT_EQ(tracks.size(), 2u);
    // MatchesRegex has to match the entire line, so nothing may follow the bit rate. The digits
    // are left open because the encoder only aims at 400 kbit/s.
    EXPECT_THAT(tracks[0], testing::MatchesRegex("1: vide H\\.264, 160 × 96, Millions, 25 fps, [0-9]+ kbit/s"));
    EXPECT_THAT(tracks[1], testing::StartsWith("2: soun AAC, 48000 Hz, Stereo, "));

    // Turned for showing, as a phone records upright. Both engines give the size as shown; only a movie open for
    // editing lets out its tracks' matrices, and so the turn itself.
    TemporaryDirectory directory;
    const std::string turned = directory.file("turned.mp4");
    // The streams are copied, not encoded again, so the coded pictures stay 160 by 96 and only the
    // track's matrix turns them. That is why the size line reads 96x160 while the track line keeps
    // 160 × 96.
    ASSERT_EQ(
        run({"ffmpeg", "-v", "error", "-i", path, "-c", "copy", "-metadata:s:v:0", "rotate=90", turned}).status, 0);
    const std::string turnedOutputs[]
        = {info(turned).output, run({builtFile("bin/lumavex-info"), "--editable", turned}).output};
    for (const std::string& output : turnedOutputs)
        EXPECT_THAT(output, HasSubstr("\nsize: 96x160\ntrack 1: vide H.264, 160 × 96, Millions, 25 fps, "));
    EXPECT_THAT(turnedOutputs[1], HasSubstr("track 1: vide H.264, 160 × 96, Millions, 25 fps, rotated 90°, "));

    // A movie that only the legacy engine plays says which of its tracks keep it there.
    std::string old = clip({.container = "mov", .videoCodec = "cinepak"});
    EXPECT_THAT(
        info(old).output, testing::StartsWith("engine: legacy (the modern engine can't play track 1, Cinepak)\n"));
}

/// A copy of `path` with `count` zeros from `offset` after the type of the first `box` past `after`.
std::string withZeros(const std::string& path, const std::string& copy, std::string_view after, std::string_view box,
    std::size_t offset, std::size_t count)
{
    // The bytes are copied so that they can be changed. The text is a view of the same vector,
    // which keeps its size from here on, so the view stays valid and box positions found in it are
    // indexes into the bytes.
    std::vector<std::uint8_t> bytes;
    std::ranges::copy(contentsOfFile(path)->bytes(), std::back_inserter(bytes));
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // The offset counts from the first letter of the box's type, not from the size field before
    // it. Starting the search at an enclosing box skips an earlier chance match of the same four
    // letters.
    std::size_t at = text.find(box, text.find(after)) + offset;
    std::fill_n(bytes.begin() + std::ptrdiff_t(at), count, 0);
    if (!writeFile(copy, bytes))
        throw std::runtime_error("can't write " + copy);
    return copy;
}

TEST(Info, TakesASizeThatTheFileLeavesOutFromWhatItSays)
{
    TemporaryDirectory directory;
    const std::string path = clip({.framesPerSecond = 25, .audioCodec = ""});
    const std::string wide = directory.file("wide.mp4");
    ASSERT_EQ(run({"ffmpeg", "-v", "error", "-i", path, "-c", "copy", "-aspect", "320:96", wide}).status, 0);
    // The width and height of the picture's description, and those that end the track's header.
    const std::pair<std::string, std::string> expected[] = {
        {withZeros(path, directory.file("no entry size.mp4"), "stsd", "avc1", 28, 4), "160 × 96"},
        {withZeros(path, directory.file("no header size.mp4"), "trak", "tkhd", 80, 8), "160 × 96"},
        // Pixels twice as wide as they are high: the header's size, which is the one shown.
        {wide, "320 × 96"},
    };
    // With either size zeroed, both engines have to fall back on the one that is left and still
    // print 160 × 96.
    for (const auto& [source, size] : expected) {
        for (const ProcessResult& result : {info(source), run({builtFile("bin/lumavex-info"), "--editable", source})})
            EXPECT_THAT(result.output, HasSubstr("track 1: vide H.264, " + size + ", ")) << result.output;
    }
}

TEST(Info, TakesChaptersFromTheFirstTextTrackThatTheReferenceNames)
{
    TemporaryDirectory directory;
    // The sound is track 0, and the loop below adds "Listed second" as track 1 and "Listed first"
    // as track 2. The reference order then contradicts both the track order and the enabled flags,
    // so only a reader that follows the reference gets the expected title.
    Composition movie = openMovie(ZKURL::fileURLWithPath(clip({.videoCodec = ""})))->composition;
    const TLTimeRange whole {kTLTimeZero, movie.duration()};
    // The one that is switched on is no better a choice.
    for (auto [title, isEnabled] : {std::pair("Listed second", true), {"Listed first", false}})
        movie.addTrack(trackWithTexts(kTLMediaType_Text, {{whole, title}})).isEnabled = isEnabled;
    // The sound names the later track first, and then the earlier one.
    movie.tracks[0].references
        = {{TrackReference::chapters, movie.tracks[2].id}, {TrackReference::chapters, movie.tracks[1].id}};
    const std::string path = directory.file("chapters.mov");
    ASSERT_TRUE(saveMovie(movie, path));
    for (const ProcessResult& result : {info(path), run({builtFile("bin/lumavex-info"), "--editable", path})}) {
        EXPECT_EQ(linesAfter(result.output, "chapter "), std::vector<std::string> {"1: 0.000 Listed first"})
            << result.output;
        // Tracks are printed from 1, so the track at index 2, the one named first, appears as
        // track 3.
        EXPECT_THAT(result.output, HasSubstr("track 3: text chapters\n")) << result.output;
    }
}

TEST(Info, GivesTheRateOfTheFramesThatTheEditsShow)
{
    // A save keeps the pictures from the sync sample before each cut, and hides them with its edits.
    TemporaryDirectory directory;
    const std::string source = clip({.frameCount = 250, .framesPerSecond = 25});
    Composition movie = openMovie(ZKURL::fileURLWithPath(source))->composition;
    // The range is a start and a length: 4.2 seconds go from 2.5 seconds on, which leaves 5.8 of
    // the 10. At 25 pictures a second the cuts fall at 62.5 and 167.5 pictures, inside a picture
    // at each end. Counting the hidden or shortened pictures as whole ones would put the rate off
    // 25.
    movie.remove({TLTimeMake(75, 30), TLTimeMake(126, 30)});
    ASSERT_TRUE(saveMovie(movie, directory.file("short.mov")));
    const std::string cut = directory.file("cut.mp4");
    // Joins three pieces of one clip whose cuts don't lie on its 1/30 second frame grid, so
    // several pictures are shown for only part of their time. The rate still has to come out as
    // 30.
    ASSERT_EQ(
        run({builtFile("bin/lumavex-cut"), cut, clip(), "0.55", "0.3", clip(), "1.01", "0.7", clip(), "0.23", "0.5"})
            .status,
        0);

    for (const auto& [path, rate] : {std::pair(directory.file("short.mov"), "25 fps"), {cut, "30 fps"}}) {
        for (const ProcessResult& result : {info(path), run({builtFile("bin/lumavex-info"), "--editable", path})})
            EXPECT_THAT(result.output, HasSubstr("track 1: vide H.264, 160 × 96, Millions, " + std::string(rate)))
                << path;
    }
}

TEST(Info, NamesWhatATrackHoldsWhenItHasNoCodecToName)
{
    TemporaryDirectory directory;
    const std::string timeCode = directory.file("time code.mov");
    ASSERT_EQ(
        run({"ffmpeg", "-v", "error", "-i", clip(), "-c", "copy", "-timecode", "01:00:00:00", timeCode}).status, 0);
    // The sound's media box ends before its table, and so the track has no description of its samples.
    const std::string undescribed = directory.file("undescribed.mp4");
    std::vector<std::uint8_t> bytes;
    std::ranges::copy(contentsOfFile(clip())->bytes(), std::back_inserter(bytes));
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // The sound's own header, smhd, tells its media box from the picture track's. Searching
    // backwards from it finds the mdia that encloses it, and 4 less is where that box's size field
    // begins.
    const std::size_t sound = text.find("smhd"), media = text.rfind("mdia", sound) - 4;
    // The new size runs from the media box's first byte to the first byte of the stsd box, so the
    // box ends just before its table of descriptions. Nothing is removed from the file, and other
    // offsets stay right.
    const auto size = std::uint32_t(text.find("stsd", sound) - 4 - media);
    for (int i = 0; i < 4; ++i)
        bytes.at(media + i) = std::uint8_t(size >> (24 - 8 * i));
    ASSERT_TRUE(writeFile(undescribed, bytes));

    const std::pair<std::string, std::string> expected[] = {
        {clip({.chapters = {"One", "Two"}}), "track 3: text chapters\n"},
        {timeCode, "track 3: tmcd time code\n"},
        {clip({.container = "mkv", .audioCodec = "libvorbis"}), "track 2: soun Vorbis, 48000 Hz, Stereo\n"},
        // A movie file holds Vorbis under its WAVE format number.
        {clip({.container = "mov", .audioCodec = "libvorbis"}), "track 2: soun Vorbis, 48000 Hz, Stereo, "},
        {undescribed, "track 2: soun (no description of its samples)\n"},
    };
    for (const auto& [path, line] : expected) {
        for (const ProcessResult& result : {info(path), run({builtFile("bin/lumavex-info"), "--editable", path})})
            EXPECT_THAT(result.output, HasSubstr(line)) << result.output;
    }
    // The first line has to name the track that kept the modern engine away, and say that it has
    // no description where a codec's name would otherwise stand.
    EXPECT_THAT(info(undescribed).output,
        testing::StartsWith("engine: legacy (the modern engine can't play track 2, which has no description)\n"));
}

TEST(Frame, WritesTheFrameInForceThroughEdits)
{
    TemporaryDirectory directory;
    Composition movie = openMovie(ZKURL::fileURLWithPath(clip()))->composition;
    // Takes out 13 frames from frame 10 on, that is 10 to 22. What follows moves up, so frame 23
    // now starts at 10/30 of a second.
    movie.remove({TLTimeMake(10, 30), TLTimeMake(13, 30)});
    ASSERT_TRUE(saveMovie(movie, directory.file("cut.mov")));

    // Before the cut the number is the time times 30, rounded down; after it, 13 more. So 0.333
    // gives 9.99 and frame 9, 0.334 gives 10.02 and frame 23, and 1.5 gives 45 + 13 = 58. The
    // times are out of order on purpose of the check: the program has to serve them as they come,
    // also backwards.
    const std::pair<std::string, int> expected[]
        = {{"1.5", 58}, {"0", 0}, {"0.333", 9}, {"0.334", 23}, {"1", 43}, {"0.1", 3}};
    std::vector<std::string> command {builtFile("bin/lumavex-frame"), directory.file("cut.mov")};
    for (const auto& [seconds, number] : expected)
        command.insert(command.end(), {seconds, directory.file(seconds + ".png")});
    ProcessResult result = run(command);
    ASSERT_EQ(result.status, 0) << result.errors;

    for (const auto& [seconds, number] : expected) {
        std::string path = directory.file(seconds + ".png");
        // ElementsAre with one number also demands that the file holds a single picture.
        EXPECT_THAT(decodedBarCodes(path), testing::ElementsAre(number)) << seconds;
        auto image = decodeImageFile(contentsOfFile(path)->bytes());
        ASSERT_EQ(image->size(), (DWSize {160, 96}));
        const DWImage& pixels = image->native();
        // The bar code proves which frame it is, and this that its colours survived. Rows are
        // stepped by the image's own bytesPerRow, which may be more than 160 × 4.
        EXPECT_LE(colorError(pictureOfPixels(pixels.data().data(), 160, 96, pixels.layout().bytesPerRow, "BGRA")), 8);
    }
    EXPECT_EQ(run({command[0], command[1], "99", directory.file("late.png")}).status, 1);
}

/// The first picture that `ffmpeg` makes of the input, as 8-bit RGB, after `filters`.
std::string pixelsOf(const std::string& input, const std::string& filters = "")
{
    // The filters are put straight before format=rgb24, so a text that isn't empty has to end with
    // a comma. The raw pixels come back through standard output, three bytes each with no padding,
    // so the size is width × height × 3.
    ProcessResult result = run({"ffmpeg", "-v", "error", "-i", input, "-vf", filters + "format=rgb24", "-frames:v", "1",
        "-f", "rawvideo", "-"});
    EXPECT_EQ(result.status, 0) << result.errors;
    return result.output;
}

TEST(Frame, IsThePictureExactlyAlsoLongAfterItsKeyFrame)
{
    // High definition, so converted with BT.709, and with pictures that no other refers to beside
    // B-pictures that others do refer to.
    struct Case {
        std::string name;
        ClipRecipe recipe;
        std::vector<std::pair<std::string, int>> pictures;
    };
    const ClipRecipe hd {.frameCount = 60, .width = 1280, .height = 720, .keyFrameInterval = 60, .bFrames = 3};
    ClipRecipe openGroups = hd;
    // A group's first B-pictures come before its key frame and refer to the group before it.
    openGroups.keyFrameInterval = 24;
    // Scene cuts and adaptive B-pictures are switched off, so key frames stay 24 pictures apart
    // and the pattern between them is regular. The cases below rely on this when they ask for
    // pictures 23, 24, 47 and 48.
    openGroups.options = {"-x264-params", "scenecut=0:b-adapt=0:open-gop=1"};
    const Case cases[] = {
        {"one key frame", hd, {{"0.5", 15}, {"1.7", 51}}},
        {"open groups", openGroups, {{"0.77", 23}, {"0.8", 24}, {"1.6", 48}, {"1.57", 47}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const std::string movie = clip(test.recipe);
        TemporaryDirectory directory;
        std::vector<std::string> command {builtFile("bin/lumavex-frame"), movie};
        for (const auto& [seconds, number] : test.pictures)
            command.insert(command.end(), {seconds, directory.file(seconds + ".png")});
        ProcessResult result = run(command);
        ASSERT_EQ(result.status, 0) << result.errors;

        for (const auto& [seconds, number] : test.pictures) {
            const std::string path = directory.file(seconds + ".png");
            ASSERT_THAT(decodedBarCodes(path), testing::ElementsAre(number)) << seconds;
            // ffmpeg decodes from the start and selects by picture number, so it doesn't depend on
            // seeking. The backslash keeps the comma inside eq() from ending the filter, and the
            // scaling flags and matrix fix the conversion to RGB that has to be matched bit for
            // bit.
            const std::string exact = pixelsOf(movie,
                formatString(
                    "select=eq(n\\,%d),scale=flags=bicubic+accurate_rnd+full_chroma_int:in_color_matrix=bt709,",
                    number));
            // Makes sure that a whole picture came out, since two empty strings would compare
            // equal. The comparison below is a plain true or false, so a failure doesn't print
            // 2,764,800 bytes for each side.
            ASSERT_EQ(exact.size(), 1280u * 720 * 3);
            EXPECT_TRUE(pixelsOf(path) == exact) << seconds;
        }
    }
}

/// The frame program's command line, for the legacy engine or the modern one.
std::vector<std::string> frameCommand(bool isEditable, const std::vector<std::string>& operands)
{
    // The option has to come before the operands, which are the movie and then pairs of a time and
    // a file.
    std::vector<std::string> command {builtFile("bin/lumavex-frame")};
    if (isEditable)
        command.push_back("--editable");
    command.insert(command.end(), operands.begin(), operands.end());
    return command;
}

constexpr std::string_view engineOf(bool isEditable) { return isEditable ? "legacy engine" : "modern engine"; }

TEST(Frame, GivesEachPictureOfAStreamThatDoesNotSayHowFarItReorders)
{
    TemporaryDirectory directory;
    const std::string movie = directory.file("unstated.mov");
    writeClipOfUnstatedReordering(movie);
    std::vector<std::string> exact;
    // The reference pictures are made once, before either engine runs. The matrix is BT.601 here,
    // unlike the high definition case above.
    for (int number = 0; number < 10; ++number)
        exact.push_back(pixelsOf(movie,
            formatString(
                "select=eq(n\\,%d),scale=flags=bicubic+accurate_rnd+full_chroma_int:in_color_matrix=bt601,", number)));

    for (bool isEditable : {false, true}) {
        SCOPED_TRACE(engineOf(isEditable));
        std::vector<std::string> command = frameCommand(isEditable, {movie});
        // At the middle of each picture's time.
        for (std::size_t number = 0; number < exact.size(); ++number)
            command.insert(command.end(),
                {formatString("%.4f", (double(number) + 0.5) / 30), directory.file(formatString("%d.png", number))});
        // One run asks for all ten pictures, at times from 0.0167 to 0.3167 seconds, so a picture
        // that is dropped or handed out too early shows up as a mismatch at its number.
        ProcessResult result = run(command);
        ASSERT_EQ(result.status, 0) << result.errors;
        for (std::size_t number = 0; number < exact.size(); ++number) {
            const std::string path = directory.file(formatString("%d.png", number));
            EXPECT_TRUE(pixelsOf(path) == exact[number]) << number << " shows " << decodedBarCodes(path).at(0);
        }
    }
}

TEST(Frame, TurnsThePictureExactlyAsItsTrackSays)
{
    TemporaryDirectory directory;
    const ClipRecipe recipe {.audioCodec = ""};
    Composition movie = openMovie(ZKURL::fileURLWithPath(clip(recipe)))->composition;
    // A quarter turn clockwise, as a camera held upright records it.
    movie.tracks[0].matrix = MovieMatrix::withTransform({0, 1, -1, 0, 96, 0});
    const std::string turned = directory.file("turned.mov");
    ASSERT_TRUE(saveMovie(movie, turned));
    // The expected picture is converted to RGB first and then turned, so the turn only moves
    // pixels and an exact comparison is possible. Picture 15 is the one in force at 0.51 seconds,
    // which is 15.3 pictures in.
    const std::string exact = pixelsOf(clip(recipe),
        "select=eq(n\\,15),scale=flags=bicubic+accurate_rnd+full_chroma_int:in_color_matrix=bt601,transpose=clock,");
    ASSERT_EQ(exact.size(), 96u * 160 * 3);

    for (bool isEditable : {false, true}) {
        SCOPED_TRACE(engineOf(isEditable));
        const std::string picture = directory.file("turned.png");
        ProcessResult result = run(frameCommand(isEditable, {turned, "0.51", picture}));
        ASSERT_EQ(result.status, 0) << result.errors;
        EXPECT_TRUE(pixelsOf(picture) == exact);
    }
}

/// Five pictures whose time-to-sample delta is 0, so that they all start at 0 and the movie lasts no time.
std::string movieOfNoLength(const TemporaryDirectory& directory)
{
    // Without B-pictures there are no composition offsets, and without an edit list nothing else
    // sets a start or length. The time-to-sample table alone decides the timing, so one changed
    // field is enough.
    const ClipRecipe fivePictures {.frameCount = 5, .bFrames = 0, .audioCodec = "", .options = {"-use_editlist", "0"}};
    std::string bytes(contentsOfFile(clip(fivePictures))->text());
    // The table's type, its version and flags, its count of entries (one), then that entry's count and delta.
    const std::size_t table = bytes.find("stts");
    // The explicit length of 8 keeps the zero bytes, at the first of which a plain literal would
    // end. From the type's first letter, the entry count is at 8, the picture count at 12 and the
    // delta at 16.
    if (table == std::string::npos || bytes.compare(table + 8, 8, std::string("\0\0\0\1\0\0\0\5", 8)) != 0)
        throw std::runtime_error("the clip's time-to-sample table isn't one entry of five pictures");
    // Four bytes replace four, so the file keeps its length and the sample offsets stored in it
    // still hold.
    bytes.replace(table + 16, 4, 4, '\0');
    const std::string path = directory.file("no-length.mp4");
    if (!writeFile(path, Data::copying(std::string_view(bytes)).bytes()))
        throw std::runtime_error("can't write " + path);
    return path;
}

TEST(Frame, ShowsTheFirstPictureOfAMovieThatLastsNoTime)
{
    TemporaryDirectory directory;
    const std::string movie = movieOfNoLength(directory);
    for (bool isEditable : {false, true}) {
        SCOPED_TRACE(engineOf(isEditable));
        const std::string picture = directory.file("first.png");
        ProcessResult result = run(frameCommand(isEditable, {movie, "0", picture}));
        ASSERT_EQ(result.status, 0) << result.errors;
        EXPECT_THAT(decodedBarCodes(picture), testing::ElementsAre(0));
        // Both engines write to the same name, so the first one's picture has to go before the
        // second runs, or it could stand in for one that wasn't written.
        std::filesystem::remove(picture);
    }
    // Time 0 is allowed although the movie ends there, but a later time is refused with the end
    // given as 0.000.
    ProcessResult later = run({builtFile("bin/lumavex-frame"), movie, "0.1", directory.file("later.png")});
    EXPECT_EQ(later.status, 1);
    EXPECT_EQ(later.errors, "lumavex-frame: 0.1: the movie ends at 0.000 seconds\n");
}

TEST(Frame, RefusesAMovieThatHoldsNoPicture)
{
    TemporaryDirectory directory;
    // The header of a fragmented movie promises a picture track, whose samples would all come in fragments.
    std::string fragmented(
        contentsOfFile(clip({.frameCount = 10, .audioCodec = "", .options = {"-movflags", "frag_keyframe+empty_moov"}}))
            ->text());
    const std::size_t fragment = fragmented.find("moof");
    ASSERT_NE(fragment, std::string::npos);
    const std::string header = directory.file("header.mp4");
    // The type follows the box's size field, so cutting 4 bytes before "moof" keeps just what
    // precedes the first fragment.
    ASSERT_TRUE(writeFile(header, Data::copying(std::string_view(fragmented).substr(0, fragment - 4)).bytes()));
    const std::pair<std::string, std::string> cases[] = {
        {header, "lumavex-frame: 0: The movie holds no picture at 0 s.\n"},
        {clip({.container = "m4a", .frameCount = 10, .videoCodec = ""}), "the movie has no pictures"},
    };
    for (const auto& [movie, refusal] : cases) {
        for (bool isEditable : {false, true}) {
            SCOPED_TRACE(movie + " with the " + std::string(engineOf(isEditable)));
            ProcessResult result = run(frameCommand(isEditable, {movie, "0", directory.file("none.png")}));
            EXPECT_EQ(result.status, 1);
            EXPECT_THAT(result.errors, HasSubstr(refusal));
            // A refusal must leave no file behind, not even an empty one.
            EXPECT_FALSE(std::filesystem::exists(directory.file("none.png")));
        }
    }
}

TEST(Frame, ChecksEveryTimeBeforeItWritesAnyFile)
{
    TemporaryDirectory directory;
    // The first time is good and the second is past the end of the two-second clip. If times were
    // checked one by one, a.png would already exist when 99 is refused.
    ProcessResult result
        = run({builtFile("bin/lumavex-frame"), clip(), "1", directory.file("a.png"), "99", directory.file("b.png")});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.errors, "lumavex-frame: 99: the movie ends at 2.000 seconds\n");
    EXPECT_TRUE(std::filesystem::is_empty(directory.path()));
}

} // namespace

} // namespace lumavex::test

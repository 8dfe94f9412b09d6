/*
 * Runs the movie modernizer over small generated clips and checks what it leaves behind, both with
 * ffprobe and ffmpeg and with the library's own reader and player. A typical test makes a source
 * clip, sometimes edits its composition and saves it again, sends it through the fixture's run
 * helper, and then compares pictures, sound, edits and packets with the source. Completion is
 * reported through the main queue, so the testing thread has to serve the main run loop until the
 * run has ended. Some later tests change the environment, the log capture or the process's file
 * size limit, and must put the environment and the limit back. A destination that already exists
 * makes a run fail, so outputs within a test need names of their own, or have to be removed first.
 */
#include <lumavex/Export/ModernizerPolicy.h>
#include <lumavex/lumavex.h>
#include <lumavex/platform/authoring/SRURLAsset.h>
#include <lumavex/platform/base/DispatchQueue.h>
#include <lumavex/platform/base/Files.h>
#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/base/Log.h>
#include <lumavex/platform/container/OpenMovie.h>
#include <lumavex/platform/container/SaveMovie.h>
#include <tests/Export/CaptionedMovie.h>
#include <tests/support/Clips.h>
#include <tests/support/EditingCodec.h>
#include <tests/support/Encoders.h>
#include <tests/support/Frames.h>
#include <tests/support/Process.h>
#include <tests/support/TemporaryDirectory.h>

#include <gmock/gmock.h>

#include <condition_variable>
#include <csignal>
#include <fstream>
#include <sys/resource.h>

namespace lumavex::test {
namespace {

// Gives the composition of a movie file, to be edited and saved again or compared with another. It
// throws where the file can't be opened, so that a test stops there rather than going on with an
// empty movie.
Composition openedMovie(const std::string& path)
{
    // The callback accepts whatever URL it is asked about, so the reference movies that these
    // tests save open along with their media in other files.
    auto opened = openMovie(ZKURL::fileURLWithPath(path), {.allowsReference = [](const ZKURL&) { return true; }});
    if (!opened)
        throw std::runtime_error("can't open " + path);
    return opened->composition;
}

// Fixture for the tests below. GoogleTest makes a new one for each test, and with it a new folder,
// so two tests may both write a "reference.mov" without meeting.
class Modernizer : public testing::Test {
protected:
    /// Runs a modernizer to its end; `during` may act on it while it runs.
    std::shared_ptr<LVMovieModernizer> modernize(const std::string& source, const std::string& name,
        const std::function<void(LVMovieModernizer&)>& during = {}, std::string_view outputFormat = {})
    {
        auto modernizer = LVMovieModernizer::initWithSourceURL(
            ZKURL::fileURLWithPath(source), ZKURL::fileURLWithPath(_folder.file(name)));
        // Without a format the setter isn't called at all, which leaves the choice to the
        // modernizer; passing the empty text on would count as a choice of the caller.
        if (!outputFormat.empty())
            modernizer->setOutputFormat(outputFormat);
        // Progress reaches its observers on the main run loop, which this thread serves meanwhile.
        auto isDone = std::make_shared<std::atomic<bool>>(false);
        // The handler shares ownership of the flag, so a completion that comes after the wait
        // below has given up still writes to living memory. The flag is set in a block on the main
        // queue, which runs only while the loop is being served.
        modernizer->modernizeWithCompletionHandler(
            [isDone] { DispatchQueue::main()->async([isDone] { *isDone = true; }); });
        // This runs on the testing thread, after the start and before the wait. A callback that
        // needs progress has to serve the run loop itself, as waitForProgress does; one that only
        // sleeps holds back what is queued for the main thread.
        if (during)
            during(*modernizer);
        // A run that takes more than 120 seconds fails the test here, but the modernizer is still
        // returned, so the caller's own check of the status runs as well.
        EXPECT_TRUE(ZKRunLoop::currentRunLoop()->runUntil([&] { return bool(*isDone); }, 120));
        return modernizer;
    }

    /// The modern engine plays it: it opens for playing, and gives its first picture.
    static bool modernEnginePlays(const std::string& path)
    {
        std::shared_ptr<ZKError> error;
        auto movie = LVMovie::movieWithAttributes(
            {{LVMovieFileNameAttribute, path}, {LVMovieOpenForPlaybackAttribute, true}}, &error);
        if (!movie)
            return false;
        // Loading goes on while this loop is served. The wait ends at whatever state follows
        // loading, a failed one included, which is why the state is compared again below.
        ZKRunLoop::currentRunLoop()->runUntil([&] { return movie->loadState() != LVMovieLoadStateLoading; });
        EXPECT_EQ(movie->loadStateError(), nullptr);
        EXPECT_TRUE(movie->usesOxilMedia());
        // Playing isn't enough: the file must also no longer count as one that needs modernizing,
        // or a second run over it would convert it again.
        return movie->loadState() >= LVMovieLoadStatePlayable
            && !LVMovieModernizer::requiresModernization(ZKURL::fileURLWithPath(path));
    }

    // Gives one MD5 for each packet of the chosen stream, in the order of the file. The hash
    // covers the packet's data and not its time or place, so equal lists mean that the same
    // samples were copied in the same order, even if the container around them differs.
    static std::vector<std::string> packetHashes(const std::string& path, const std::string& stream)
    {
        return probe(path, "packet=data_hash", {"-select_streams", stream, "-show_data_hash", "md5"});
    }

    /// Serves the main run loop until the run has come that far.
    static void waitForProgress(LVMovieModernizer& running, double fraction)
    {
        // The result of the wait is dropped: after 60 seconds this returns even if the run hasn't
        // come that far, and the caller's later checks have to notice.
        ZKRunLoop::currentRunLoop()->runUntil(
            [&] { return running.modernizerProgress()->fractionCompleted() >= fraction; }, 60);
    }

    // Holds the outputs, and the sources that a test makes for itself. The last test expects it to
    // be empty at its end, and so keeps its sources elsewhere.
    TemporaryDirectory _folder;
};

TEST_F(Modernizer, TellsWhichMoviesNeedIt)
{
    EXPECT_FALSE(LVMovieModernizer::requiresModernization(ZKURL::fileURLWithPath(clip({.container = "mov"}))));
    EXPECT_TRUE(LVMovieModernizer::requiresModernization(
        ZKURL::fileURLWithPath(clip({.container = "mov", .videoCodec = "cinepak", .audioCodec = ""}))));
    // A container that the modern engine doesn't open is converted whole.
    EXPECT_TRUE(LVMovieModernizer::requiresModernization(
        ZKURL::fileURLWithPath(clip({.container = "avi", .videoCodec = "mpeg4", .audioCodec = "libmp3lame"}))));

    // A missing file and a folder both answer false, just as a modern movie does, so false alone
    // doesn't mean that a movie is fine. Only the error tells these cases apart.
    std::shared_ptr<ZKError> error;
    EXPECT_FALSE(LVMovieModernizer::requiresModernization(ZKURL::fileURLWithPath(_folder.file("none.mov")), &error));
    EXPECT_EQ(error->localizedDescription(), "There is no movie file to modernize at that place.");
    EXPECT_FALSE(LVMovieModernizer::requiresModernization(ZKURL::fileURLWithPath(_folder.path().string()), &error));
    EXPECT_EQ(error->code(), -50);
    EXPECT_EQ(error->localizedDescription(), "The movie to modernize is a folder, not a file.");
    EXPECT_THROW((void)LVMovieModernizer::initWithSourceURL({}, {}), ZKException);
}

TEST_F(Modernizer, OldCodecsBecomeModernOnesAndModernTracksStayByteForByte)
{
    // One source and what must come of it. The expected codecs are the picture's and the sound's,
    // joined by a comma under the names that ffprobe gives them.
    struct Case {
        std::string videoCodec;
        std::string audioCodec;
        std::string codecs;
        std::vector<std::string> soundOptions;
    };
    const Case cases[] = {
        {"cinepak", "pcm_mulaw", "h264,aac"},
        {"h263", "pcm_alaw", "h264,aac"},
        // MP3 as old movie files store it keeps its packets, in the form that modern ones use.
        {"libx264", "libmp3lame", "h264,mp3", {"-tag:a", "0x5500736D", "-strict", "unofficial"}},
        {"libx264", "pcm_mulaw", "h264,aac"},
        {"cinepak", "aac", "h264,aac"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.videoCodec + " " + each.audioCodec);
        std::string source = clip({.container = "mov",
            .frameCount = 60,
            .width = 176,
            .height = 144,
            .videoCodec = each.videoCodec,
            .audioCodec = each.audioCodec,
            .sampleRate = 44100,
            .chapters = {"A", "B"},
            .options = [&] {
                // The title is there to show that the movie's metadata survives; the sound options
                // of the case follow it, so that they reach the encoder's command line too.
                std::vector<std::string> options {"-metadata", "title=Old"};
                options.insert(options.end(), each.soundOptions.begin(), each.soundOptions.end());
                return options;
            }()});
        std::string name = each.videoCodec + "-" + each.audioCodec + ".mov";
        auto modernizer = modernize(source, name);
        ASSERT_EQ(modernizer->status(), LVMovieModernizerStatusCompleted);
        std::string path = _folder.file(name);
        // The capital V selects video streams other than attached pictures and thumbnails, which a
        // small v would include.
        std::vector<std::string> codecs = probe(path, "stream=codec_name", {"-select_streams", "V"});
        auto sound = probe(path, "stream=codec_name", {"-select_streams", "a"});
        EXPECT_EQ(codecs.at(0) + "," + sound.at(0), each.codecs);
        EXPECT_EQ(decodingComplaints(path), "");
        // Each picture carries its own number as a bar code, so the list 0 to 59 shows at once
        // that none was lost, doubled or put out of order.
        EXPECT_EQ(decodedBarCodes(path), numbers(0, 59));
        // Sound read or written at the wrong rate would still decode without complaint, but its
        // tone would move: 44100 samples played at 48000 a second sound almost 9 percent higher.
        EXPECT_NEAR(pitchOf(decodedSound(path)), tonePitch, 3);
        EXPECT_THAT(probe(path, "format_tags=title"), testing::ElementsAre("Old"));
        EXPECT_THAT(probe(path, "chapter_tags=title"), testing::ElementsAre("A", "B"));
        // What the modern engine plays already comes through packet for packet.
        if (each.videoCodec == "libx264") {
            // This must hold even in the case where the sound beside the pictures is converted:
            // one old track is no reason to encode the others again.
            EXPECT_EQ(packetHashes(path, "v"), packetHashes(source, "v"));
        }
        if (each.audioCodec == "aac") {
            EXPECT_EQ(packetHashes(path, "a"), packetHashes(source, "a"));
        }
        EXPECT_TRUE(modernEnginePlays(path));
    }
}

TEST_F(Modernizer, RecordsHowEachTrackReachesTheModernFile)
{
    struct Case {
        std::string videoCodec;
        std::vector<std::string> soundOptions;
        std::optional<std::string> outputFormat;
        /// Per track: codec (a zero byte shown as "?"), process, transcode and write-out units.
        std::vector<std::string> records;
        std::string internalOutputFormat;
    };
    // A converted track counts one transcode unit and one write-out unit, "1 1", while a copied
    // one counts "0 1". The old MP3 is repackaged by a process of its own, which counts as "1 1"
    // although its packets are kept.
    const Case cases[] = {
        {"cinepak", {"-c:a", "aac"}, std::nullopt, {"cvid ModernizeWithKestrane 1 1", "mp4a Passthrough 0 1"},
            "OutputFormat_H264"},
        // MP3 as old movie files store it.
        {"libx264", {"-c:a", "libmp3lame", "-tag:a", "0x5500736D", "-strict", "unofficial"}, std::nullopt,
            {"avc1 Passthrough 0 1", "ms?U LVMovieModernizerProcessValueMP0x55 1 1"}, "OutputFormat_H264"},
        // The codec map chooses the editing form that keeps alpha, unless the caller chose.
        {videoEncoder("rle "), {"-c:a", "pcm_mulaw"}, std::nullopt,
            {"rle  ModernizeWithKestrane 1 1", "ulaw ModernizeWithKestrane 1 1"}, "OutputFormat_OrvaneMastrel4444"},
        {videoEncoder("rle "), {"-c:a", "pcm_mulaw"}, "OutputFormat_H264",
            {"rle  ModernizeWithKestrane 1 1", "ulaw ModernizeWithKestrane 1 1"}, "OutputFormat_H264"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.videoCodec + " " + each.soundOptions.at(1));
        std::string source = _folder.file(each.videoCodec + "-" + each.soundOptions.at(1) + ".mov");
        // Both lavfi sources would run without end; the output option -t cuts them to half a
        // second, which is 15 pictures at 30 a second.
        std::vector<std::string> command {"ffmpeg", "-y", "-v", "error", "-f", "lavfi", "-i",
            "testsrc=size=176x144:rate=30", "-f", "lavfi", "-i", "sine=sample_rate=44100", "-t", "0.5", "-c:v",
            each.videoCodec};
        command.insert(command.end(), each.soundOptions.begin(), each.soundOptions.end());
        command.push_back(source);
        ProcessResult made = run(command);
        ASSERT_EQ(made.status, 0) << made.errors;
        // Only the list of processes is asked for and no run is started, so the destination serves
        // just to satisfy the initializer.
        auto modernizer = LVMovieModernizer::initWithSourceURL(
            ZKURL::fileURLWithPath(source), ZKURL::fileURLWithPath(_folder.file("unused.mov")));
        if (each.outputFormat)
            modernizer->setOutputFormat(*each.outputFormat);
        auto asset = SRURLAsset::URLAssetWithURL(ZKURL::fileURLWithPath(source));
        auto list = modernizer->copyTrackProcessList(*asset);
        ASSERT_TRUE(list);
        std::vector<std::string> records;
        for (const ModernizerProcessRecord& record : *list) {
            // The tag 0x5500736D is stored lowest byte first, as 6D 73 00 55, which reads "ms", a
            // zero byte and "U". The zero has to be replaced before c_str() is used below, or
            // formatting would stop at "ms".
            std::string subtype = record.mediaSubType;
            std::ranges::replace(subtype, '\0', '?');
            records.push_back(formatString("%s %s %d %d", subtype.c_str(), record.process.c_str(),
                record.numberOfTranscodeUnits, record.numberOfPassthroughUnits));
        }
        EXPECT_EQ(records, each.records);
        EXPECT_EQ(modernizer->internalOutputFormat(), each.internalOutputFormat);
    }
}

TEST_F(Modernizer, ConvertedSoundStaysLinearOnlyInTheEditingFormatsThatKeepIt)
{
    std::string source
        = clip({.container = "mov", .frameCount = 30, .videoCodec = "cinepak", .audioCodec = "pcm_mulaw"});
    // The 422 form keeps converted sound linear; the 4444 form encodes it.
    const std::pair<std::string_view, std::string> cases[] = {
        {LVMovieModernizerOutputFormat_OrvaneMastrel422, "pcm"},
        {LVMovieModernizerOutputFormat_OrvaneMastrel4444, "aac"},
        {LVMovieModernizerOutputFormat_H264, "aac"},
    };
    for (const auto& [format, codec] : cases) {
        SCOPED_TRACE(format);
        // The format's own name goes into the file name, which keeps the three outputs apart; a
        // second run to the same place would fail because a file is already there.
        std::string name = std::string(format) + ".mov";
        ASSERT_EQ(modernize(source, name, {}, format)->status(), LVMovieModernizerStatusCompleted);
        auto sound = probe(_folder.file(name), "stream=codec_name", {"-select_streams", "a"});
        ASSERT_EQ(sound.size(), 1u);
        // Only the start is compared, since ffprobe names linear sound by its sample form as well,
        // such as pcm_s16le.
        EXPECT_TRUE(sound[0].starts_with(codec)) << sound[0];
        EXPECT_NEAR(pitchOf(decodedSound(_folder.file(name))), tonePitch, 3);
    }
}

TEST_F(Modernizer, EachOldSoundTrackKeepsItsOwnSoundLanguageAndPlace)
{
    std::string old = clip({.container = "mov",
        .frameCount = 90,
        .videoCodec = "cinepak",
        .audioCodec = "pcm_mulaw",
        .sampleRate = 44100,
        .languages = {"eng", "fra"}});
    // The second sound track starts after a gap of half a second, and has one in its middle too.
    Composition movie = openedMovie(old);
    // The tracks stand in the order picture, English, French, so index 2 is the second sound
    // track.
    Track& french = movie.tracks.at(2);
    // The second insertion counts in movie time after the first. The three seconds of sound first
    // move to 0.5 to 3.5; the quarter second put in at 2.0 then splits them after 1.5 seconds of
    // sound and moves the end to 3.75.
    french.edits = french.edits.insertingEmpty({kTLTimeZero, TLTimeMake(1, 2)})
                       .insertingEmpty({TLTimeMake(2, 1), TLTimeMake(1, 4)});
    std::string source = _folder.file("gaps.mov");
    ASSERT_TRUE(saveMovie(movie, source));

    auto modernizer = modernize(source, "languages.mov");
    ASSERT_EQ(modernizer->status(), LVMovieModernizerStatusCompleted);
    std::string path = _folder.file("languages.mov");
    EXPECT_THAT(probe(path, "stream_tags=language", {"-select_streams", "a"}), testing::ElementsAre("eng", "fra"));
    EXPECT_NEAR(pitchOf(decodedSound(path, 0)), tonePitch, 3);
    // The second track's tone is twice as high as the first's, so tracks that were swapped or
    // mixed together would show here even if their languages came out right.
    EXPECT_NEAR(pitchOf(decodedSound(path, 1)), 2 * tonePitch, 3);
    auto at = [](double seconds) { return testing::DoubleNear(seconds, 0.03); };
    // The English track was given no gap, so its marks must stay on the whole seconds; the gaps of
    // its neighbour must not shift it.
    EXPECT_THAT(marksIn(decodedSound(path, 0)), testing::ElementsAre(at(0), at(1), at(2)));
    // Where each stretch of sound goes, and the gaps between them.
    auto layout = [](const Track& track) {
        // Times are rounded to hundredths of a second and written as text, so that a failure
        // prints a readable layout. An end at 3.75 seconds becomes 375.
        std::vector<std::string> stretches;
        for (const PlacedEdit& edit : track.edits.edits())
            stretches.push_back(std::string(edit.isEmpty() ? "gap " : "sound ")
                + std::to_string(std::lround(edit.start.seconds() * 100)) + "-"
                + std::to_string(std::lround(edit.end().seconds() * 100)));
        return stretches;
    };
    // The gap before the first sound stays a gap; the one in its middle is converted as silence.
    Composition modern = openedMovie(path);
    ASSERT_EQ(modern.tracks.size(), 3u);
    EXPECT_THAT(layout(modern.tracks[2]), testing::ElementsAre("gap 0-50", "sound 50-375"));
    // Tracks of one alternate group are choices among which a player takes one. Were the group
    // lost, both languages could sound at once.
    EXPECT_EQ(modern.tracks[2].alternateGroup, movie.tracks[2].alternateGroup);
}

TEST_F(Modernizer, VideoKeepsItsGapsAsEmptyEditsRatherThanBlackFrames)
{
    // Old codecs are converted, a modern one is copied, and a reference movie is flattened first. Each
    // whole movie has half a second of nothing, either before its first picture or after its thirtieth.
    struct Case {
        std::string codec;
        int framesBefore;
        bool isReference = false;
    };
    const Case cases[] = {{"cinepak", 0}, {"h263", 0}, {"libx264", 0}, {"cinepak", 30}, {"h263", 30}, {"libx264", 30},
        {"cinepak", 30, true}};
    const TLTime gap = TLTimeMake(1, 2);
    for (const auto& [codec, framesBefore, isReference] : cases) {
        const std::string place = codec + "-" + std::to_string(framesBefore) + (isReference ? "-reference" : "");
        SCOPED_TRACE(place);
        // With 30 pictures before it, at 30 a second, the gap runs from 1.0 to 1.5 seconds; with
        // none it runs from 0 to 0.5.
        const TLTime gapStart = TLTimeMake(framesBefore, 30);
        std::string media = _folder.file(place + "-media.mov");
        std::filesystem::copy(clip({.container = "mov",
                                  .frameCount = 60,
                                  .width = 176,
                                  .height = 144,
                                  .videoCodec = codec,
                                  .audioCodec = "pcm_mulaw"}),
            media);
        Composition movie = openedMovie(media);
        // Picture and sound get the same gap, so they stay in step and one start time serves for
        // checking either.
        for (Track& track : movie.tracks)
            track.edits = track.edits.insertingEmpty({gapStart, gap});
        std::string source = _folder.file(place + "-gap.mov");
        // In the reference case the saved movie holds only pointers to the media file, which
        // therefore has to stay in place until the run has ended.
        ASSERT_TRUE(saveMovie(movie, source, {.isSelfContained = !isReference}));

        std::string name = place + "-modern.mov";
        ASSERT_EQ(modernize(source, name)->status(), LVMovieModernizerStatusCompleted);
        std::string path = _folder.file(name);
        Composition modern = openedMovie(path);
        for (const Track& track : modern.tracks) {
            SCOPED_TRACE(printableFourCC(track.type()));
            // Converted sound hears a gap further on as the silence that it is.
            if (framesBefore > 0 && track.type() == kTLMediaType_Audio)
                continue;
            // The edit found at the start of the gap must be empty and have exactly the range that
            // was put in. Nothing is allowed for rounding, so a start or length bent to some frame
            // or sample step would fail.
            auto edit = track.edits.editAt(gapStart);
            ASSERT_TRUE(edit);
            EXPECT_TRUE(edit->isEmpty());
            EXPECT_EQ(edit->range(), (TLTimeRange {gapStart, gap}));
        }
        // Every picture once, those after the gap from its end, and nothing in it. FFmpeg fills a copied
        // gap further on with the start of the media, as it does in the source, whose edits are as right.
        if (framesBefore == 0 || codec != "libx264") {
            EXPECT_EQ(decodedBarCodes(path), numbers(0, 59));
            auto times = probe(path, "frame=pts_time", {"-select_streams", "v"});
            ASSERT_EQ(times.size(), 60u);
            EXPECT_NEAR(std::stod(times.front()), framesBefore ? 0 : 0.5, 0.001);
            // The picture with the index framesBefore is the first one after the gap: number 30 at
            // 1.5 seconds, or number 0 at 0.5 seconds.
            EXPECT_NEAR(std::stod(times[framesBefore]), (gapStart + gap).seconds(), 0.001);
        }
        EXPECT_EQ(decodingComplaints(path), "");
        EXPECT_TRUE(modernEnginePlays(path));

        // In the modern engine, too, the gap shows nothing, and the pictures after it come at its end.
        auto played
            = LVMovie::movieWithAttributes({{LVMovieFileNameAttribute, path}, {LVMovieOpenForPlaybackAttribute, true}});
        ASSERT_TRUE(played);
        ZKRunLoop::currentRunLoop()->runUntil([&] { return played->loadState() >= LVMovieLoadStatePlayable; });
        // Asks the player for the picture at a movie time. The cast gives null if no image comes
        // or if it isn't a pixel buffer, so each result is asserted before its bar code is read.
        auto pictureAt = [&](TLTime time) {
            return std::dynamic_pointer_cast<PXPixelBuffer>(
                played->frameImageAtTime(LVMakeTime(time.value, time.timescale),
                    {{LVMovieFrameImageType, LVMovieFrameImageTypePXPixelBufferRef}}));
        };
        if (framesBefore > 0) {
            // Half a frame before the gap begins, at 59/60 of a second, the picture on screen is
            // number 29, which lasts from 29/30 to 1. Asking in its middle keeps clear of rounding
            // at either edge.
            auto last = pictureAt(gapStart - TLTimeMake(1, 60));
            ASSERT_TRUE(last);
            EXPECT_EQ(readBarCode(*last), framesBefore - 1);
        }
        // The middle of the gap must give an image, not null, but one in which no bar code is
        // found, which is what -1 stands for. A last picture held over the gap would give its
        // number instead.
        auto inGap = pictureAt(gapStart + TLTimeMake(1, 4));
        ASSERT_TRUE(inGap);
        EXPECT_EQ(readBarCode(*inGap), -1);
        // The end of the gap belongs to what follows it, so exactly this time must already show
        // the next picture.
        auto after = pictureAt(gapStart + gap);
        ASSERT_TRUE(after);
        EXPECT_EQ(readBarCode(*after), framesBefore);
        // The picture also carries the movie time at which it is shown. With 30 pictures before
        // the gap this must be 1.5 seconds, the time with the gap counted in, and not the 1.0 at
        // which the picture stands in its media.
        Dictionary shownAt = after->attachment(kPXBufferMovieTimeKey).dictionaryValue();
        EXPECT_EQ(TLTimeMake(shownAt[kPXBufferTimeValueKey].integerValue(),
                      std::int32_t(shownAt[kPXBufferTimeScaleKey].integerValue())),
            gapStart + gap);
    }
}

TEST_F(Modernizer, OldVideoWithUnevenFrameTimesKeepsOnePictureForEach)
{
    // Frames a fifteenth of a second apart, give or take, as a phone records them. The converted
    // pictures are reordered, so each is seen until the next on screen, not for its step in decode order.
    std::string source = _folder.file("uneven.mov");
    // In ticks of 1/75 second, N*5+mod(N*7,4) places the pictures at 0, 8, 12, 16, 20, 28 and so
    // on: steps of 8, 4, 4 and 4, which average 5 ticks or 1/15 second. The comma is escaped so
    // that it doesn't end the filter, and passthrough keeps ffmpeg from evening out the times by
    // doubling or dropping pictures.
    ProcessResult made = run({"ffmpeg", "-v", "error", "-i",
        clip({.container = "mov", .frameCount = 60, .width = 176, .height = 144, .videoCodec = "h263"}), "-an", "-vf",
        "settb=1/75,setpts=N*5+mod(N*7\\,4)", "-fps_mode", "passthrough", "-r", "75", "-c:v", "h263", "-q:v", "2",
        "-video_track_timescale", "1000", source});
    ASSERT_EQ(made.status, 0) << made.errors;
    ASSERT_EQ(modernize(source, "modern.mov")->status(), LVMovieModernizerStatusCompleted);
    const std::string path = _folder.file("modern.mov");

    // There is just one row because -an left out the sound, and its 60 is the number of samples
    // that the file holds, whatever its edits show.
    EXPECT_EQ(
        probe(path, "stream=codec_name,nb_frames", {"-ignore_editlist", "1"}), std::vector<std::string>({"h264,60"}));
    EXPECT_EQ(decodedBarCodes(path), decodedBarCodes(source));
    // This count comes from decoding, unlike the stored one above. A sample that is in the file
    // but is cut off by the edit list or can't be decoded would make the two differ.
    ProcessResult counted = run(
        {"ffprobe", "-v", "error", "-count_frames", "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", path});
    EXPECT_EQ(counted.errors, "");
    EXPECT_EQ(counted.output, "60\n");
    const Composition modern = openedMovie(path);
    ASSERT_EQ(modern.tracks.size(), 1U);
    // The uneven steps have to live in the times of the samples. One edit over the whole track
    // shows that they weren't imitated by cutting the track into pieces.
    EXPECT_EQ(modern.tracks[0].edits.edits().size(), 1U);
    // The tolerance is about one and a half mean steps of 0.067 seconds, which leaves room for how
    // long the last picture is taken to last.
    EXPECT_NEAR(modern.duration().seconds(), openedMovie(source).duration().seconds(), 0.1);
}

TEST_F(Modernizer, CaptionsBesideOldVideoComeThroughAsTheyAre)
{
    std::string source = _folder.file("captioned.mov");
    saveWithCaptions(clip({.container = "mov", .frameCount = 60, .videoCodec = "cinepak", .audioCodec = "pcm_mulaw"}),
        source, false);
    auto asset = SRURLAsset::URLAssetWithURL(ZKURL::fileURLWithPath(source));
    auto modernizer = modernize(source, "captioned-modern.mov");
    ASSERT_EQ(modernizer->status(), LVMovieModernizerStatusCompleted);
    // Captions are written as they stand, so they count for nothing in the progress.
    auto records = modernizer->copyTrackProcessList(*asset);
    // The list is made anew here, after the run, from an asset of the test's own, and must still
    // describe the source's three tracks.
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 3u);
    EXPECT_EQ(records->back().process, LVMovieModernizerProcessValuePassthrough);
    EXPECT_EQ(records->back().numberOfPassthroughUnits, 0);

    std::string path = _folder.file("captioned-modern.mov");
    EXPECT_THAT(probe(path, "stream=codec_name"), testing::ElementsAre("h264", "aac", "eia_608"));
    // The count is checked by itself first, since two empty lists would also be equal and would
    // hide captions that had been lost altogether.
    EXPECT_EQ(packetHashes(path, "s").size(), 20u);
    EXPECT_EQ(packetHashes(path, "s"), packetHashes(source, "s"));
    Composition modern = openedMovie(path);
    // The caption track must come out disabled. Enabling it on the way would make players show
    // captions by default.
    EXPECT_FALSE(modern.tracks.at(2).isEnabled);
    EXPECT_EQ(decodedBarCodes(path), numbers(0, 59));
    EXPECT_TRUE(modernEnginePlays(path));
}

TEST_F(Modernizer, ReferenceMoviesAndRecordingsOfOtherContainersBecomeSelfContained)
{
    // A reference movie is one whose media, in other files, the modern engine doesn't play.
    std::string media = _folder.file("media.mov");
    // The media is a copy because it is deleted further down, which must not touch the clip
    // itself.
    std::filesystem::copy(clip({.container = "mov", .frameCount = 60, .videoCodec = "cinepak"}), media);
    std::string reference = _folder.file("reference.mov");
    ASSERT_TRUE(saveMovie(openedMovie(media), reference, {.isSelfContained = false}));
    auto modernizer = modernize(reference, "flat.mov");
    ASSERT_EQ(modernizer->status(), LVMovieModernizerStatusCompleted);
    // With the media gone, the output can show its pictures only if the samples themselves were
    // copied or converted into it, so this has to come before the checks.
    std::filesystem::remove(media);
    EXPECT_EQ(decodedBarCodes(_folder.file("flat.mov")), numbers(0, 59));
    EXPECT_TRUE(modernEnginePlays(_folder.file("flat.mov")));

    for (const std::string& recording : realRecordings()) {
        std::string extension = std::filesystem::path(recording).extension();
        if (extension != ".avi" && extension != ".mpeg")
            continue;
        SCOPED_TRACE(recording);
        std::string name = "recording" + extension + ".mov";
        ASSERT_EQ(modernize(recording, name)->status(), LVMovieModernizerStatusCompleted);
        EXPECT_EQ(decodingComplaints(_folder.file(name)), "");
        EXPECT_TRUE(modernEnginePlays(_folder.file(name)));
        // The two containers count time in different ways, and so the durations are compared only
        // to within 0.2 seconds.
        EXPECT_NEAR(std::stod(probe(_folder.file(name), "format=duration").at(0)),
            std::stod(probe(recording, "format=duration").at(0)), 0.2);
    }
}

TEST_F(Modernizer, ProgressComesToItsEndWithTheWholeFileAndNotBefore)
{
    // Old pictures converted by the legacy engine beside MP3 copied through a file of its own, and
    // modern pictures copied beside old sound converted.
    const std::vector<std::string> oldMP3 {"-tag:a", "0x5500736D", "-strict", "unofficial"};
    const std::pair<std::string, ClipRecipe> cases[] = {
        {"H.263 and old MP3",
            {.container = "mov",
                .width = 176,
                .height = 144,
                .videoCodec = "h263",
                .audioCodec = "libmp3lame",
                .options = oldMP3}},
        {"H.264 and µ-law", {.container = "mov", .audioCodec = "pcm_mulaw"}},
    };
    for (int number = 0; const auto& [name, recipe] : cases) {
        SCOPED_TRACE(name);
        std::vector<double> seen;
        // The condition of runUntil doubles as a probe: at each look it notes the fraction
        // reached, then says whether the run has ended. The comparison relies on the end states
        // being numbered from Cancelled upwards, so a new state of a running modernizer would have
        // to be numbered below it.
        auto modernizer = modernize(clip(recipe), std::to_string(++number) + ".mov", [&](LVMovieModernizer& running) {
            ZKRunLoop::currentRunLoop()->runUntil([&] {
                seen.push_back(running.modernizerProgress()->fractionCompleted());
                return running.status() >= LVMovieModernizerStatusCancelled;
            });
        });
        ASSERT_EQ(modernizer->status(), LVMovieModernizerStatusCompleted);
        EXPECT_DOUBLE_EQ(modernizer->modernizerProgress()->fractionCompleted(), 1);
        // Equal neighbours pass, so progress may stand still between two looks, but a single step
        // backwards fails. The list of fractions is printed in that case.
        EXPECT_TRUE(std::ranges::is_sorted(seen)) << testing::PrintToString(seen);
    }
}

TEST_F(Modernizer, OldVideoMayBecomeAnEditingCodecThatKeepsAlpha)
{
    std::string source = _folder.file("alpha.mov");
    // The alpha is drawn as a ramp over the width, X*255/W: 0 at the left edge and 319*255/320,
    // about 254, at the right. Alpha that was dropped or flattened can't give both ends.
    ProcessResult made = run({"ffmpeg", "-v", "error", "-f", "lavfi", "-i",
        "testsrc=size=320x240:rate=30,format=rgba,geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='X*255/W'", "-t", "1", "-c:v",
        videoEncoder("rle "), "-pix_fmt", "argb", source});
    ASSERT_EQ(made.status, 0) << made.errors;
    // The codec map sends this codec to the 4444 form.
    ASSERT_EQ(modernize(source, "4444.mov")->status(), LVMovieModernizerStatusCompleted);
    // ffprobe prints the fields in its own order and not in the order asked for, which is why the
    // profile stands before the tag in the expected text.
    EXPECT_THAT(probe(_folder.file("4444.mov"), "stream=codec_name,codec_tag_string,profile"),
        testing::ElementsAre(editingCodecName() + ",4444,ap4h"));
    ProcessResult alpha = run({"ffmpeg", "-v", "error", "-i", _folder.file("4444.mov"), "-vf",
        "alphaextract,format=gray", "-frames:v", "1", "-f", "rawvideo", "-"});
    // One gray byte for each pixel of the first picture, 76800 in all. The size is asserted first,
    // so that the reads below stay within the output if ffmpeg has failed.
    ASSERT_EQ(alpha.output.size(), 320u * 240);
    // Bytes 0 and 319 are the two ends of the top row. They are compared without sign, since 254
    // in a signed char would read as -2; the margins of 8 allow for lossy encoding.
    EXPECT_LT(std::uint8_t(alpha.output[0]), 8);
    EXPECT_GT(std::uint8_t(alpha.output[319]), 247);

    auto modernizer = LVMovieModernizer::initWithSourceURL(
        ZKURL::fileURLWithPath(source), ZKURL::fileURLWithPath(_folder.file("422.mov")));
    EXPECT_THROW(modernizer->setOutputFormat("OutputFormat_Nonsense"), ZKException);
    modernizer->setOutputFormat(LVMovieModernizerOutputFormat_OrvaneMastrel422);
    EXPECT_EQ(modernizer->outputFormat(), LVMovieModernizerOutputFormat_OrvaneMastrel422);
    auto isDone = std::make_shared<std::atomic<bool>>(false);
    modernizer->modernizeWithCompletionHandler(
        [isDone] { DispatchQueue::main()->async([isDone] { *isDone = true; }); });
    // The format is settled once the run leaves its first state, so the test waits for that change
    // before it expects the setter to throw. Set too early, the format would still be accepted.
    ZKRunLoop::currentRunLoop()->runUntil([&] { return modernizer->status() != LVMovieModernizerStatusUnknown; }, 60);
    EXPECT_THROW(modernizer->setOutputFormat(LVMovieModernizerOutputFormat_H264), ZKException);
    ASSERT_TRUE(ZKRunLoop::currentRunLoop()->runUntil([&] { return bool(*isDone); }, 60));
    EXPECT_EQ(modernizer->status(), LVMovieModernizerStatusCompleted);
    EXPECT_THAT(probe(_folder.file("422.mov"), "stream=codec_name,codec_tag_string,profile,pix_fmt"),
        testing::ElementsAre(editingCodecName() + ",HQ,apch,yuv422p10le"));
}

TEST_F(Modernizer, ARunWaitingItsTurnIsNotYetPreparingAndTakesAFormatSetMeanwhile)
{
    // Two runs go first. Whatever the queue's width, a barrier then stands between them and the
    // third, which waits until one of them has ended.
    const std::string old = clip({.container = "mov", .videoCodec = "cinepak", .audioCodec = ""});
    // Holds the modernizers until the test ends, so none is let go while its run still waits or
    // works.
    std::vector<std::shared_ptr<LVMovieModernizer>> runs;
    auto ended = std::make_shared<std::atomic<int>>(0);
    auto start = [&](const std::string& source, const std::string& name) {
        runs.push_back(LVMovieModernizer::initWithSourceURL(
            ZKURL::fileURLWithPath(source), ZKURL::fileURLWithPath(_folder.file(name))));
        // The counter goes up on the main queue, that is, only while this thread serves the loop
        // below. It therefore can't reach 3 before the checks of the waiting run have been made.
        runs.back()->modernizeWithCompletionHandler([ended] { DispatchQueue::main()->async([ended] { ++*ended; }); });
        return runs.back();
    };
    start(old, "first.mov");
    start(old, "second.mov");
    auto waiting = start(old, "third.mov");
    EXPECT_EQ(waiting->status(), LVMovieModernizerStatusUnknown);
    EXPECT_NO_THROW(waiting->setOutputFormat(LVMovieModernizerOutputFormat_OrvaneMastrel422));
    ASSERT_TRUE(ZKRunLoop::currentRunLoop()->runUntil([&] { return *ended == 3; }, 120));
    ASSERT_EQ(waiting->status(), LVMovieModernizerStatusCompleted);
    // The tag apch belongs to the 422 form, so the format was read when the run's turn came and
    // not when it was asked to start.
    EXPECT_THAT(probe(_folder.file("third.mov"), "stream=codec_name,codec_tag_string"),
        testing::ElementsAre(editingCodecName() + ",apch"));
}

TEST_F(Modernizer, AReferenceOutsideTheComputerIsRefused)
{
    std::string media = _folder.file("media.mov");
    std::filesystem::copy(clip({.container = "mov"}), media);
    std::string reference = _folder.file("reference.mov");
    ASSERT_TRUE(saveMovie(openedMovie(media), reference, {.isSelfContained = false}));
    // The same movie, pointing at a server instead, with the texts the same length.
    std::string local = ZKURL::fileURLWithPath(media).absoluteString();
    // Equal length keeps the box sizes and sample offsets of the file valid, so the run is refused
    // for where the reference points and not for a damaged file. The local text has to be at least
    // as long as this beginning, or the unsigned subtraction below would wrap round.
    std::string remote = "http://127.0.0.1:9/";
    remote += std::string(local.size() - remote.size(), 'x');
    std::string bytes(contentsOfFile(reference)->text());
    // Replaces each occurrence, as the place may be written more than once. The search goes on
    // from the spot just replaced, which no longer matches, so the loop moves forward and ends.
    for (auto at = bytes.find(local); at != std::string::npos; at = bytes.find(local, at))
        bytes.replace(at, local.size(), remote);
    std::string crafted = _folder.file("crafted.mov");
    ASSERT_TRUE(writeFile(crafted, Bytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));

    auto modernizer = modernize(crafted, "out.mov");
    EXPECT_EQ(modernizer->status(), LVMovieModernizerStatusFailed);
    EXPECT_EQ(modernizer->error()->localizedDescription(),
        "The movie to modernize, or media that it refers to, isn't a file on this computer.");
    EXPECT_FALSE(std::filesystem::exists(_folder.file("out.mov")));
}

TEST_F(Modernizer, AModernMovieNeedsNothing)
{
    auto modernizer = modernize(clip({.container = "mov"}), "same.mov");
    // A movie that needs nothing has a status of its own, neither completed nor failed, and no
    // file is written; a caller has to go on using the source.
    EXPECT_EQ(modernizer->status(), LVMovieModernizerStatusNotRequired);
    EXPECT_FALSE(std::filesystem::exists(_folder.file("same.mov")));
}

TEST_F(Modernizer, TracesAsMuchAsItsSettingAsks)
{
    TemporaryDirectory settings;
    std::filesystem::create_directories(settings.file("lumavex"));
    // The stream is a temporary that is closed at the end of the statement, so the setting is
    // wholly on disk before the next run can look for it.
    auto traceLevel = [&](int level) {
        std::ofstream(settings.file("lumavex/org.lumavex.media.plist")) << formatString(
            "<plist version=\"1.0\"><dict><key>lvmodernize_trace</key><integer>%d</integer></dict></plist>", level);
    };
    const char* usual = getenv("XDG_CONFIG_HOME");
    // The text is copied because the pointer from getenv may no longer be good once setenv has
    // replaced the variable. An empty optional stands for a variable that wasn't set and must be
    // removed again afterwards.
    std::optional<std::string> usualFolder = usual ? std::optional<std::string>(usual) : std::nullopt;
    setenv("XDG_CONFIG_HOME", settings.path().c_str(), 1);
    std::vector<std::string> lines;
    std::mutex mutex;
    // Lines may be logged from the threads of a run, hence the mutex. The capture is declared
    // after the list and the mutex that its callback uses, so it is destroyed before them.
    auto capture = captureLog([&](std::string_view line) {
        std::lock_guard lock(mutex);
        lines.emplace_back(line);
    });
    std::string old = clip({.container = "mov", .frameCount = 10, .videoCodec = "cinepak", .audioCodec = ""});
    // Level 0 writes only what should never happen; level 1 adds the progress of each run; level 3
    // the decision for each track.
    auto tracedAt = [&](int level) {
        traceLevel(level);
        {
            // The lock covers only the clearing. Held on through the run, it would block the
            // callback that stores log lines, and the run with it.
            std::lock_guard lock(mutex);
            lines.clear();
        }
        EXPECT_EQ(modernize(old, formatString("level%d.mov", level))->status(), LVMovieModernizerStatusCompleted);
        std::lock_guard lock(mutex);
        std::vector<std::string> traced;
        // Keeps the modernizer's own lines and cuts off everything up to and including the marker:
        // ">>>> " is five characters long, so the text begins five after it.
        for (const std::string& line : lines)
            if (line.find("<<<< LVMovieModernizer >>>> ") != std::string::npos)
                traced.push_back(line.substr(line.find(">>>> ") + 5));
        return traced;
    };
    auto quiet = tracedAt(0);
    auto told = tracedAt(1);
    auto detailed = tracedAt(3);
    if (usualFolder)
        setenv("XDG_CONFIG_HOME", usualFolder->c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    EXPECT_THAT(quiet, testing::IsEmpty());
    const std::string outcome = "modernizeWithCompletionHandler: Modernize Status COMPLETED File "
        + ZKURL::fileURLWithPath(old).absoluteString();
    EXPECT_THAT(told, testing::Contains(outcome));
    auto isDecision = [](const std::string& line) { return line.starts_with("copyTrackProcessList: "); };
    // The outcome is expected at level 1 and at level 3, but the decisions for the tracks only at
    // level 3, so each level is also checked for what it must leave out.
    EXPECT_FALSE(std::ranges::any_of(told, isDecision));
    EXPECT_THAT(detailed, testing::Contains(outcome));
    EXPECT_THAT(detailed,
        testing::Contains("copyTrackProcessList: \tgot track to ModernizeWithKestrane of type:vide, (track:1)."));
}

TEST_F(Modernizer, FailuresEndInTheirStatusAndLeaveNothingAndACancelFinishesTheFile)
{
    const std::string old = clip({.container = "mov",
        .frameCount = 300,
        .width = 320,
        .height = 240,
        .videoCodec = "cinepak",
        .audioCodec = "pcm_mulaw",
        .options = {"-movflags", "+faststart"}});
    // Sources made here stay out of the fixture's folder, which has to be empty at the end to show
    // that the runs left nothing.
    TemporaryDirectory sources;
    const std::string modern = clip();
    // Interim files go to a folder of this test's own, which must end empty.
    TemporaryDirectory interim;
    std::optional<std::string> usualFolder;
    if (const char* folder = getenv("TMPDIR"))
        usualFolder = folder;
    setenv("TMPDIR", interim.path().c_str(), 1);
    {
        SCOPED_TRACE("cancelled");
        // A fifth of the way is meant to fall within the conversion of 300 pictures, before the
        // destination is begun. A fast machine may already be past that, so the checks below
        // accept either outcome.
        auto modernizer = modernize(old, "cancelled.mov", [](LVMovieModernizer& running) {
            waitForProgress(running, 0.2);
            running.cancel();
        });
        EXPECT_EQ(modernizer->status(), LVMovieModernizerStatusCancelled);
        // Cancelled while the tracks were converted, the run had not begun the file; had it
        // begun, the file would be finished.
        if (std::filesystem::exists(_folder.file("cancelled.mov"))) {
            EXPECT_EQ(decodingComplaints(_folder.file("cancelled.mov")), "");
            std::filesystem::remove(_folder.file("cancelled.mov"));
        }
    }
    {
        SCOPED_TRACE("the destination exists");
        std::filesystem::copy(old, _folder.file("there.mov"));
        auto modernizer = modernize(old, "there.mov");
        EXPECT_EQ(modernizer->status(), LVMovieModernizerStatusFailed);
        EXPECT_EQ(
            modernizer->error()->localizedDescription(), "A file is already where the modernized movie would go.");
        // The file in the way is the test's own and not something a run left behind, so it is
        // removed before the final check for an empty folder.
        std::filesystem::remove(_folder.file("there.mov"));
    }
    // Short old video, converted before the samples move, and a minute of modern video copied
    // sample for sample: what follows happens while those samples are written.
    const std::string mixed = sources.file("mixed.mov");
    // Two picture tracks: 9 pictures of the old codec, over in a moment, and 1800 of the modern
    // one, which give the tests below time to act. With +faststart the index stands before the
    // samples.
    ProcessResult made = run({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=30:d=0.3", "-f",
        "lavfi", "-i", "testsrc=size=320x240:rate=30:d=60", "-map", "0", "-map", "1", "-c:v:0", "cinepak", "-c:v:1",
        "libx264", "-preset", "ultrafast", "-movflags", "+faststart", mixed});
    ASSERT_EQ(made.status, 0) << made.errors;
    // Wraps an action so that it happens once the run has reached the running state. It looks
    // every 200 microseconds and doesn't serve the run loop meanwhile, to act as early as possible
    // in the writing.
    auto whenWriting = [](const std::function<void()>& act) {
        return [act](LVMovieModernizer& running) {
            while (running.status() < LVMovieModernizerStatusRunning)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            act();
        };
    };
    {
        SCOPED_TRACE("cancelled while the samples move");
        // The wrapped action takes no argument, so the run reaches it through this pointer, which
        // is set before the wrapper is called.
        LVMovieModernizer* cancelling = nullptr;
        auto modernizer = modernize(mixed, "cancelled-late.mov", [&](LVMovieModernizer& running) {
            cancelling = &running;
            whenWriting([&] { cancelling->cancel(); })(running);
        });
        EXPECT_EQ(modernizer->status(), LVMovieModernizerStatusCancelled);
        // The file is finished where the tracks stopped: a whole movie, shorter than its source.
        const std::string cut = _folder.file("cancelled-late.mov");
        ASSERT_TRUE(std::filesystem::exists(cut));
        EXPECT_EQ(decodingComplaints(cut), "");
        const auto duration = probe(cut, "format=duration");
        ASSERT_EQ(duration.size(), 1u);
        // The source lasts 60 seconds, so less than 59 shows that the cancel really cut the
        // copying short and didn't come after the last sample.
        EXPECT_LT(std::stod(duration[0]), 59);
        EXPECT_THAT(probe(cut, "stream=codec_name"), testing::ElementsAre("h264", "h264"));
        // Its progress says that the movie isn't whole.
        EXPECT_LT(modernizer->modernizerProgress()->fractionCompleted(), 1);
        std::filesystem::remove(cut);
    }
    {
        SCOPED_TRACE("a source that breaks in the middle");
        std::string broken = sources.file("broken.mov");
        std::filesystem::copy(mixed, broken);
        // The file is cut to a quarter while it is being read. With its index at the front, what
        // goes is samples at the end, which the index still promises. The cut is made to a copy,
        // since the whole file is needed again below.
        auto modernizer = modernize(broken, "broken-out.mov",
            whenWriting([&] { std::filesystem::resize_file(broken, std::filesystem::file_size(broken) / 4); }));
        EXPECT_EQ(modernizer->status(), LVMovieModernizerStatusFailed);
        EXPECT_TRUE(modernizer->error());
    }
    {
        SCOPED_TRACE("a track whose samples can't be read");
        // A picture track's data information box that claims to be shorter than its own header hides
        // the sample table behind it, which leaves a track of unknown format without samples.
        std::ifstream file(modern, std::ios::binary);
        std::string bytes(std::istreambuf_iterator<char>(file), {});
        std::size_t dinf = bytes.find("dinf");
        ASSERT_NE(dinf, std::string::npos);
        // The four bytes before a box's name are its size, highest byte first. A size of 7 is less
        // than the 8 bytes that size and name take up themselves. The length 4 is given because
        // the literal begins with zero bytes, at which a plain C string would end.
        bytes.replace(dinf - 4, 4, std::string("\0\0\0\7", 4));
        std::string damaged = _folder.file("damaged.mp4");
        std::ofstream(damaged, std::ios::binary) << bytes;
        auto modernizer = modernize(damaged, "damaged-out.mov");
        EXPECT_EQ(modernizer->status(), LVMovieModernizerStatusFailed);
        EXPECT_TRUE(modernizer->error());
        std::filesystem::remove(damaged);
    }
    // A file may grow no further than this, as on a full disk.
    auto withFullDisk = [](const std::function<void()>& act) {
        rlimit usual {};
        getrlimit(RLIMIT_FSIZE, &usual);
        rlimit limited {200'000, usual.rlim_max};
        // By default this signal ends the process when a write passes the limit. Ignored, it lets
        // the write fail with EFBIG instead, which the run can report as an ordinary error.
        auto handler = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered, to 200000 bytes; the hard one stays, so the usual value
        // can be put back. The limit holds for the whole process, so it reaches the threads of the
        // run and its interim files, too.
        setrlimit(RLIMIT_FSIZE, &limited);
        act();
        // The limit is raised before the signal gets its old handler back, so at no moment can a
        // write past the small limit end the process.
        setrlimit(RLIMIT_FSIZE, &usual);
        std::signal(SIGXFSZ, handler);
    };
    for (const std::string& source : {old, mixed}) {
        SCOPED_TRACE("a full disk while converting " + source);
        std::shared_ptr<LVMovieModernizer> modernizer;
        // Both sources are sent to the same name. The second run gets as far as writing only if
        // the first, in failing, removed what it had begun; otherwise it would fail because the
        // destination exists.
        withFullDisk([&] { modernizer = modernize(source, "full.mov"); });
        EXPECT_EQ(modernizer->status(), LVMovieModernizerStatusFailed);
        ASSERT_TRUE(modernizer->error());
        // The file's own failure is told: as the error itself while samples are written, or under
        // the text of the track that couldn't be converted.
        std::shared_ptr<ZKError> cause = modernizer->error();
        // The purely old movie fails while a track is being converted, so the file's error lies
        // one level down. In the mixed one the short old track fits within the limit, and the
        // copying of the long one runs into it, which gives the error directly.
        if (source == old) {
            EXPECT_EQ(cause->localizedDescription(),
                "A track that only the legacy engine reads couldn't be prepared for conversion.");
            cause = cause->underlyingError();
            ASSERT_TRUE(cause);
        }
        EXPECT_EQ(cause->domain(), ZKPOSIXErrorDomain);
        EXPECT_EQ(cause->code(), EFBIG) << cause->description();
    }
    if (usualFolder)
        setenv("TMPDIR", usualFolder->c_str(), 1);
    else
        unsetenv("TMPDIR");
    // Cancelled and failed runs alike must have cleared away their destinations and interim files.
    // What the test itself put into the folder, or accepted as a finished file, was removed along
    // the way.
    EXPECT_TRUE(std::filesystem::is_empty(_folder.path()));
    EXPECT_TRUE(std::filesystem::is_empty(interim.path()));
}

} // namespace
} // namespace lumavex::test

/*
 * Runs whole exports through LVExportSession and reads the written files back with probe and the
 * bar-code and sound decoders, so that the output is judged as well as the session's answers. A
 * test opens a clip, makes a session from a movie or from options, calls run(), then
 * waitUntilFinished(), and looks at the file after that. Delegate calls come on the export's own
 * thread, so Heard gathers them under a mutex. The fixture gives each test its own output folder
 * and its own listener.
 */
#include <lumavex/lumavex.h>
#include <lumavex/platform/base/Log.h>
#include <tests/Export/CaptionedMovie.h>
#include <tests/support/Clips.h>
#include <tests/support/Process.h>
#include <tests/support/TemporaryDirectory.h>
#include <tests/support/Wait.h>

#include <gmock/gmock.h>

#include <fstream>

namespace lumavex::test {
namespace {

/// What a delegate heard, in order.
struct Heard {
    // The callbacks set in the constructor capture this, so a Heard must stay where it was made,
    // and stay alive, for as long as a session can call the delegate.
    std::shared_ptr<LVExportSessionDelegate> delegate = std::make_shared<LVExportSessionDelegate>();
    std::mutex mutex;
    std::vector<std::string> events;
    // The latest progress reported by whichever session last called. It isn't reset between
    // sessions that share this listener.
    double lastProgress = 0;

    Heard()
    {
        // Every report updates lastProgress, but only an exact 1 becomes an event. How many steps
        // an export reports can vary, and listing them all would make the expected events
        // unpredictable.
        delegate->exportSessionDidReachProgress = [this](LVExportSession&, double progress) {
            std::lock_guard lock(mutex);
            lastProgress = progress;
            if (progress == 1)
                events.emplace_back("progress 1");
        };
        delegate->exportSessionDidSucceed = [this](LVExportSession&) { add("succeeded"); };
        delegate->exportSessionWasCancelled = [this](LVExportSession&) { add("cancelled"); };
        // A failure is kept as its bare code in decimal, so it can be compared as text with the
        // other events.
        delegate->exportSessionDidFailWithError
            = [this](LVExportSession&, const std::shared_ptr<ZKError>& error) { add(std::to_string(error->code())); };
    }
    // Takes the mutex itself, and std::mutex can't be locked twice by one thread. A caller that
    // already holds it, as the progress callback does, must append to events directly.
    void add(std::string event)
    {
        std::lock_guard lock(mutex);
        events.push_back(std::move(event));
    }
    // Returns a copy made under the lock, so a test can compare it while the export's thread goes
    // on adding.
    std::vector<std::string> all()
    {
        std::lock_guard lock(mutex);
        return events;
    }
};

class ExportSession : public testing::Test {
protected:
    // Makes a session that reports to the fixture's listener. The extension in `name` must suit
    // the preset, or the error is set; that fails the test but doesn't end it, and the session is
    // still returned.
    std::shared_ptr<LVExportSession> sessionFor(const LVMovie& movie, std::string_view preset, const std::string& name)
    {
        std::shared_ptr<ZKError> error;
        auto session = LVExportSession::initWithMovie(movie, LVExportOptions::exportOptionsWithIdentifier(preset),
            ZKURL::fileURLWithPath(_folder.file(name)), &error);
        EXPECT_EQ(error, nullptr);
        session->setDelegate(_heard.delegate);
        return session;
    }

    // Opens the movie or throws, and returns once loading is over. Editing is switched on before
    // the wait, so a test that asks for it gets a movie ready to be cut.
    static std::shared_ptr<LVMovie> opened(const std::string& path, bool isEditable = false)
    {
        std::shared_ptr<ZKError> error;
        auto movie = LVMovie::movieWithFile(path, &error);
        if (!movie)
            throw std::runtime_error(error->description());
        if (isEditable)
            movie->setEditable(true);
        ZKRunLoop::currentRunLoop()->runUntil([&] { return movie->loadState() != LVMovieLoadStateLoading; });
        return movie;
    }

    // These members outlive the locals of a test body, so the folder and the listener are still
    // there when a session held in a local is let go.
    TemporaryDirectory _folder;
    Heard _heard;
};

TEST_F(ExportSession, ExportsAMovieAndTellsItsDelegate)
{
    auto movie
        = opened(clip({.frameCount = 60, .width = 1280, .height = 720, .options = {"-metadata", "title=Holiday"}}));
    auto session = sessionFor(*movie, LVExportOptionsOrvaneM4VPelliton, "out.m4v");
    std::vector<bool> running;
    // Notes what isRunning() says at the moment of each change, not the value that the change
    // itself carries.
    auto observation
        = session->observe("running", {}, [&](const KeyChange&) { running.push_back(session->isRunning()); });
    session->run();
    std::shared_ptr<ZKError> error;
    EXPECT_TRUE(session->waitUntilFinished(&error));
    EXPECT_EQ(error, nullptr);
    // The outcome is kept before the delegate hears of it, on the export's own thread, so the wait
    // may end just before the delegate is told.
    EXPECT_TRUE(waitUntil([&] { return _heard.all().size() >= 2; }, 10));
    EXPECT_THAT(_heard.all(), testing::ElementsAre("progress 1", "succeeded"));
    EXPECT_TRUE(session->isFinished());
    EXPECT_FALSE(session->isRunning());
    // One change has been noted, made while the session was running, even though isRunning() is
    // false by now.
    EXPECT_THAT(running, testing::ElementsAre(true));
    // Asked again once it has succeeded, it still says so.
    EXPECT_TRUE(session->waitUntilFinished(&error));

    std::string path = _folder.file("out.m4v");
    EXPECT_EQ(decodedBarCodes(path), numbers(0, 59));
    // The preset halves the picture, from 1280 by 720 to 640 by 360, and keeps its shape. A
    // capital V selects video streams without attached pictures, so a cover wouldn't be counted.
    EXPECT_THAT(probe(path, "stream=width,height", {"-select_streams", "V"}), testing::ElementsAre("640,360"));
    EXPECT_THAT(probe(path, "format_tags=title"), testing::ElementsAre("Holiday"));
    EXPECT_EQ(decodingComplaints(path), "");
}

TEST_F(ExportSession, AMovieBringsItsSubtitlesChaptersAndMetadata)
{
    auto movie = opened(
        clip({.subtitles = {"one", "two"}, .chapters = {"Start", "End"}, .options = {"-metadata", "title=Holiday"}}));
    auto session = sessionFor(*movie, LVExportOptionsOrvaneM4V480pSD, "out.m4v");
    session->run();
    ASSERT_TRUE(session->waitUntilFinished());
    std::string path = _folder.file("out.m4v");
    EXPECT_THAT(probe(path, "stream=codec_type", {"-select_streams", "s"}), testing::ElementsAre("subtitle"));
    // The clip has 60 pictures at 30 a second, so it lasts 2 seconds, and its two chapters start
    // at 0 and 1.
    EXPECT_THAT(
        probe(path, "chapter=start_time:chapter_tags=title"), testing::ElementsAre("0.000000,Start", "1.000000,End"));
    EXPECT_THAT(probe(path, "format_tags=title"), testing::ElementsAre("Holiday"));
    EXPECT_EQ(decodedBarCodes(path), numbers(0, 59));
}

TEST_F(ExportSession, MetadataGivenToTheOptionsIsWhatTheFileHolds)
{
    auto movie = opened(clip({.options = {"-metadata", "title=Holiday"}}));
    auto options = LVMutableExportOptions::initWithIdentifier(std::string(LVExportOptionsKestraneMovie480p));
    ASSERT_TRUE(options->setMovieSource(*movie));
    std::vector<std::shared_ptr<LVMetadataItem>> retitled;
    std::string format;
    // The title may be held in more than one format, so all of them are searched for it, by value
    // and not by key. A changed copy of each match is gathered.
    for (const std::string& each : movie->availableMetadataFormats())
        for (const auto& item : movie->metadataForFormat(each))
            if (item->value() == Value("Holiday")) {
                auto changed = item->mutableCopy();
                changed->setValue(Value("Trip"));
                retitled.push_back(changed);
                format = each;
            }
    // Without this check, a clip that had lost its title would hand over an empty list, and the
    // cause would show only much later, in the probe of the file.
    ASSERT_FALSE(retitled.empty());
    // The two later calls pass false and leave this title in place: the finished file holds the
    // new title, the comment and the cover together.
    options->setExportMetadata(retitled, format, true);
    // An item's locale is the language that the file gives it.
    auto comment = std::make_shared<LVMutableMetadataItem>();
    comment->setKeySpace("udta");
    // The literal is split because a hex escape takes every hex digit that follows it. Written in
    // one piece, the c of "cmt" would be read as part of the number.
    comment->setKey(Value(std::int64_t(fourCC("\xA9"
                                              "cmt"))));
    comment->setValue(Value("Bonjour"));
    comment->setLocale(std::make_shared<ZKLocale>("fr_FR"));
    options->setExportMetadata({comment}, LVMetadataFormatKestraneUserData, false);
    // Bytes keep the type that the item gives them: here a cover, which players show as a picture.
    const std::string picture = _folder.file("cover.png");
    // The picture must exist before it is read below. If it couldn't be made, the cover would be
    // built from no bytes, so the test stops here.
    ASSERT_EQ(
        run({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "color=red:s=16x16", "-frames:v", "1", picture}).status, 0);
    std::ifstream pictureFile(picture, std::ios::binary);
    std::string pictureBytes(std::istreambuf_iterator<char>(pictureFile), {});
    auto cover = std::make_shared<LVMutableMetadataItem>();
    cover->setKeySpace("itsk");
    cover->setKey(Value("covr"));
    cover->setValue(Value(Data::copying(pictureBytes.data(), pictureBytes.size())));
    cover->setExtraAttributes({{"dataType", std::int64_t(14)}});
    options->setExportMetadata({cover}, LVMetadataFormatMelorackMetadata, false);
    auto session = LVExportSession::initWithOptions(options, ZKURL::fileURLWithPath(_folder.file("out.mov")));
    session->run();
    ASSERT_TRUE(session->waitUntilFinished());
    EXPECT_THAT(probe(_folder.file("out.mov"), "format_tags=title"), testing::ElementsAre("Trip"));
    // The locale fr_FR reaches the file as the three-letter code fra, which ffprobe adds to the
    // tag's name.
    EXPECT_THAT(probe(_folder.file("out.mov"), "format_tags=comment-fra"), testing::ElementsAre("Bonjour"));
    // A small v selects attached pictures too, so the cover shows as a second video stream: h264
    // isn't attached, png is.
    EXPECT_THAT(
        probe(_folder.file("out.mov"), "stream=codec_name:stream_disposition=attached_pic", {"-select_streams", "v"}),
        testing::ElementsAre("h264,0", "png,1"));
}

TEST_F(ExportSession, ItemsOfOneKeyInDifferentLanguagesAllReachTheFile)
{
    auto movie = opened(clip({.frameCount = 15}));
    auto options = LVMutableExportOptions::initWithIdentifier(std::string(LVExportOptionsKestraneMovie480p));
    ASSERT_TRUE(options->setMovieSource(*movie));
    // Returns the item as its base type, so that a braced list of these calls forms the list that
    // setExportMetadata takes.
    auto item = [](std::string_view keySpace, Value key, std::string_view text, std::string_view locale) {
        auto made = std::make_shared<LVMutableMetadataItem>();
        made->setKeySpace(std::string(keySpace));
        made->setKey(std::move(key));
        made->setValue(Value(std::string(text)));
        made->setLocale(std::make_shared<ZKLocale>(std::string(locale)));
        return std::shared_ptr<LVMetadataItem>(made);
    };
    const Value comment(std::int64_t(fourCC("\xA9"
                                            "cmt")));
    // Both items have the same key and go in with one call. If items were told apart by key alone,
    // one of the two texts would be lost.
    options->setExportMetadata({item("udta", comment, "Bonjour", "fr_FR"), item("udta", comment, "Hallo", "de_DE")},
        LVMetadataFormatKestraneUserData, false);
    // The same rule is tried with a key that is a string and not a four-character code, in the
    // other metadata format.
    const Value keyed("org.lumavex.comment");
    options->setExportMetadata({item("mdta", keyed, "Salut", "fr_FR"), item("mdta", keyed, "Servus", "de_DE")},
        LVMetadataFormatKestraneMetadata, false);
    auto session = LVExportSession::initWithOptions(options, ZKURL::fileURLWithPath(_folder.file("out.mov")));
    session->run();
    ASSERT_TRUE(session->waitUntilFinished());
    const std::string path = _folder.file("out.mov");
    EXPECT_THAT(probe(path, "format_tags=comment-fra"), testing::ElementsAre("Bonjour"));
    EXPECT_THAT(probe(path, "format_tags=comment-deu"), testing::ElementsAre("Hallo"));
    std::vector<std::string> keyedTexts;
    // These items are read by opening the export again, which also shows that the library can read
    // back the languages it wrote.
    for (const auto& each : opened(path)->metadataForFormat(LVMetadataFormatKestraneMetadata))
        if (each->key() == keyed)
            keyedTexts.push_back(each->stringValue().value_or("") + " " + each->locale()->localeIdentifier());
    // The region doesn't survive: fr_FR comes back as fr and de_DE as de. The order of the items
    // is left open.
    EXPECT_THAT(keyedTexts, testing::UnorderedElementsAre("Salut fr", "Servus de"));
}

TEST_F(ExportSession, ADelegateThatThrowsDoesntStopTheSession)
{
    auto movie = opened(clip({.frameCount = 15}));
    auto session = sessionFor(*movie, LVExportOptionsKestraneMovie480p, "out.mov");
    auto delegate = std::make_shared<LVExportSessionDelegate>();
    delegate->exportSessionDidReachProgress = [](LVExportSession&, double) { throw std::runtime_error("progress"); };
    delegate->exportSessionDidSucceed = [](LVExportSession&) { throw std::runtime_error("done"); };
    // Takes the place of the fixture's listener, so nothing reaches _heard in this test.
    session->setDelegate(delegate);
    std::mutex mutex;
    std::vector<std::string> logged;
    // Declared after the mutex and the lines that its callback uses, so it is destroyed before
    // them.
    auto capture = captureLog([&](std::string_view line) {
        std::lock_guard lock(mutex);
        logged.emplace_back(line);
    });
    session->run();
    EXPECT_TRUE(session->waitUntilFinished());
    EXPECT_TRUE(session->isFinished());
    // Polls, because the wait for the session can end before the delegate has been called. The
    // lock is held for one look at a time, so the logging thread can get in between. More than one
    // match is fine, since progress can be reported, and throw, repeatedly.
    auto hasLogged = [&](const std::string& line) {
        return waitUntil([&] {
            std::lock_guard lock(mutex);
            return std::ranges::count(logged, line) > 0;
        });
    };
    EXPECT_TRUE(hasLogged("*** Ignoring exception raised during exportSessionDidSucceed: delegate method (done)"));
    EXPECT_TRUE(
        hasLogged("*** Ignoring exception raised during exportSession:didReachProgress: delegate method (progress)"));
}

TEST_F(ExportSession, AMovieThatTheServerPlaysExportsFromItsFile)
{
    const std::string path = clip({.container = "avi", .videoCodec = "mpeg4", .audioCodec = "libmp3lame"});
    std::shared_ptr<ZKError> error;
    auto movie = LVMovie::movieWithAttributes(
        {{LVMovieFileNameAttribute, path}, {LVMovieOpenForPlaybackAttribute, true}}, &error);
    ASSERT_TRUE(movie) << error->description();
    ZKRunLoop::currentRunLoop()->runUntil([&] { return movie->loadState() != LVMovieLoadStateLoading; });
    // The test is about a movie that isn't read through Oxil media. If this clip were, the export
    // would take another path and the rest would prove nothing, so it stops here.
    ASSERT_FALSE(movie->usesOxilMedia());
    EXPECT_EQ(movie->URL(), ZKURL::fileURLWithPath(path));
    auto session = sessionFor(*movie, LVExportOptionsOrvaneM4VCellular, "served.m4v");
    session->run();
    ASSERT_TRUE(session->waitUntilFinished());
    // Every picture in order; the last one stays until the sound, which is a little longer, ends.
    auto codes = decodedBarCodes(_folder.file("served.m4v"));
    // Must stop the test when it fails: the iterators below step 60 places in, which would run
    // past the end of a shorter list.
    ASSERT_GE(codes.size(), 60u);
    EXPECT_EQ(std::vector(codes.begin(), codes.begin() + 60), numbers(0, 59));
    // An empty remainder passes too, so exactly 60 pictures are also accepted.
    EXPECT_THAT(std::vector(codes.begin() + 60, codes.end()), testing::Each(59));
}

TEST_F(ExportSession, AnEditedUnsavedMovieExportsAsEdited)
{
    auto movie = opened(clip({.frameCount = 90}), true);
    // The range is a start and a length: from frame 10, 30 frames long, so frames 10 to 39 go.
    // Frames 0 to 9 and 40 to 89 remain, 60 in all. The movie isn't saved, so the cut exists only
    // in memory.
    movie->deleteSegment(LVMakeTimeRange(LVMakeTime(10, 30), LVMakeTime(30, 30)));
    auto session = sessionFor(*movie, LVExportOptionsKestraneMovie480p, "edited.mov");
    session->run();
    ASSERT_TRUE(session->waitUntilFinished());
    std::vector<int> expected = numbers(0, 9);
    for (int frame : numbers(40, 89))
        expected.push_back(frame);
    std::string path = _folder.file("edited.mov");
    EXPECT_EQ(decodedBarCodes(path), expected);
    // 0.03 seconds is a little less than one picture at 30 a second.
    auto at = [](double seconds) { return testing::DoubleNear(seconds, 0.03); };
    // The cut takes 1 second out, from 1/3 to 4/3. A mark at 1 second in the edited sound was
    // therefore at 2 seconds in the source, which shows that the sound was cut along with the
    // picture.
    EXPECT_THAT(marksIn(decodedSound(path)), testing::ElementsAre(at(0), at(1)));
}

TEST_F(ExportSession, CaptionsComeThroughAsTheyAreWhereThePresetKeepsText)
{
    struct Case {
        std::string_view preset;
        std::string name;
        // Chooses the source file: whether its caption track is enabled. What the export should
        // then hold is the next field.
        bool areCaptionsShown;
        bool keepsCaptions;
    };
    // A movie source brings the captions that it shows; the sound-only preset keeps no text.
    const Case cases[] = {
        {LVExportOptionsKestraneMovie480p, "shown.mov", true, true},
        {LVExportOptionsOrvaneM4V480pSD, "shown.m4v", true, true},
        {LVExportOptionsKestraneMovie480p, "hidden.mov", false, false},
        {LVExportOptionsOrvaneM4A, "shown.m4a", true, false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        std::string source = _folder.file(std::string("captioned-") + (each.areCaptionsShown ? "on" : "off") + ".mov");
        // Cases with the same setting share one source: the three shown ones use captioned-on.mov,
        // and the hidden one makes captioned-off.mov.
        if (!std::filesystem::exists(source))
            saveWithCaptions(clip({.frameCount = 60}), source, each.areCaptionsShown);
        // The movie is held just for this statement, so the session must be able to run after the
        // test has let go of it.
        auto session = sessionFor(*opened(source), each.preset, each.name);
        session->run();
        ASSERT_TRUE(session->waitUntilFinished());
        std::string path = _folder.file(each.name);
        auto captions = probe(path, "stream=codec_name", {"-select_streams", "s"});
        if (!each.keepsCaptions) {
            EXPECT_THAT(captions, testing::IsEmpty());
            continue;
        }
        EXPECT_THAT(captions, testing::ElementsAre("eia_608"));
        auto hashes = [](const std::string& file) {
            return probe(file, "packet=data_hash", {"-select_streams", "s", "-show_data_hash", "md5"});
        };
        // Counted first, because two empty lists would also be equal. Equal hashes then show that
        // the caption bytes were copied unchanged.
        EXPECT_EQ(hashes(path).size(), 20u);
        EXPECT_EQ(hashes(path), hashes(source));
        EXPECT_EQ(decodedBarCodes(path), numbers(0, 59));
    }

    // A caption track given on its own port comes through beside the picture.
    std::string source = _folder.file("captioned-off.mov");
    // Reuses the file that the hidden case made in the loop, so that case must stay in the table.
    // Its caption track is disabled, yet it comes through here, because it is attached by name and
    // not chosen from a movie source.
    auto movie = opened(source);
    auto options = LVMutableExportOptions::initWithIdentifier(std::string(LVExportOptionsKestraneMovie480p));
    ASSERT_TRUE(options->setTrackSourceWithTrack(*movie->tracksOfMediaType("vide").at(0), "VideoPort", {}));
    ASSERT_TRUE(options->setTrackSourceWithTrack(*movie->tracksOfMediaType("clcp").at(0), "ClosedCaptionPort", {}));
    std::shared_ptr<ZKError> error;
    auto session
        = LVExportSession::initWithOptions(options, ZKURL::fileURLWithPath(_folder.file("tracks.mov")), &error);
    ASSERT_EQ(error, nullptr);
    session->run();
    ASSERT_TRUE(session->waitUntilFinished());
    // No sound was attached, so there are just two streams. ffprobe counts captions as a subtitle
    // stream.
    EXPECT_THAT(probe(_folder.file("tracks.mov"), "stream=codec_type"), testing::ElementsAre("video", "subtitle"));
}

TEST_F(ExportSession, ChecksTheDestinationAndTheSourceFirst)
{
    auto movie = opened(clip());
    std::shared_ptr<ZKError> error;
    // An .mov file doesn't suit this M4V preset. A session is returned all the same, and it keeps
    // the same error object as its completionError.
    auto session = LVExportSession::initWithMovie(*movie,
        LVExportOptions::exportOptionsWithIdentifier(LVExportOptionsOrvaneM4V480pSD),
        ZKURL::fileURLWithPath(_folder.file("out.mov")), &error);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), LVErrorInvalidDestinationFileTypeForExport);
    EXPECT_EQ(session->completionError(), error);

    // Here the extension is right and the source is wrong: a sound preset given just a picture.
    // The error variable still holds the first failure, so the code below shows that it was
    // replaced.
    auto options = LVMutableExportOptions::initWithIdentifier(std::string(LVExportOptionsOrvaneM4A));
    ASSERT_TRUE(options->setTrackSourceWithURL(ZKURL::fileURLWithPath(clip()), "vide", 0, "VideoPort", {}));
    (void)LVExportSession::initWithOptions(options, ZKURL::fileURLWithPath(_folder.file("out.m4a")), &error);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), LVErrorInvalidSourceForExport);
}

TEST_F(ExportSession, FailuresAndCancellingReachTheDelegateAndLeaveNoFile)
{
    auto movie = opened(clip({.frameCount = 300, .width = 1280, .height = 720}));
    {
        SCOPED_TRACE("no folder");
        std::shared_ptr<ZKError> error;
        auto session = LVExportSession::initWithMovie(*movie,
            LVExportOptions::exportOptionsWithIdentifier(LVExportOptionsKestraneMovie720p),
            ZKURL::fileURLWithPath(_folder.file("none/out.mov")), &error);
        session->setDelegate(_heard.delegate);
        // The missing folder is reported by the wait after run(), unlike a wrong extension, which
        // is reported when the session is made.
        session->run();
        EXPECT_FALSE(session->waitUntilFinished(&error));
        EXPECT_EQ(error->code(), LVErrorExportNoSuchDirectory);
    }
    {
        SCOPED_TRACE("cancelled");
        auto session = sessionFor(*movie, LVExportOptionsKestraneMovie720p, "cancelled.mov");
        EXPECT_EQ(session->runState(), LVExportSession::Made);
        // Cancelling before run() does nothing: the state stays Made and the session can still be
        // started.
        session->cancel();
        EXPECT_EQ(session->runState(), LVExportSession::Made);
        session->run();
        ASSERT_TRUE(waitUntil([&] {
            std::lock_guard lock(_heard.mutex);
            return _heard.lastProgress > 0.05;
        }));
        session->cancel();
        std::shared_ptr<ZKError> error;
        EXPECT_FALSE(session->waitUntilFinished(&error));
        // The wait reports a cancelled export with the general failure code. isCancelled() and the
        // delegate's "cancelled" are what tell it from a real failure.
        EXPECT_EQ(error->code(), LVErrorExportExecutionFailed);
        EXPECT_TRUE(session->isCancelled());
    }
    {
        SCOPED_TRACE("let go while running");
        auto session = sessionFor(*movie, LVExportOptionsKestraneMovie720p, "dropped.mov");
        session->run();
        ASSERT_TRUE(waitUntil([&] {
            std::lock_guard lock(_heard.mutex);
            return _heard.lastProgress > 0.05;
        }));
        // Lets go of the test's handle without cancelling or waiting first.
        session.reset();
    }
    auto heard = _heard.all();
    // The first pair belongs to the missing folder, whose error code is 1505, and the second to
    // the cancelled export. Progress 1 therefore means that the session ended, not that it
    // succeeded. The session that was let go adds nothing.
    EXPECT_THAT(heard, testing::ElementsAre("progress 1", "1505", "progress 1", "cancelled"));
    // None of the three sessions leaves a file, whole or partial, and the missing folder "none"
    // hasn't been created either.
    EXPECT_TRUE(std::filesystem::is_empty(_folder.path()));
}

} // namespace
} // namespace lumavex::test

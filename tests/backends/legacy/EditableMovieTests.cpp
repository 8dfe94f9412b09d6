/*
 * Runs the library's editing calls against the real movie server and compares what the movie then
 * shows with plain lists of frame numbers. The test clips carry their frame number as a bar code
 * in the picture, so an edit, an undo or a saved file can be checked frame by frame. Edits return
 * no result of their own: a refusal is picked up later from the movie's `status()` and from the
 * log. Several tests also end the server or remove a file underneath the movie to see what remains
 * usable.
 */
#include <lumavex/backends/legacy/LVMedia.h>
#include <lumavex/backends/legacy/LumavexServerController.h>
#include <lumavex/backends/legacy/MovieCommands.h>
#include <lumavex/backends/legacy/ServerCalls.h>
#include <lumavex/platform/base/Files.h>
#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/base/Log.h>
#include <tests/backends/legacy/EditableMovies.h>
#include <tests/backends/legacy/SendingUnserved.h>
#include <tests/backends/modern/Playback.h>
#include <tests/support/Clips.h>
#include <tests/support/Frames.h>
#include <tests/support/Process.h>
#include <tests/support/TemporaryDirectory.h>
#include <tests/support/Wait.h>

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <gmock/gmock.h>
#include <lumavex/lumavex.h>
#include <mutex>
#include <random>
#include <unistd.h>

namespace lumavex::test {
namespace {

TEST(EditableMovie, DescribesItsFile)
{
    std::string path = clip({.chapters = {"One", "Two"}, .options = {"-metadata", "title=Holiday"}});
    auto movie = openEditable(path);
    EXPECT_TRUE(movie->usesKestrane());
    EXPECT_EQ(movie->fileName(), path);
    EXPECT_EQ(movie->displayName(), "Holiday");
    EXPECT_EQ(movie->naturalSize(), DWSize(160, 96));
    // The tolerance is just under one frame, which lasts 0.033 seconds at 30 frames a second.
    EXPECT_NEAR(secondsOf(movie->duration()), 2, 0.03);
    ASSERT_EQ(movie->chapters().size(), 2);
    EXPECT_EQ(secondsOf(movie->chapters()[1][LVMovieChapterStartTime].to<LVTime>()), 1);
    EXPECT_EQ(movie->frameImageAtTime(frames(3))->size(), DWSize(160, 96));

    auto video = movie->tracks().at(0);
    EXPECT_EQ(video, movie->trackByID(1));
    EXPECT_EQ(video->movie(), movie);
    EXPECT_EQ(video->mediaType(), "vide");
    EXPECT_EQ(video->frameRate(), 30);
    EXPECT_EQ(video->media()->sampleCount(), 60);
    EXPECT_GE(secondsOf(video->media()->duration()), 2);
    EXPECT_EQ(video->media()->track(), video);
}

TEST(EditableMovie, AFileThatTheModernEngineRefusesPlaysHere)
{
    auto movie = openForPlayback(
        clip({.container = "avi", .frameCount = 15, .videoCodec = "mpeg4", .bFrames = 0, .audioCodec = ""}));
    ASSERT_TRUE(movie->usesKestrane());
    Heard ends(movie, LVMovieDidEndNotification);
    struct Consumer : LVImageConsumer {
        // Written where frames are delivered and polled by the test, hence atomic. It starts at -1
        // so that the arrival of frame 0 can be told from no frame at all.
        std::atomic<int> latest = -1;
        void setImageBuffer(const PXImageBufferRef& frame, HostTime) override
        {
            latest = readBarCode(dynamic_cast<PXPixelBuffer&>(*frame));
        }
        void flushImageBuffersAfterHostTime(HostTime) override { }
    };
    auto consumer = std::make_shared<Consumer>();
    movie->addImageConsumer(consumer);
    EXPECT_TRUE(waitUntil([&] { return consumer->latest == 0; }));
    movie->step(3);
    EXPECT_TRUE(waitUntil([&] { return consumer->latest == 3; }));
    movie->play();
    // The end notice and the last picture may arrive in either order, so both are awaited. The
    // clip has 15 frames, which makes the last one 14.
    EXPECT_TRUE(waitUntil([&] { return !ends.empty() && consumer->latest == 14; }));
    EXPECT_EQ(movie->rate(), 0);
}

TEST(EditableMovie, RandomEditsAndUndosMatchAListOfFramesBeforeAndAfterSaving)
{
    auto movie = openEditable(clip({.audioCodec = ""}));
    // `model` is the list of frame numbers that the movie should show, and `scrap` mirrors what
    // the last cut put aside for pasting.
    std::vector<int> model = numbers(0, 59), scrap;
    std::vector<std::pair<LVMovieEditState, std::vector<int>>> history;
    // The fixed seed gives the same sequence of edits on every run, so a failing step can be
    // reproduced.
    std::mt19937 random(7);
    for (int step = 0; step < 30; ++step) {
        // The state is saved before the edit of this step, paired with the list that belongs to
        // it.
        history.emplace_back(movie->newMovieEditState(), model);
        // The range stays inside the movie: with 60 frames and `first` at 55, five frames remain,
        // so `count` lies between 1 and 5. Otherwise it goes up to 9.
        int first = int(random() % model.size()),
            count = 1 + int(random() % std::min<std::size_t>(model.size() - first, 9));
        auto from = model.begin() + first;
        // Cutting needs more than 20 frames and takes at most 9, so at least 12 remain and the
        // modulo above never divides by zero. A cut or paste that isn't possible falls through to
        // the undo branch.
        if (int kind = int(random() % 4); kind == 0 && model.size() > 20) {
            movie->setSelection(span(first, count));
            movie->doCutOperation();
            // The scrap has to be filled before the erase, which invalidates `from`.
            scrap.assign(from, from + count);
            model.erase(from, from + count);
        } else if (kind == 1 && !scrap.empty()) {
            movie->setCurrentTime(frames(first));
            movie->doPasteOperation();
            model.insert(from, scrap.begin(), scrap.end());
        } else if (kind == 2) {
            // The movie is its own source, and the inserted frames may land inside the copied
            // range. Copying three frames of 0 1 2 3 to position 1 has to give 0 0 1 2 1 2 3.
            movie->insertSegmentOfMovie(movie, span(first, count), frames(1));
            // A vector can't insert a range of its own elements, so the frames are copied out
            // first.
            std::vector<int> copied(from, from + count);
            model.insert(model.begin() + 1, copied.begin(), copied.end());
        } else {
            // Picks one of the last three saved states. The newest was saved in this very step, so
            // choosing it changes nothing, while the one before it takes back one step. In this
            // branch `frames` is the saved list and hides the function of that name.
            const auto& [state, frames]
                = history[history.size() - 1 - random() % std::min<std::size_t>(history.size(), 3)];
            movie->useMovieEditState(state);
            model = frames;
        }
        // Compares the lengths as times, so a different time scale doesn't matter. Checking at
        // each step shows which edit went wrong, while the slower comparison of pictures waits for
        // the end.
        ASSERT_EQ(LVTimeCompare(movie->duration(), frames(std::ssize(model))), 0) << "step " << step;
    }
    EXPECT_EQ(barCodesOf(*movie), model);

    TemporaryDirectory directory;
    // Both kinds of file must read back alike: the flattened one and the one that isn't flattened,
    // which replaces it at the same path.
    for (bool flattens : {true, false}) {
        ASSERT_TRUE(movie->writeToFile(directory.file("out.mov"), {{LVMovieFlatten, flattens}}));
        EXPECT_EQ(barCodesOf(*openEditable(directory.file("out.mov"))), model);
    }
    EXPECT_EQ(barCodesOf(*LVMovie::movieWithData(*movie->movieFormatRepresentation())), model);
}

TEST(EditableMovie, SavesOverItsOwnFileAndCanStillUndo)
{
    TemporaryDirectory directory;
    std::string path = directory.file("own.mp4");
    // Works on a copy, as saving would otherwise overwrite the clip itself.
    std::filesystem::copy(clip(), path);
    auto movie = openEditable(path);
    auto before = movie->newMovieEditState();
    movie->deleteSegment(span(7, 31));
    movie->setCopyright("Ours");
    EXPECT_TRUE(movie->isChanged());
    ASSERT_TRUE(movie->updateMovieFile());
    EXPECT_FALSE(movie->isChanged());
    // Deleting 31 frames from frame 7 on removes 7 to 37, which leaves 0 to 6 and 38 to 59.
    EXPECT_EQ(decodedBarCodes(path), joined({numbers(0, 6), numbers(38, 59)}));
    EXPECT_EQ(openEditable(path)->copyright(), "Ours");

    movie->useMovieEditState(before);
    // Frame 20 is no longer in the saved file, yet the earlier state must still be able to show
    // it.
    EXPECT_EQ(barCodeAt(*movie, 20), 20);
    movie->setEditable(false);
    movie->deleteSegment(span(0, 30));
    // The edit was refused. Had it gone through, frame 20 would now show 50.
    EXPECT_EQ(barCodeAt(*movie, 20), 20);
}

/// While it lives, the library's log is silenced, as a program silences it, and kept here instead, and
/// our standard error, the terminal, goes to a file. A server that runs already is ended first, so that
/// the one that the test starts has that terminal too.
class SilencedLog {
public:
    SilencedLog()
        : _saved(dup(STDERR_FILENO))
    {
        // A running server keeps the standard error that it was started with, so redirecting ours
        // wouldn't reach it. Waiting until the controller reports no process makes sure that the
        // next use starts a new one.
        auto& controller = LumavexServerController::sharedServerController();
        if (int running = controller.serverProcessIdentifier()) {
            kill(running, SIGKILL);
            EXPECT_TRUE(waitUntil([&] { return controller.serverProcessIdentifier() == 0; }));
        }
        // Text that is still buffered belongs to the real terminal and has to leave before the
        // descriptor changes.
        std::fflush(stderr);
        int file = open(_directory.file("terminal").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        dup2(file, STDERR_FILENO);
        close(file);
    }
    ~SilencedLog()
    {
        // Flushing first sends buffered text to the file and not to the restored terminal.
        std::fflush(stderr);
        dup2(_saved, STDERR_FILENO);
        close(_saved);
    }
    SilencedLog(const SilencedLog&) = delete;
    SilencedLog& operator=(const SilencedLog&) = delete;

    [[nodiscard]] std::string terminal() const
    {
        std::ifstream file(_directory.file("terminal"));
        return {std::istreambuf_iterator<char>(file), {}};
    }

    /// Whether the log comes to hold the line, which from the server takes a moment to arrive.
    [[nodiscard]] bool receives(const std::string& line) const
    {
        return waitUntil(
            [&] {
                // The lock is taken anew for each look, so lines can be added between two looks.
                std::scoped_lock lock(_mutex);
                return std::ranges::find(_lines, line) != _lines.end();
            },
            10);
    }

private:
    TemporaryDirectory _directory;
    int _saved;
    mutable std::mutex _mutex;
    /// Guarded by `_mutex`, as the server's lines arrive on a thread of their own.
    std::vector<std::string> _lines;
    // Declared last, so the mutex and the list exist before the first line can arrive, and the
    // capture ends before they are destroyed.
    const Subscription _capture = captureLog([this](std::string_view line) {
        std::scoped_lock lock(_mutex);
        _lines.emplace_back(line);
    });
};

/// The line that the server logs for a one-way routine that it refused, which names the program that it serves.
std::string refusalLine(std::string_view routine, const LVMovie& movie, std::string_view reason)
{
    return formatString("LumavexServer for %s: %s for proxy %u was refused: %s", program_invocation_short_name, routine,
        movie.proxy(), reason);
}

TEST(EditableMovie, AnEditThatTheServerRefusesLeavesItsStatusOnceAndALineInTheLibrarysLogAlone)
{
    SilencedLog log;
    // Opened for editing, as it is unless opened for playback, but not made editable.
    auto movie = LVMovie::movieWithFile(clip());
    ASSERT_TRUE(movie);
    // The call has no result to check, so the refusal is kept for `status()`. Reading it clears
    // it, which is why the second read below gives `noErr`.
    movie->deleteSegment(span(0, 30));
    EXPECT_EQ(movie->status(), errEditingNotAllowed);
    EXPECT_EQ(movie->status(), noErr);
    EXPECT_TRUE(log.receives(refusalLine("deleteSegment", *movie, "The movie isn’t editable (status -2030).")));
    EXPECT_EQ(log.terminal(), "");
    EXPECT_EQ(barCodeAt(*movie, 20), 20);

    movie->setEditable(true);
    // The range starts one second before the movie (-600 at a scale of 600), which is refused. The
    // valid deletion after it still takes effect, so frame 0 shows 1, but it doesn't wipe out the
    // stored refusal.
    movie->insertEmptySegmentAt({LVMakeTime(-600, 600), frames(2)});
    movie->deleteSegment(span(0, 1));
    EXPECT_EQ(movie->status(), errInvalidTime);
    EXPECT_EQ(barCodeAt(*movie, 0), 1);
    EXPECT_EQ(log.terminal(), "");
}

TEST(EditableMovie, AOneWayRoutineThatNoHandlerTakesLeavesItsStatusAndALogLine)
{
    SilencedLog log;
    auto movie = openEditable(clip());
    // This routine is sent although the server has no handler for it. The immediate result is
    // ignored because the refusal has to show up in the movie's status.
    std::ignore = callServerForStatus(sentAnyway(routine::appendSelectionFromMovie), movie->proxy(), movie->proxy());
    EXPECT_EQ(movie->status(), errUnknownRoutine);
    EXPECT_TRUE(log.receives(
        refusalLine("appendSelectionFromMovie", *movie, "The movie server doesn’t take this request (status -303).")));

    // Of two refusals that nobody has asked about yet, the first is kept.
    movie->setEditable(false);
    movie->deleteSegment(span(0, 30));
    std::ignore = callServerForStatus(sentAnyway(routine::appendSelectionFromMovie), movie->proxy(), movie->proxy());
    EXPECT_EQ(movie->status(), errEditingNotAllowed);
    EXPECT_EQ(movie->status(), noErr);

    // A setter is named by its property, and a code that no handler knows has a status of its own.
    auto video = movie->tracks().at(0);
    std::ignore = setTimeOnServerWithSelector(selector::currentTime, video->proxy(), LVZeroTime);
    // The call was addressed to the track, and the status of its movie reports the refusal all the
    // same.
    EXPECT_EQ(movie->status(), errInvalidArgument);
    EXPECT_TRUE(log.receives(formatString("LumavexServer for %s: Setting currentTime for proxy %u was refused: %s",
        program_invocation_short_name, video->proxy(), "A required value is missing or not valid (status -50).")));
    std::ignore = setBOOLOnServerWithSelector(true, wire::BoolSelector {999}, movie->proxy());
    EXPECT_EQ(movie->status(), errUnknownSelector);
    EXPECT_TRUE(
        log.receives(refusalLine("setBOOL", *movie, "The movie server doesn’t know this property (status -305).")));
}

TEST(EditableMovie, ASetterNeitherSendsWhatTheServerDoesntAnswerNorCutsAValueShort)
{
    SilencedLog log;
    auto movie = openEditable(clip());
    auto video = movie->tracks().at(0);
    // Calls that the server doesn't answer aren't sent, so they leave nothing for the status.
    video->setBassGain(3);
    video->setTrebleGain(-3);
    movie->executeWiredActionsAtTime(frames(1));
    EXPECT_FALSE(movie->isMIAM());
    EXPECT_EQ(movie->status(), noErr);

    const auto scale = movie->timeScale();
    video->setLanguage(7);
    struct Case {
        std::function<void()> set;
        std::string_view method;
    };
    // These values lie outside the signed 32-bit range. Cut to 32 bits, 5,000,000,000 would turn
    // into the plausible 705,032,704, and the two shifted values into 0, so a silent cut would be
    // hard to notice.
    const Case cases[] = {
        {[&] { movie->setTimeScale(5'000'000'000); }, "setTimeScale"},
        {[&] { movie->setTimeScale(-5'000'000'000); }, "setTimeScale"},
        {[&] { video->setLanguage(std::int64_t(1) << 33); }, "setLanguage"},
        {[&] { movie->setPosterTime(LVTime {1, std::int64_t(1) << 40, 0}); }, "setPosterTime"},
    };
    for (const auto& [set, method] : cases) {
        set();
        // Here the refusal comes from the library before anything is sent, but it is reported once
        // through the same status.
        EXPECT_EQ(movie->status(), errValueDoesNotTravel) << method;
        EXPECT_EQ(movie->status(), noErr) << method;
        EXPECT_TRUE(log.receives(
            std::string(method) + " was refused: The value is too large to be sent to the movie server (status -306)."))
            << method;
    }
    EXPECT_EQ(movie->timeScale(), scale);
    EXPECT_EQ(video->language(), 7);
    EXPECT_EQ(movie->posterTime(), LVMakeTime(0, scale));

    // What fits goes through whole.
    movie->setTimeScale(2'000'000'000);
    EXPECT_EQ(movie->timeScale(), 2'000'000'000);
    EXPECT_EQ(movie->status(), noErr);
}

TEST(EditableMovie, ChangesByKeyAreUndoneThroughTheMoviesManager)
{
    auto movie = openEditable(clip());
    // Set before the movie has an undo manager, so this change is the state to which the undo
    // returns.
    movie->setCopyright("Theirs");
    auto manager = std::make_shared<ZKUndoManager>();
    movie->setUndoManager(manager);
    // Names the keys whose changes are recorded, for the movie as well as its tracks.
    movie->setUndoAttributes({{LVMovieCopyrightAttribute, true}, {LVTrackVolumeAttribute, true}});
    auto sound = movie->tracksOfMediaType(LVMediaTypeSound).at(0);
    movie->setAttribute("Ours", LVMovieCopyrightAttribute);
    sound->setAttribute(0.25, LVTrackVolumeAttribute);
    EXPECT_EQ(movie->copyright(), "Ours");
    EXPECT_EQ(sound->volume(), 0.25f);

    // One undo takes back both changes, the movie's and the track's, and one redo brings both
    // back. The volume 0.25 is exact as a float, so it can be compared with equality.
    manager->undo();
    EXPECT_EQ(movie->copyright(), "Theirs");
    EXPECT_EQ(sound->volume(), 1);
    manager->redo();
    EXPECT_EQ(movie->copyright(), "Ours");
    EXPECT_EQ(sound->volume(), 0.25f);
}

TEST(EditableMovie, AFailedSaveSaysWhyAndLeavesTheDestination)
{
    TemporaryDirectory directory;
    auto movie = openEditable(clip());
    std::shared_ptr<ZKError> error;
    EXPECT_FALSE(movie->writeToFile(directory.file("no/folder.mov"), {{LVMovieFlatten, true}}, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->status(), errFileNotFound);
    // A failed save must leave no partial or temporary file in the folder either.
    EXPECT_TRUE(std::filesystem::is_empty(directory.path()));

    // Without a path there is nothing to ask the server, and the caller's error is left as it was.
    auto earlier = error;
    EXPECT_FALSE(movie->writeToFile("", {{LVMovieFlatten, true}}, &error));
    EXPECT_EQ(error, earlier);
}

TEST(EditableMovie, FollowsOnlyTheReferencesThatItsPolicyAllows)
{
    TemporaryDirectory directory;
    std::string path = directory.file("reference.mov");
    ASSERT_TRUE(openEditable(clip())->writeToFile(path, {{LVMovieFlatten, false}}));
    // A movie that doesn't open and one that opens without its pictures both count as not showing
    // its media. Opening synchronously means that loading is done when the frame is read.
    auto showsItsMedia = [&](std::string_view key, bool value) {
        auto movie = LVMovie::movieWithAttributes(
            {{LVMovieFileNameAttribute, path}, {LVMovieOpenAsyncOKAttribute, false}, {key, value}});
        return movie && barCodeAt(*movie, 5) == 5;
    };
    // With the restriction switched off the reference is followed, which shows that the refusals
    // below come from the policy and not from a broken file.
    EXPECT_TRUE(showsItsMedia(LVSecurityPolicyNoLocalToLocalSiteAttribute, false));
    EXPECT_FALSE(showsItsMedia(LVSecurityPolicyNoLocalToLocalSiteAttribute, true));
    EXPECT_FALSE(showsItsMedia(LVSecurityPolicySelfContainedAttribute, true));
    EXPECT_FALSE(showsItsMedia(LVMovieResolveDataRefsAttribute, false));
}

TEST(EditableMovie, ItsStatusSaysWhyTheSamplesThatItRefersToAreMissing)
{
    TemporaryDirectory directory;
    // The media is a copy, because the test removes it later.
    std::filesystem::copy(clip(), directory.file("media.mp4"));
    std::string path = directory.file("reference.mov");
    ASSERT_TRUE(openEditable(directory.file("media.mp4"))->writeToFile(path, {{LVMovieFlatten, false}}));
    auto whole = openEditable(path);
    EXPECT_EQ(whole->status(), noErr);
    EXPECT_FALSE(whole->loadStateError());

    std::filesystem::remove(directory.file("media.mp4"));
    auto missing = openEditable(path);
    // The movie file itself still opens. The status is what tells that its samples can't be found.
    EXPECT_NE(missing->status(), noErr);
    EXPECT_FALSE(missing->allMediaDataReferencesReferenceAllowedFileSystemEntities());
}

TEST(EditableMovie, TheServerLetsGoOfReleasedMovies)
{
    auto kept = openEditable(clip());
    // Counts the open files of one server process, whose number is looked up once while `kept` is
    // open. Were the server replaced, the count would no longer fit.
    auto descriptors = [process = LumavexServerController::sharedServerController().serverProcessIdentifier()] {
        return std::ranges::distance(std::filesystem::directory_iterator("/proc/" + std::to_string(process) + "/fd"));
    };
    ASSERT_EQ(kept->tracks().size(), 2);
    auto before = descriptors();
    for (int round = 0; round < 20; ++round) {
        auto movie = openEditable(clip());
        EXPECT_EQ(movie->tracks().at(0)->media()->sampleCount(), 60);
        EXPECT_EQ(barCodeAt(*movie, round), round);
    }
    // Released movies are let go of by the server a little later, so the count is awaited. It may
    // also fall below the starting value.
    EXPECT_TRUE(waitUntil([&] { return descriptors() <= before; }));
}

TEST(EditableMovie, OutlivesItsServer)
{
    auto movie = openEditable(clip());
    movie->play();
    auto& controller = LumavexServerController::sharedServerController();
    kill(controller.serverProcessIdentifier(), SIGKILL);
    ASSERT_TRUE(waitUntil([&] { return controller.serverProcessIdentifier() == 0; }));
    // With the server gone, getters answer with fixed defaults and don't fail, while calls that
    // can report an error do so.
    EXPECT_EQ(movie->duration(), LVMakeTime(0, 600));
    EXPECT_EQ(_executeCommand(*movie, LVEditCommandCut), errUnsupported);
    EXPECT_EQ(movie->movieMatrix(), LumavexIdentityMatrix);
    EXPECT_EQ(movie->naturalSize(), DWSize());
    EXPECT_EQ(movie->findText("any", 1, LVZeroTime, 0, 0, 0), -1);
    EXPECT_FALSE(movie->containsTrackType(fourCC("vide")));
    std::shared_ptr<ZKError> error;
    EXPECT_FALSE(movie->writeToFile("/nowhere.mov", {}, &error));
    EXPECT_TRUE(error);

    auto next = openEditable(clip());
    // The old movie belongs to the dead server. Neither its edit nor its release may touch the
    // movie of the new one: if the deletion had reached it, frame 5 would show 35.
    movie->deleteSegment(span(0, 30));
    movie = nullptr;
    EXPECT_EQ(barCodeAt(*next, 5), 5);
}

TEST(EditableMovie, TheCutExampleJoinsRangesBetweenKeyFrames)
{
    TemporaryDirectory directory;
    std::string out = directory.file("cut.mp4");
    // After the output come groups of file, start and length in seconds. At 30 frames a second,
    // 0.333333 and 0.7 give 21 frames from frame 10, so 10 to 30. The second clip counts from 100,
    // so 1.1 and 0.5 give 133 to 147.
    auto result = run({builtFile("bin/lumavex-cut"), out, clip(), "0.333333", "0.7", clip({.firstFrame = 100}), "1.1",
        "0.5", clip(), "0.1", "0.1"});
    ASSERT_EQ(result.status, 0) << result.errors;
    auto expected = joined({numbers(10, 30), numbers(133, 147), numbers(3, 5)});
    EXPECT_EQ(decodedBarCodes(out), expected);
    EXPECT_EQ(decodingComplaints(out), "");
    // A start beyond the end of the two-second clip exits with 1, a start that isn't a number with
    // 2.
    EXPECT_EQ(run({builtFile("bin/lumavex-cut"), out, clip(), "5", "1"}).status, 1);
    EXPECT_EQ(run({builtFile("bin/lumavex-cut"), out, clip(), "soon", "1"}).status, 2);
}

} // namespace

} // namespace lumavex::test

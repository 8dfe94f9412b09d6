/*
 * Tests the connection between the library and its movie server: starting it, the order and errors
 * of calls, shared objects, notifications, and questions that the server puts to a movie's
 * delegate. Most tests run on the `ScriptedLink` fixture, whose server dies, stalls or answers on
 * cue. A proxy is the number by which both sides name an object, and many checks make sure that it
 * is released once and never reaches a later server. Where a server has died, assigning `use` anew
 * starts the next one.
 */
#include <lumavex/backends/legacy/LVDelegateController.h>
#include <lumavex/backends/legacy/LVMediaKeys.h>
#include <lumavex/backends/legacy/LVUtilities.h>
#include <lumavex/movie/MovieBackends.h>
#include <lumavex/platform/base/Files.h>
#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/base/Log.h>
#include <lumavex/platform/base/ZKNotificationCenter.h>
#include <tests/backends/legacy/ScriptedLink.h>
#include <tests/backends/legacy/SendingUnserved.h>
#include <tests/support/TemporaryDirectory.h>

#include <csignal>
#include <fstream>
#include <gmock/gmock.h>

namespace lumavex::test {
namespace {

using enum DelegateQuestionType;

// Signal 0 delivers nothing and merely asks whether the process exists. One that has ended but
// hasn't been waited for by its parent still counts as existing.
bool isGone(int process) { return kill(process, 0) != 0; }

// Collects the contents of notifications while it lives. The callback holds `this`, so an object
// must stay where it was made. The list is declared before the subscription, so it is ready when
// the first notice arrives and outlives the subscription.
struct Heard {
    explicit Heard(std::string_view name, const std::shared_ptr<const ZKObject>& sender = nullptr)
        : observation(ZKNotificationCenter::defaultCenter().addObserver(
              name, sender, [this](const ZKNotification& note) { infos.push_back(note.userInfo); }))
    {
    }
    std::vector<Dictionary> infos;
    Subscription observation;
};

TEST(LumavexServer, StartsOnceAndAnswersUnsentRoutinesWithAnError)
{
    auto& controller = LumavexServerController::sharedServerController();
    controller.setServiceName(handshake::serviceName);
    Heard starts(LumavexServerDidStartNotification);
    // Both results are kept, so the server has two users at once, yet a single start is announced.
    auto first = controller.startUsingServer();
    auto second = controller.startUsingServer();
    EXPECT_EQ(starts.infos.size(), 1u);
    EXPECT_EQ(callServerForStatus(sentAnyway(routine::shutdownServer)).status, errUnknownRoutine);
    // No object has this number, so the release is refused and not ignored.
    EXPECT_EQ(callServerForStatus(routine::releaseProxy, 12345).status, errInvalidArgument);
}

TEST(LinkStatuses, EachStatusThatTheLinkGivesHasASentence)
{
    const Errstat statuses[] = {errWrongShape, errReplyMismatch, errUnknownRoutine, errBadArguments, errUnknownSelector,
        errValueDoesNotTravel, errServerDied, errSendInvalidData, errSendInvalidDestination, errSendNoResources,
        errReceiveInvalidData, errReceivePortDied, errEditingNotAllowed, errInvalidTrack, errInvalidArgument};
    for (Errstat status : statuses) {
        auto text = LVErrorFromErrstat(status)->localizedDescription();
        // A status without a sentence of its own would show up here as the general wording.
        EXPECT_THAT(text, testing::Not(testing::HasSubstr("The operation failed"))) << std::int32_t(status);
        EXPECT_THAT(
            LVDescriptionOfErrstat(status), testing::EndsWith(formatString("(status %d).", std::int32_t(status))));
    }
}

TEST_F(ScriptedLink, AServerThatCannotStartLeavesDefaults)
{
    std::string log;
    auto capture = captureLog([&](std::string_view line) { log += line; });
    controller.setServiceName("NoSuchServer");
    use = controller.startUsingServer();
    EXPECT_THAT(log, testing::HasSubstr("Failed to initializeServer(), returned 5"));
    EXPECT_EQ(fixedFromServerWithSelector(carried(selector::frameRate), 1), 0x10000u);
    EXPECT_EQ(timeRangeFromServerWithSelector(selector::selection, 1).duration, LVMakeTime(0, 600));
    // The object is made without a server behind it, so its getters have to supply defaults
    // themselves.
    LVMovie_Kestrane movie(1, nullptr);
    EXPECT_EQ(movie.currentTime(), LVMakeTime(0, 600));
    EXPECT_EQ(movie.startTimeOfChapter(0), (LVTime {0, 0, 0}));
    // A failed call gives no array at all, which callers can tell from an empty one.
    EXPECT_FALSE(arrayOfTracksFromServerWithSelector(selector::tracks, 1));
    EXPECT_EQ(LVUtilities::lvUtilities().languageFromLVPreferences(), 32767);
    EXPECT_EQ(LVUtilities::lvUtilities().textEncodingFromLanguageCode(0), 65535);
    EXPECT_TRUE(LVMediaKeys::boolForType("stream", true));

    // A call that found no server says why there is none, in words.
    std::shared_ptr<ZKError> error;
    // `succeeded` turns the failed status into the error object that a caller of the library would
    // get.
    EXPECT_FALSE(succeeded(callServerForStatus(routine::getBOOL, 1, selector::hasVideo).status, nullptr, &error));
    ASSERT_TRUE(error);
    EXPECT_THAT(error->localizedDescription(), testing::StartsWith("The movie server couldn't be started: "));
    EXPECT_THAT(error->localizedDescription(), testing::Not(testing::HasSubstr("error 2")));
}

TEST_F(ScriptedLink, DispatchesInOrderByRoutineSelectorAndKindOfObject)
{
    wire::Proxy movie = newProxy();
    for (int rate = 1; rate <= 2000; ++rate)
        // One-way: the test looks at what the server makes of it.
        std::ignore = setFloatOnServerWithSelector(selector::rate, movie, float(rate));
    // The getter waits for a reply, and it must see the last of the 2000 one-way calls sent before
    // it. An overtaken or lost call would leave another rate.
    EXPECT_EQ(floatFromServerWithSelector(selector::rate, movie), 2000);

    wire::Proxy track = callServer(routine::tracksOfMediaType, movie, "vide").value().at(0);
    // The same selector goes to two kinds of object, and each is answered by its own handler.
    EXPECT_EQ(stringFromServerWithSelector(selector::displayName, movie), "movie");
    EXPECT_EQ(stringFromServerWithSelector(selector::displayName, track), "track");
    EXPECT_EQ(callServerForStatus(routine::getFloat, track, selector::rate).status, errInvalidArgument);
    // A code that only another kind of object knows is a bad argument; one that nothing knows is a code of its own.
    EXPECT_EQ(callServerForStatus(routine::getFloat, movie, selector::volume).status, errUnknownSelector);
    // The media type is required here, so leaving it out is refused by the server instead of being
    // read as an empty text.
    EXPECT_EQ(callServerForStatus(routine::tracksOfMediaType, movie, std::nullopt).status, errInvalidArgument);
    EXPECT_EQ(callServerForStatus(routine::removeChapters, movie).status, errUnsupported);
    // Pairs a routine code with a signature that the server doesn't expect for it, to show that
    // the arguments are checked before the handler runs.
    EXPECT_EQ(callServerForStatus(Routine<float(wire::Proxy)>(7), movie).status, errBadArguments);

    std::shared_ptr<ZKError> error;
    // A long text has to survive the trip in both directions, as the server sends it back inside
    // the error.
    std::string longName(100'000, 'n');
    EXPECT_EQ(callServer(&error, routine::initWithAttributes, Dictionary {{"name", longName}}), 0);
    ASSERT_TRUE(error);
    // Compared inside `EXPECT_TRUE`, so a failure doesn't print 100,000 characters twice.
    EXPECT_TRUE(error->localizedDescription() == longName);
}

TEST_F(ScriptedLink, AServerThatDiesDuringAnOpenIsReportedAsItsDeath)
{
    std::shared_ptr<ZKError> error;
    // The name tells the scripted server to die while it handles the open, before a reply is sent.
    EXPECT_FALSE(LVMovie_Kestrane::initWithAttributes({{"name", "dies"}}, nullptr, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->status(), errServerDied);

    // Opening a file, or making one to write, first has the server make a reference to it.
    for (auto open : {&LVMovie::movieWithFile, &LVMovie::initToWritableFile}) {
        // The server died in the round before, so each round needs a new one.
        use = controller.startUsingServer();
        error = nullptr;
        EXPECT_FALSE(open("/tmp/dies", &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->status(), errServerDied);
        EXPECT_EQ(error->localizedDescription(), "The movie server stopped before it answered.");
    }
    // A reference that the server doesn't make is still an invalid one.
    use = controller.startUsingServer();
    EXPECT_FALSE(LVMovie::movieWithFile("/tmp/lives", &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->status(), errInvalidDataReference);
}

TEST_F(ScriptedLink, AServerThatHasDiedIsNamedAsTheCauseOfWhatFails)
{
    std::shared_ptr<ZKError> error;
    // This request prepares the scripted server to die at the next new movie. Its own outcome
    // doesn't matter, so the error is cleared afterwards.
    std::ignore = callServer(&error, routine::initWithAttributes, Dictionary {{"name", "the next new movie dies"}});
    error = nullptr;
    EXPECT_FALSE(LVMovie::movie(&error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->status(), errServerDied);

    use = controller.startUsingServer();
    auto movie = newLegacyMovie();
    ASSERT_TRUE(movie);
    int process = controller.serverProcessIdentifier();
    kill(process, SIGKILL);
    ASSERT_TRUE(waitUntil([&] { return isGone(process); }));
    // Perhaps before the controller has let go of the server, surely after, and once another has taken its place.
    TemporaryDirectory folder;
    for (std::string_view stage : {"dead", "let go", "replaced"}) {
        SCOPED_TRACE(stage);
        if (stage == "let go") {
            ASSERT_TRUE(waitUntil([&] { return controller.serverProcessIdentifier() == 0; }));
        } else if (stage == "replaced") {
            use = controller.startUsingServer();
            // The new server works, while the old movie must go on failing below. Its proxy
            // belongs to the dead process and mustn't be sent to the replacement.
            ASSERT_TRUE(newLegacyMovie());
        }
        EXPECT_EQ(movie->loadState(), LVMovieLoadStateError);
        ASSERT_TRUE(movie->loadStateError());
        EXPECT_THAT(movie->loadStateError()->localizedDescription(), testing::HasSubstr("server"));
        error = nullptr;
        EXPECT_FALSE(movie->writeToFile(folder.file("new.mov"), {}, &error));
        ASSERT_TRUE(error);
        // The save has to name the server's death at all three stages, even when a healthy server
        // is running again.
        EXPECT_EQ(error->status(), errServerDied);
        EXPECT_EQ(error->localizedDescription(), "The movie server stopped before it answered.");
    }
}

TEST_F(ScriptedLink, ASaveThatIsInPlaceWhenTheServerDiesHasSucceeded)
{
    TemporaryDirectory folder;
    for (std::string name : {"placed.mov", "unplaced.mov"}) {
        SCOPED_TRACE(name);
        use = controller.startUsingServer();
        auto movie = newLegacyMovie();
        const std::string path = folder.file(name);
        // The old content shows afterwards whether the destination was replaced or left alone.
        ASSERT_TRUE(writeFile(path, Data::copying(std::string_view("old"))));
        std::shared_ptr<ZKError> error;
        bool isPlaced = name == "placed.mov";
        // The server dies in both rounds, so its missing reply can't decide the result. What
        // counts is whether the new file had already been put in place.
        EXPECT_EQ(movie->writeToFile(path, {}, &error), isPlaced);
        EXPECT_EQ(contentsOfFile(path)->text(), isPlaced ? "new" : "old");
        if (isPlaced) {
            EXPECT_FALSE(error);
        } else {
            ASSERT_TRUE(error);
            EXPECT_EQ(error->status(), errServerDied);
        }
    }
}

TEST_F(ScriptedLink, ThreadsThatAdoptOneProxyShareOneObjectAndLeaveNoReference)
{
    auto movie = newMovie();
    std::vector<std::shared_ptr<Helper>> adopted(8);
    {
        std::vector<std::jthread> threads;
        threads.reserve(adopted.size());
        // The list has its full size before the threads start, and each thread writes to its own
        // slot, so no lock is needed. Leaving the inner block joins them before the slots are
        // read.
        for (auto& slot : adopted) {
            threads.emplace_back([&] {
                wire::Proxy track = callServer(routine::tracksOfMediaType, movie->proxy(), "vide").value().at(0);
                // The threads race to adopt one number. Whichever comes first makes the object,
                // and the others must be given that same one.
                slot = controller.adoptProxy(track, [track] { return std::make_shared<Helper>(track); });
            });
        }
    }
    EXPECT_THAT(adopted, testing::Each(adopted[0]));
    // The object passed along isn't the one listed under this number, so the entry has to stay.
    // Otherwise the end of an outdated object could remove its successor.
    controller.removeObjectFromObjectList(adopted[0]->identifier, movie.get());
    EXPECT_EQ(controller.objectForProxy(adopted[0]->identifier), adopted[0]);
    // Two objects are the movie and its track. Dropping the adopted pointers has to release the
    // track completely: a reference left over from one of the eight replies would keep the count
    // at 2.
    EXPECT_EQ(serverObjectCount(), 2);
    adopted.clear();
    EXPECT_EQ(serverObjectCount(), 1);
}

TEST_F(ScriptedLink, PostsNotificationsInOrderAndLeaksNothing)
{
    auto descriptorCount = [this] {
        return std::ranges::distance(std::filesystem::directory_iterator(
            "/proc/" + std::to_string(controller.serverProcessIdentifier()) + "/fd"));
    };
    EXPECT_EQ(serverObjectCount(), 0);
    // Taken before the first movie is made, as the level to which the server's open files must
    // return.
    auto before = descriptorCount();
    auto movie = newMovie();
    // Listens to this movie alone, so the changes sent to the short-lived movies below aren't
    // counted.
    Heard times("time", movie);
    for (int index = 0; index < 1000; ++index) {
        // One-way: the test looks at what the server makes of it.
        std::ignore = setTimeOnServerWithSelector(selector::currentTime, movie->proxy(), LVMakeTime(index, 30));
        // One-way: the test looks at what the server makes of it.
        std::ignore = setTimeOnServerWithSelector(selector::currentTime, newMovie()->proxy(), LVZeroTime);
    }
    ASSERT_TRUE(waitUntil([&] { return times.infos.size() == 1000; }));
    for (int index = 0; index < 1000; ++index)
        ASSERT_EQ(times.infos[index][LVMovieCurrentTimeAttribute], LVMakeTime(index, 30));
    movie = nullptr;
    EXPECT_TRUE(waitUntil([&] { return serverObjectCount() == 0; }));
    EXPECT_TRUE(waitUntil([&] { return descriptorCount() <= before; }));
}

TEST_F(ScriptedLink, OldProxiesCannotTouchTheServerThatReplacesAKilledOne)
{
    auto old = newMovie();
    int oldProcess = controller.serverProcessIdentifier();
    // Delivers what is still pending first, so `deaths` doesn't pick up a notice about an earlier
    // server.
    drainRunLoop();
    Heard deaths(LumavexServerDidDieNotification);
    // The scripted server dies on this call, and the waiting caller gets the death as its status.
    EXPECT_EQ(callServerForStatus(routine::updateMovieFile, old->proxy()).status, errServerDied);
    EXPECT_EQ(floatFromServerWithSelector(selector::rate, old->proxy()), 0);

    use = controller.startUsingServer();
    auto fresh = newMovie();
    ASSERT_TRUE(fresh);
    EXPECT_FALSE(controller.objectForProxy(old->proxy()));
    // One-way: the test looks at what the server makes of it.
    std::ignore = setFloatOnServerWithSelector(selector::rate, old->proxy(), 2);
    // Letting go of the old movie would normally release its proxy on the server. Had that or the
    // rate before it reached the new server, the count or the fresh movie's rate would show it.
    old = nullptr;
    EXPECT_EQ(serverObjectCount(), 1);
    EXPECT_EQ(floatFromServerWithSelector(selector::rate, fresh->proxy()), 0);
    // The death is announced through the run loop, so it may arrive after the new server is
    // already in use. It has to carry the number of the old process.
    ASSERT_TRUE(waitUntil([&] { return !deaths.infos.empty() && isGone(oldProcess); }));
    EXPECT_EQ(deaths.infos[0][LumavexServerDidDieProcessIDKey], oldProcess);
}

TEST_F(ScriptedLink, EvenABusyServerEndsWithItsConnection)
{
    int process = controller.serverProcessIdentifier();
    wire::Proxy movie = newProxy();
    EXPECT_EQ(callServer(routine::autoplay, movie), noErr);
    // The server shows that it is busy by changing its process name, which Linux offers in `comm`.
    // Without this wait it might still be idle when the connection ends.
    ASSERT_TRUE(waitUntil([&] {
        std::string name;
        std::ifstream("/proc/" + std::to_string(process) + "/comm") >> name;
        return name == "asleep";
    }));
    // Choosing another service gives up the connection to this server, which has to end although
    // it is in the middle of its work.
    controller.setServiceName(handshake::serviceName);
    EXPECT_TRUE(waitUntil([&] { return isGone(process); }));
}

struct Delegation : ScriptedLink {
    void setDelegate()
    {
        LVDelegateController::sharedDelegateController().setDelegateOfMovie(movie->proxy(), delegate);
    }

    Dictionary askOnce(DelegateQuestionType type)
    {
        // Listens before the server is nudged, so an answer can't slip by. If none comes, the
        // result is an empty dictionary.
        Heard answers("answer", movie);
        EXPECT_EQ(callServer(routine::nudge, movie->proxy(), wire::UInt32(type)), noErr);
        return waitUntil([&] { return !answers.infos.empty(); }) ? answers.infos.back() : Dictionary();
    }

    /// A loaded machine may miss the few milliseconds in which a question has to be taken up.
    Value askUntilCalled(DelegateQuestionType type)
    {
        Dictionary answer;
        for (int attempt = 0; attempt < 1000 && !answer["wasCalled"].boolValue(); ++attempt)
            answer = askOnce(type);
        return answer["value"];
    }

    // Made by a member initializer, so it runs after the constructor of `ScriptedLink` but before
    // a `SetUp()`. The link has to be usable by then.
    std::shared_ptr<LVMovie> movie = newMovie();
    // The test owns the delegate. The last test relies on this when it drops the pointer and
    // expects no more calls.
    std::shared_ptr<LVMovieDelegate> delegate = std::make_shared<LVMovieDelegate>();
};

TEST_F(Delegation, EachQuestionReachesADelegateThatCallsBack)
{
    auto external = newMovie();
    delegate->externalMovie = [&](const Dictionary& attributes) { return attributes["key"] == 1 ? external : nullptr; };
    // Answers false just for the expected path. As the default answer is 1, a 0 proves both that
    // the delegate was asked and that the address arrived intact.
    delegate->movieLinkToURL = [](LVMovie&, const ZKURL& url) { return url.path() != "/link"; };
    delegate->movieShouldContinueOperation = [](LVMovie&, const std::string& operation, LVMovieOperationPhase phase,
                                                 double percent, const Dictionary& attributes) {
        // False needs the operation, phase, percentage and attributes to be right together, so one
        // wrong argument shows up as 1.
        return !(operation == "save" && phase == LVMovieOperationPhase::UpdatePercent && percent == 0.5
            && attributes["key"] == 1);
    };
    delegate->movieShouldTask = [this](LVMovie& asked) {
        // More transactions than a socket's queue holds.
        for (int count = 0; count < 500; ++count)
            use = controller.startUsingServer();
        // One-way: the test looks at what the server makes of it.
        std::ignore = setFloatOnServerWithSelector(selector::rate, asked.proxy(), 3);
        return floatFromServerWithSelector(selector::rate, asked.proxy()) == 3;
    };
    setDelegate();
    EXPECT_EQ(askUntilCalled(ExternalMovie), external->proxy());
    EXPECT_EQ(askUntilCalled(LinkToURL), 0);
    EXPECT_EQ(askUntilCalled(ShouldContinue), 0);
    EXPECT_EQ(askUntilCalled(ShouldTask), 1);
}

TEST_F(Delegation, GivesTheDefaultWhenTheDelegateIsBusyThrowsOrIsGone)
{
    int calls = 0;
    // The return type is spelled out because the body ends in a throw and would otherwise count as
    // returning nothing.
    delegate->movieLinkToURL = [&](LVMovie& asked, const ZKURL&) -> bool {
        ++calls;
        // Makes the server ask again while the delegate is still busy with the first question.
        // That second question has to get the default, 1, without entering the delegate again.
        EXPECT_EQ(callServer(routine::executeCommand, asked.proxy(), wire::UInt32(LinkToURL)), 1);
        throw std::runtime_error("a faulty delegate");
    };
    setDelegate();
    Heard answers("answer");
    // The question comes while this thread waits for the reply to its own call, so the delegate
    // isn't called and the default is used.
    EXPECT_EQ(callServer(routine::executeCommand, movie->proxy(), wire::UInt32(LinkToURL)), 1);
    ASSERT_TRUE(waitUntil([&] { return answers.infos.size() == 1; }));
    EXPECT_EQ(calls, 0);

    const Dictionary byDefault {{"value", 1}, {"wasCalled", false}};
    for (int attempt = 0; attempt < 1000 && calls == 0; ++attempt)
        EXPECT_EQ(Value(askOnce(LinkToURL)), byDefault);
    EXPECT_EQ(calls, 1);

    delegate = nullptr;
    EXPECT_EQ(Value(askOnce(LinkToURL)), byDefault);
}

} // namespace

} // namespace lumavex::test

/*
 * Follows movies that open in the background, from the call that returns a still loading movie to
 * the hand-over of its media helper. Scripted backends stand in for the engines and record what
 * reaches them, and their didMake hook alters or observes each new helper. Tests act on the movie
 * while it loads, wait until it settles and then look at the helper, the notifications or the
 * error. Others cover copies, cancelled requests, opening on another thread and objects released
 * too early.
 */
#include <lumavex/platform/base/ZKThread.h>
#include <lumavex/platform/base/ZKUndoManager.h>
#include <lumavex/platform/base/ZKUserDefaults.h>
#include <lumavex/render/LVImageConsumerFanOut.h>
#include <tests/support/ScriptedBackend.h>
#include <tests/support/Wait.h>

#include <gmock/gmock.h>

namespace lumavex::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

struct AsyncLoad : testing::Test, ScriptedBackends {
    std::shared_ptr<LVMovie> open() { return openForPlayback({{LVMovieOpenAsyncOKAttribute, true}}); }
    // A failed load settles too, so a test that needs success has to look at the helper or the
    // state afterwards.
    static bool settles(const std::shared_ptr<LVMovie>& movie)
    {
        return waitUntil([&] { return movie->loadState() != LVMovieLoadStateLoading; });
    }
};

TEST_F(AsyncLoad, ReplaysSettingsMovesConsumersAndAnnouncesTheLoadStateFirst)
{
    auto movie = open();
    NotificationLog log(movie);
    auto consumer = std::make_shared<LVImageConsumerFanOut>();
    movie->addImageConsumer(consumer);
    movie->setVolume(0.5f);
    movie->setLoops(false);
    movie->autoplay(2);
    // The movie answers with the new volume before there is a helper to hold it, whereas the
    // duration stays zero until the load is over.
    EXPECT_EQ(movie->volume(), 0.5f);
    EXPECT_EQ(movie->duration(), LVZeroTime);
    // Takes the names out and empties the log, so that the later check sees only what the load
    // itself posts.
    EXPECT_THAT(std::exchange(log.names, {}),
        ElementsAre(LVMovieImageConsumersWillChangeNotification, LVMovieImageConsumersDidChangeNotification,
            LVMovieVolumeDidChangeNotification, LVMovieLoopModeDidChangeNotification));

    ASSERT_TRUE(settles(movie));
    EXPECT_EQ(helperOf(movie).level, 0.5f);
    // The settings made while loading reach the helper in the order in which they were made, the
    // request to play last.
    EXPECT_THAT(helperOf(movie).calls, ElementsAre("loops 0", "autoplay 2"));
    EXPECT_THAT(movie->imageConsumers(), ElementsAre(consumer));
    // The order matters: listeners hear of the new helper and load state before the time and size
    // that come with them.
    EXPECT_THAT(log.names,
        ElementsAre(LVMovieMediaHelperDidChangeNotification, LVMovieLoadStateDidChangeNotification,
            LVMovieTimeDidChangeNotification, LVMovieNaturalSizeDidChangeNotification,
            LVMovieWouldUseVisualContextDidChangeNotification));
}

TEST_F(AsyncLoad, ACopyMadeMeanwhileTakesOnlyTheSoundSettingsAndLoadsForItself)
{
    auto movie = open();
    movie->setVolume(0.5f);
    movie->setMuted(true);
    movie->setLoops(true);
    // Copied while still loading. Volume and muting go along, but the looping does not, which is
    // why the copy's helper records no calls.
    auto copy = movie->copy();
    ASSERT_TRUE(settles(copy));
    ASSERT_TRUE(settles(movie));
    EXPECT_EQ(helperOf(movie).engine, "modern");
    // Without the movie's file, only the engine that takes anything is chosen.
    auto& copied = helperOf(copy);
    EXPECT_EQ(copied.engine, "legacy");
    EXPECT_FALSE(copied.initializationAttributes().contains(LVMovieFileNameAttribute));
    EXPECT_EQ(copied.level, 0.5f);
    EXPECT_TRUE(copied.isSilenced);
    EXPECT_THAT(copied.calls, IsEmpty());

    // Nor does a copy keep the error of a movie that failed: it makes its own attempt.
    modern->didMake = [](auto& helper, auto*) { helper = nullptr; };
    auto failed = open();
    ASSERT_TRUE(settles(failed));
    ASSERT_EQ(failed->loadState(), LVMovieLoadStateError);
    auto again = failed->copy();
    ASSERT_TRUE(settles(again));
    EXPECT_EQ(helperOf(again).engine, "legacy");
}

TEST_F(AsyncLoad, TheUndoManagerGivenMeanwhileServesTheLoadedMovie)
{
    auto movie = LVMovie::movieWithAttributes(
        {{LVMovieFileNameAttribute, "a.mov"}, {LVMovieOpenAsyncRequiredAttribute, true}});
    auto manager = std::make_shared<ZKUndoManager>();
    movie->setUndoManager(manager);
    // Marks the rate as undoable while there is no helper yet. The undo below returns it from 2 to
    // 0 only if both the manager and this choice outlast the load.
    movie->setUndoAttributes({{LVMovieRateAttribute, true}});
    ASSERT_TRUE(settles(movie));
    ASSERT_EQ(helperOf(movie).engine, "legacy");
    movie->setAttribute(2, LVMovieRateAttribute);
    manager->undo();
    EXPECT_EQ(movie->rate(), 0);
}

TEST_F(AsyncLoad, ARequestToPlayCanBeTakenBack)
{
    // The plus turns each lambda into a plain function pointer, which gives the list a single
    // type. Each of the three calls must withdraw the pending request, so none reaches the helper.
    for (auto cancel : {+[](LVMovie& movie) { movie.autoplay(0); }, +[](LVMovie& movie) { movie.setRate(1); },
             +[](LVMovie& movie) { movie.stop(); }}) {
        auto movie = open();
        movie->autoplay();
        cancel(*movie);
        ASSERT_TRUE(settles(movie));
        EXPECT_THAT(helperOf(movie).calls, IsEmpty());
    }
}

TEST_F(AsyncLoad, WhatHasToWaitForTheEngineFailsWithAnError)
{
    using Error = std::shared_ptr<ZKError>*;
    auto movie = LVMovie::movieWithAttributes(
        {{LVMovieFileNameAttribute, "a.mov"}, {LVMovieOpenAsyncRequiredAttribute, true}});
    // These need an engine. While the movie loads, they must return a failure with an error
    // instead of waiting for it.
    const std::function<bool(Error)> attempts[] = {
        [&](Error error) { return movie->writeToFile("b.mov", {}, error); },
        [&](Error error) { return movie->setAudioDevice("speakers", error); },
        [&](Error error) { return movie->frameImageAtTime(LVZeroTime, {}, error) != nullptr; },
    };
    for (const auto& attempt : attempts) {
        std::shared_ptr<ZKError> error;
        EXPECT_FALSE(attempt(&error));
        // A missing error counts as 0, so it fails the comparison instead of being dereferenced.
        EXPECT_EQ(error ? error->code() : 0, errUnsupported);
    }
    EXPECT_TRUE(settles(movie));
}

TEST_F(AsyncLoad, AnOpenOnAnotherThreadIsOverBeforeTheHandOver)
{
    constexpr std::size_t count = 20;
    auto setting = ZKUserDefaults::libraryDefaults().overriding("LVMovieForceOpenAsyncRequired", true);
    auto delegate = std::make_shared<LVMovieDelegate>();
    // Atomic, because the hook may run on a thread other than the one that reads the count.
    std::atomic<std::size_t> madeWithDelegate = 0;
    modern->didMake = [&](auto& helper, auto*) { madeWithDelegate += helper->delegate() == delegate; };
    std::vector<std::shared_ptr<LVMovie>> movies;
    auto opener = ZKThread::start({}, [&] {
        // Only the opener touches the list until it has finished; the test reads it after that and
        // needs no lock.
        while (movies.size() < count)
            movies.push_back(
                openForPlayback({{LVMovieOpenAsyncOKAttribute, true}, {LVMovieDelegateAttribute, delegate}}));
    });
    ASSERT_TRUE(waitUntil([&] { return opener->isFinished(); }));
    for (const auto& movie : movies) {
        ASSERT_TRUE(settles(movie));
        EXPECT_EQ(helperOf(movie).engine, "modern");
    }
    // Each of the 20 helpers already had the delegate when the hook saw it, so the delegate is set
    // before the hand-over.
    EXPECT_EQ(madeWithDelegate, count);
}

TEST_F(AsyncLoad, EveryKindOfFailureIsReportedOnce)
{
    using Helper = std::shared_ptr<ScriptedHelper>&;
    // An engine's own error keeps its code, -2048. A helper missing without an error and an
    // exception both become -2000, and a helper that can't leave its thread gives -2098.
    const std::pair<decltype(modern->didMake), int> cases[] = {
        {[](Helper helper, auto* error) { helper = failWith(error, ZKError::errorWithStatus(-2048, "no")); }, -2048},
        {[](Helper helper, auto*) { helper = nullptr; }, -2000},
        {[](Helper helper, auto*) { helper->canLeaveThread = false; }, -2098},
        {[](Helper, auto*) { throw ZKException(ZKGenericException, "a faulty backend"); }, -2000},
    };
    for (const auto& [failure, code] : cases) {
        modern->didMake = failure;
        auto movie = open();
        NotificationLog log(movie);
        ASSERT_TRUE(settles(movie));
        EXPECT_EQ(movie->loadState(), -1);
        EXPECT_EQ(movie->loadStateError()->code(), code);
        EXPECT_EQ(movie->status(), code);
        // Exactly one notification: a failed load doesn't announce a new helper, time or size.
        EXPECT_THAT(log.names, ElementsAre(LVMovieLoadStateDidChangeNotification));
    }
}

TEST_F(AsyncLoad, AnInvalidatedMovieDiscardsItsHelper)
{
    // Held weakly, so that the test itself doesn't keep the helper alive.
    std::weak_ptr<ScriptedHelper> made;
    std::atomic<bool> wasMade = false;
    modern->didMake = [&](auto& helper, auto*) {
        made = helper;
        wasMade = true;
    };
    auto movie = open();
    NotificationLog log(movie);
    movie->invalidate();
    // The flag is needed because an empty weak pointer also counts as expired, before anything has
    // been made. The hook sets it after the pointer for the same reason.
    ASSERT_TRUE(waitUntil([&] { return wasMade && made.expired(); }));
    // Invalidating is not a failure: the movie stays in the loading state and tells nobody.
    EXPECT_EQ(movie->loadState(), LVMovieLoadStateLoading);
    EXPECT_THAT(log.names, IsEmpty());
}

TEST_F(AsyncLoad, AMovieThatNobodyHoldsLivesUntilTheHandOver)
{
    // The only shared pointer in the test is gone after this statement, so it is the pending load
    // that keeps the movie alive, and lets go of it later.
    std::weak_ptr<LVMovie> movie = open();
    EXPECT_FALSE(movie.expired());
    EXPECT_TRUE(waitUntil([&] { return movie.expired(); }));
}

TEST_F(AsyncLoad, AHelperPostsOnTheThreadAskedForAndOnlyWhileItServesAMovie)
{
    // Posted before the helper serves a movie, so it must not be heard.
    modern->didMake
        = [](auto& helper, auto*) { helper->postMovieNotificationName("early", {}, *ZKThread::mainThread()); };
    std::vector<std::string> heard;
    auto observer = ZKNotificationCenter::defaultCenter().addObserver({}, nullptr, [&](const ZKNotification& posted) {
        // The helper threads started below announce their end on their own thread, which would
        // fail the check for the main thread.
        if (posted.name == ZKThreadWillExitNotification)
            return;
        EXPECT_TRUE(ZKThread::isMainThread());
        heard.push_back(posted.name);
    });
    auto movie = openForPlayback();
    auto helper = movie->mediaHelper();
    auto postFromEngine = [&](std::string_view name) {
        // Joining makes sure that the post has been made before the test goes on.
        ZKThread::start({}, [&] { helper->postMovieNotificationName(name, {}, *ZKThread::mainThread()); })->join();
    };
    postFromEngine("served");
    drainRunLoop();
    // Posted while the movie still lives but not yet delivered when it goes, as the run loop is
    // drained only afterwards. It must be dropped, so serving a movie matters at delivery and not
    // just at posting.
    postFromEngine("overtaken");
    movie = nullptr;
    postFromEngine("late");
    drainRunLoop();
    EXPECT_THAT(heard, ElementsAre(LVMovieMediaHelperDidChangeNotification, "served"));
}

} // namespace

} // namespace lumavex::test

/*
 * Checks how a movie comes to be: which backend is chosen, which attributes reach its helper, and
 * what is reported when opening fails. Movies are opened from files, data, pasteboards, archives
 * and existing helpers, and the scripted backends identify themselves through diagnosticString()
 * or the helper's engine name. Opening can be asynchronous, so tests that may get the loader wait
 * for the load state to pass LVMovieLoadStateLoading. Failures show up in three ways, as a null
 * movie with an error code, as an exception, or as a movie in a failed load state.
 */
#include <lumavex/platform/base/ZKArchiver.h>
#include <lumavex/platform/base/ZKThread.h>
#include <lumavex/platform/base/ZKUnarchiver.h>
#include <lumavex/platform/base/ZKUserDefaults.h>
#include <lumavex/platform/ui/ZKPasteboard.h>
#include <tests/support/ScriptedBackend.h>
#include <tests/support/Wait.h>

#include <future>
#include <gmock/gmock.h>

namespace lumavex::test {
namespace {

using testing::ElementsAre;

struct Opening : testing::Test, ScriptedBackends { };

TEST_F(Opening, ChoosesTheBackendFromTheAttributesAndTheThread)
{
    const Dictionary playback {{LVMovieOpenForPlaybackAttribute, true}};
    // Takes the dictionary by value, so the shared ones such as playback stay unchanged when a
    // case adds a key.
    auto with = [](Dictionary attributes, std::string_view key, Value value) {
        attributes.set(key, std::move(value));
        return attributes;
    };
    const Dictionary atOnce = with(playback, LVMovieOpenAsyncOKAttribute, false);
    struct Case {
        std::string file;
        Dictionary attributes;
        std::string onMainThread, onOtherThread;
    };
    // Playback on the main thread goes through the asynchronous loader unless that is declined; on
    // another thread the modern backend opens at once. A file the modern backend doesn't take,
    // like a.avi, falls to the legacy one. A helper class named outright wins over both file type
    // and playback, but naming the loader doesn't bring it back once asynchronous opening is
    // declined.
    const Case cases[] = {
        {"a.mp4", {}, "legacy", "legacy"},
        {"a.mp4", playback, "Async Movie Loader", "modern"},
        {"a.mp4", atOnce, "modern", "modern"},
        {"a.avi", atOnce, "legacy", "legacy"},
        {"a.mp4", {{LVMovieOpenAsyncRequiredAttribute, true}}, "Async Movie Loader", "legacy"},
        {"a.avi", {{LVMovieMediaHelperClassNameAttribute, "ScriptedModern"}}, "modern", "modern"},
        {"a.mp4", with(atOnce, LVMovieMediaHelperClassNameAttribute, "ScriptedLegacy"), "legacy", "legacy"},
        {"a.mp4", with(atOnce, LVMovieMediaHelperClassNameAttribute, "LVMovie_AsyncLoadHelper"), "modern", "modern"},
    };
    for (const auto& [file, attributes, onMainThread, onOtherThread] : cases) {
        SCOPED_TRACE(file + Value(attributes).description());
        auto open = [&] { return LVMovie::movieWithAttributes(with(attributes, LVMovieFileNameAttribute, file)); };
        auto movie = open();
        EXPECT_EQ(movie->mediaHelper()->diagnosticString(), onMainThread);
        // Testing for the key's presence is enough here because the table never gives it the value
        // false.
        EXPECT_EQ(movie->restrictedToPlaybackAPI(), attributes.contains(LVMovieOpenForPlaybackAttribute));
        EXPECT_TRUE(waitUntil([&] { return movie->loadState() > LVMovieLoadStateLoading; }));
        // std::launch::async guarantees a thread of its own; a deferred call would run inside
        // get(), on the main thread, and test the wrong column.
        EXPECT_EQ(std::async(std::launch::async, open).get()->mediaHelper()->diagnosticString(), onOtherThread);
    }
}

TEST_F(Opening, GivesTheHelperTheAttributesAndTheValidationButHoldsTheDelegateWeakly)
{
    auto delegate = std::make_shared<LVMovieDelegate>();
    auto movie = openForPlayback({{"unknown", 7}, {LVMovieAllowDRMContentAttribute, true},
        {LVMovieDelegateAttribute, delegate}, {LVMovieLoopsAttribute, true}});
    const Dictionary& given = helperOf(movie).initializationAttributes();
    // Keys the movie doesn't know are handed on to the helper as they are, together with entries
    // added while opening: the validation's result and the thread that opened the movie.
    EXPECT_EQ(given["unknown"], 7);
    EXPECT_EQ(given["validatedFor"], 0x300);
    EXPECT_EQ(given[LVMovieInitializingThreadAttribute].object<ZKThread>(), ZKThread::currentThread());
    EXPECT_TRUE(movie->loops());
    EXPECT_TRUE(movie->autoAlternates());
    EXPECT_EQ(movie->delegate(), delegate);
    // This was the last strong reference. The helper still holds its initialization attributes at
    // this point, so the delegate must not be kept alive through them either.
    delegate = nullptr;
    EXPECT_EQ(movie->delegate(), nullptr);
}

TEST_F(Opening, OpenAttributesAreReadAsLenientlyAsOthers)
{
    auto movie = openForPlayback({{LVMovieOpenAsyncOKAttribute, true}, {LVMovieCurrentTimeAttribute, 2.5},
        {LVMovieLoopsAttribute, "YES"}, {LVMovieVolumeAttribute, "0.5"}});
    // Compared by value because the timescale chosen for 2.5 seconds needn't be 2. These checks
    // come before the wait, so the attributes have to be in force without waiting for the load.
    EXPECT_EQ(LVTimeCompare(movie->currentTime(), LVMakeTime(5, 2)), 0);
    EXPECT_TRUE(movie->loops());
    EXPECT_EQ(movie->volume(), 0.5f);
    EXPECT_TRUE(waitUntil([&] { return movie->loadState() > LVMovieLoadStateLoading; }));
}

TEST_F(Opening, TheDebugSettingForcesPlaybackWithoutTheRestriction)
{
    // The returned object is kept for the whole test so that the override covers the opening
    // below. The setting picks the modern engine even against an explicit false, while the
    // restriction still follows the attribute.
    auto setting = ZKUserDefaults::libraryDefaults().overriding("LVMovieForceOpenForPlayback", true);
    auto movie = openForPlayback({{LVMovieOpenForPlaybackAttribute, false}});
    EXPECT_EQ(helperOf(movie).engine, "modern");
    EXPECT_FALSE(movie->restrictedToPlaybackAPI());
}

TEST_F(Opening, ReportsWhatIsWrong)
{
    using Error = std::shared_ptr<ZKError>*;
    // Builds an opener for the table. The contents are copied into it, but of the type only the
    // view, so the type's characters have to outlive the returned function.
    auto fromPasteboard = [](const Value& contents, std::string_view type) {
        return [=](Error error) {
            ZKPasteboard pasteboard;
            pasteboard.setPropertyList(contents, type);
            return LVMovie::movieWithPasteboard(pasteboard, error);
        };
    };
    const std::pair<std::function<std::shared_ptr<LVMovie>(Error)>, int> cases[] = {
        {[](Error error) { return LVMovie::movieWithFile("", error); }, -50},
        {[](Error error) { return LVMovie::movieWithData(Data::copying("junk"), error); }, -2012},
        {[](Error error) { return LVMovie::movieWithDataReference(nullptr, error); }, -50},
        {[](Error error) { return LVMovie::movieNamed("absent", error); }, -50},
        {[](Error error) { return LVMovie::initToWritableFile("/no/such/folder/a.mov", error); }, -43},
        {[](Error error) { return LVMovie::initWithMediaHelper(nullptr, error); }, -50},
        {fromPasteboard("text", ZKStringPboardType), -50},
        {fromPasteboard(Array {}, ZKFilenamesPboardType), -50},
        {fromPasteboard(Array {3}, ZKFilenamesPboardType), -50},
    };
    for (const auto& [open, code] : cases) {
        std::shared_ptr<ZKError> error;
        EXPECT_EQ(open(&error), nullptr);
        EXPECT_EQ(error ? error->code() : 0, code);
        // Each opener runs a second time without a place for the error: it still has to return
        // null and not write through the null pointer.
        EXPECT_EQ(open(nullptr), nullptr);
    }
    // Requiring asynchronous opening can conflict with the other attributes or the thread, and
    // that is thrown, not reported as an error.
    EXPECT_THROW((void)openForPlayback({{LVMovieOpenAsyncRequiredAttribute, true}}), ZKException);
}

// Contents are added from the least to the most preferred type, without clearing the pasteboard: a
// URL gives way to file names, and these to movie data. Of several file names the first is opened.
TEST_F(Opening, PrefersMovieDataOnAPasteboard)
{
    ZKPasteboard pasteboard;
    auto opened = [&] { return LVMovie::movieWithPasteboard(pasteboard)->initialDataReference()->referenceFile(); };
    pasteboard.setPropertyList(ZKURL::fileURLWithPath("/url.mov"), ZKURLPboardType);
    EXPECT_EQ(opened(), "/url.mov");
    pasteboard.setPropertyList(Array {"/first.mov", "/second.mov"}, ZKFilenamesPboardType);
    EXPECT_EQ(opened(), "/first.mov");
    pasteboard.setPropertyList(Data::copying("movie"), LVMoviePasteboardType);
    EXPECT_EQ(opened(), "(data)");
}

TEST_F(Opening, AHelperServesOneMovie)
{
    auto movie = LVMovie::movie();
    // Wrapping a helper that already has a movie returns that movie, so two movies never share
    // one. A deep copy accordingly gets a helper of its own.
    EXPECT_EQ(LVMovie::initWithMediaHelper(movie->mediaHelper()), movie);
    auto plain = movie->copy();
    EXPECT_THAT(helperOf(plain).calls, ElementsAre());
    auto deep = movie->copyDeep();
    EXPECT_NE(deep->mediaHelper(), movie->mediaHelper());
    EXPECT_THAT(helperOf(deep).calls, ElementsAre("deep"));
}

TEST_F(Opening, TheMaskPicksTheEnginesThatAreAsked)
{
    auto avi = ZKURL::fileURLWithPath("/a.avi");
    // The same file is refused or accepted depending on the mask, as only the legacy engine takes
    // it. The type lists below are compared in order, so the merged list has to keep a fixed one.
    EXPECT_FALSE(LVMovie::canInitWithURL(avi, LVIncludeOnlyModernEngine));
    EXPECT_TRUE(LVMovie::canInitWithURL(avi, LVIncludeAllTypes));
    EXPECT_THAT(LVMovie::movieFileTypes(LVIncludeOnlyModernEngine), ElementsAre("mov", "mp4"));
    EXPECT_THAT(LVMovie::movieFileTypes(LVIncludeBothEngines), ElementsAre("'MooV'", "mov", "mp4", "odd"));
    EXPECT_THAT(LVMovie::movieTypesWithOptions(0), ElementsAre("org.lumavex.movie"));
    EXPECT_THAT(LVMovie::movieTypesWithOptions(LVIncludeDynamicTypes), ElementsAre("dyn.odd", "org.lumavex.movie"));
}

TEST_F(Opening, AnArchiveThatHoldsNoMovieGivesAFailedOne)
{
    // Passes itself off as an LVMovie through its class name, which makes the unarchiver build a
    // movie from data that isn't one. Raising the version changes the outcome from a movie in a
    // failed state, with load state -1 and an error, to no object at all.
    struct Forged : ZKObject {
        int version = 1;
        std::string className() const override { return "LVMovie"; }
        void encodeWithCoder(ZKCoder& coder) const override
        {
            coder.setVersionForClassName("LVMovie", version);
            coder.encode(Data::copying("junk"), "kCoderMovie");
        }
    };
    auto throughArchive = [](const Value& root, ZKArchiver::Style style = ZKArchiver::Style::Keyed) {
        Data archive = ZKArchiver::archivedDataWithRootObject(root, style);
        return ZKUnarchiver::unarchiveObjectWithData(archive.bytes(), {ArchivedClass::of<LVMovie>("LVMovie")})
            .object<LVMovie>();
    };
    for (auto style : {ZKArchiver::Style::Keyed, ZKArchiver::Style::Sequential})
        EXPECT_EQ(throughArchive(LVMovie::movie(), style)->initialDataReference()->referenceFile(), "(data)");

    auto forged = std::make_shared<Forged>();
    auto failed = throughArchive(forged);
    EXPECT_EQ(failed->attributeForKey(LVMovieLoadStateAttribute), -1);
    EXPECT_EQ(failed->movieAttributes()[LVMovieLoadStateErrorAttribute].object<ZKError>()->code(), -2000);
    forged->version = 2;
    EXPECT_EQ(throughArchive(forged), nullptr);
}

TEST_F(Opening, EachNewServerHearsOfTheDisabledComponents)
{
    LVMovie::disableComponents({fourCC("imdc")}, 2, 3);
    // With no server running, the request is only remembered; the start notification then delivers
    // it. Once the server runs, a further request reaches it directly, which brings the count to
    // 2.
    EXPECT_TRUE(legacy->disabled.empty());
    legacy->isRunning = true;
    ZKNotificationCenter::defaultCenter().postNotificationName(LumavexServerDidStartNotification, nullptr);
    ASSERT_EQ(legacy->disabled.size(), 1);
    EXPECT_EQ(legacy->disabled[0].lastVersion, 3);
    LVMovie::disableComponent({fourCC("sdec")});
    EXPECT_EQ(legacy->disabled.size(), 2);
}

} // namespace

} // namespace lumavex::test

/*
 * Opens movies from good, missing, broken and copied files and checks what they report, then ends
 * them in several ways: by invalidating, by the end of their thread and by release at random
 * moments. Most tests go through openForPlayback, as an application would, while the refusals are
 * taken straight from the backend's initWithAttributes, with attributes that the first helpers
 * prepare. The counting helpers look at the process from outside, through inotify and /proc, to
 * show that files are opened once and that threads and descriptors go away.
 */
#include <lumavex/backends/modern/LVMovie_OxilMedia.h>
#include <lumavex/backends/modern/ModernBackend.h>
#include <lumavex/platform/base/Files.h>
#include <lumavex/platform/container/SaveMovie.h>
#include <tests/backends/modern/Playback.h>
#include <tests/support/TemporaryDirectory.h>

#include <random>
#include <sys/inotify.h>

namespace lumavex::test {
namespace {

Dictionary validated(const std::string& path, Dictionary attributes = {})
{
    // The backend refuses a file name without these flags with errInvalidArgument, as
    // SaysWhyItCannot checks, so other refusals can be reached only with them present.
    attributes.merge({{LVMovieFileNameAttribute, path}, {LVMovie_OxilMediaContainsProtectedMediaAttribute, false},
        {LVMovie_OxilMediaContainsStreamingSourceAttribute, false}});
    return attributes;
}

std::int64_t refusalOf(const Dictionary& attributes)
{
    std::shared_ptr<ZKError> error;
    // The error is read whenever no movie comes back, so each refusal has to set it. A movie that
    // does open is dropped at once.
    return LVMovie_OxilMedia::initWithAttributes(attributes, nullptr, &error) ? std::int64_t(noErr) : error->code();
}

std::ptrdiff_t entriesIn(const char* directory)
{
    // For /proc/self/fd the count includes the descriptor that the iterator itself holds, which
    // cancels out when two counts are compared.
    return std::distance(std::filesystem::directory_iterator(directory), {});
}

TEST(Opening, AppliesItsAttributesAndIsReadyToPlay)
{
    for (bool isAsynchronous : {true, false}) {
        auto movie = openForPlayback(clip(),
            {{LVMovieOpenAsyncOKAttribute, isAsynchronous}, {LVMovieVolumeAttribute, 0.25},
                {LVMovieLoopsAttribute, true}, {LVMovieCurrentTimeAttribute, frames(12)}});
        EXPECT_TRUE(movie->usesOxilMedia());
        EXPECT_TRUE(waitUntil([&] { return movie->loadState() == LVMovieLoadStatePlaythroughOK; }));
        EXPECT_EQ(movie->volume(), 0.25);
        EXPECT_TRUE(movie->attributeForKey(LVMovieLoopsAttribute).boolValue());
        // Frame 12 of 30 a second is at 0.4 seconds.
        EXPECT_DOUBLE_EQ(secondsOf(movie->currentTime()), 0.4);
        EXPECT_EQ(movie->naturalSize(), (DWSize {160, 96}));
        EXPECT_THAT(movie->loadedRanges(), testing::ElementsAre(LVMakeTimeRange(LVZeroTime, movie->duration())));
    }
}

/// How often a file was opened while `work` ran.
int opensOf(const std::string& path, const std::function<void()>& work)
{
    // Without IN_NONBLOCK the last read below would wait forever once the queue is empty; with it,
    // read returns -1 and the loop ends.
    FileDescriptor watch(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    // With the closings between them, two openings aren't taken as one.
    EXPECT_GE(inotify_add_watch(watch.get(), path.c_str(), IN_OPEN | IN_CLOSE), 0);
    // The kernel queues the events meanwhile, so they can be read afterwards. Openings by other
    // processes would count too.
    work();
    int opens = 0;
    // The events are read in place as inotify_event, which needs this alignment. Each is followed
    // by header.len bytes of name, so the step to the next one varies.
    alignas(inotify_event) char events[4096];
    for (ssize_t size; (size = read(watch.get(), events, sizeof events)) > 0;) {
        for (char* event = events; event < events + size;) {
            const auto& header = *reinterpret_cast<inotify_event*>(event);
            opens += (header.mask & IN_OPEN) != 0;
            event += sizeof header + header.len;
        }
    }
    return opens;
}

TEST(Opening, ReadsALocalMovieOnce)
{
    // Made before the watch begins, so that writing the clip isn't counted.
    const std::string path = clip({.frameCount = 30});
    std::shared_ptr<LVMovie> movie;
    EXPECT_EQ(opensOf(path, [&] { movie = openForPlayback(path); }), 1);
    EXPECT_TRUE(movie->usesOxilMedia());
    EXPECT_EQ(movie->naturalSize(), (DWSize {160, 96}));
}

TEST(Opening, NamesItsSourceAsItsURLReads)
{
    TemporaryDirectory folder;
    // A space and a percent sign are escaped in a URL, so the checks below show that both names
    // come back unescaped.
    const std::string path = folder.file("a clip%.mp4");
    std::filesystem::copy_file(clip({.frameCount = 30}), path);
    auto movie = openForPlayback(path);
    EXPECT_EQ(movie->fileName(), path);
    EXPECT_EQ(movie->sourceString(), "file://" + path);
}

TEST(Opening, SaysWhyItCannot)
{
    EXPECT_EQ(refusalOf({}), errInvalidDataReference);
    EXPECT_EQ(refusalOf({{LVMovieFileNameAttribute, clip()}}), errInvalidArgument);
    EXPECT_EQ(refusalOf(validated("/no/such/file.mp4")), errFileNotFound);
    // The URL wins over the file name: the file is missing, yet the movie opens.
    EXPECT_EQ(
        refusalOf(validated("/no/such/file.mp4", {{LVMovieURLAttribute, ZKURL::fileURLWithPath(clip())}})), noErr);

    Dictionary stream = validated("/no/such/stream.m3u8");
    stream.set(LVMovie_OxilMediaContainsStreamingSourceAttribute, true);
    // A stream that may open asynchronously yields a movie at first, and the failure shows in its
    // load state. With asynchronous opening forbidden, the same attributes are refused outright.
    auto failed = LVMovie_OxilMedia::initWithAttributes(stream, nullptr);
    EXPECT_EQ(failed->loadState(), LVMovieLoadStateError);
    EXPECT_EQ(failed->loadStateError()->code(), errFileNotFound);
    stream.set(LVMovieOpenAsyncOKAttribute, false);
    EXPECT_EQ(refusalOf(stream), errInvalidArgument);
}

TEST(Opening, BrokenFilesFail)
{
    TemporaryDirectory directory;
    Data whole = *contentsOfFile(clip());
    std::vector<std::uint8_t> scrambled(whole.begin(), whole.end());
    std::ranges::shuffle(scrambled, std::mt19937(1));
    // The cases are an empty file, one cut off after 100 bytes, and one of full length with its
    // bytes out of order. The fixed seed repeats the same order in every run.
    for (const Data& contents : {Data(), whole.slice(0, 100), Data(scrambled)}) {
        writeFile(directory.file("broken.mp4"), contents.bytes());
        auto movie = openForPlayback(directory.file("broken.mp4"));
        EXPECT_EQ(movie->loadState(), LVMovieLoadStateError);
        EXPECT_TRUE(movie->loadStateError());
    }
}

TEST(Opening, ACopyKeepsTheStateAndTheSecurityPolicy)
{
    TemporaryDirectory directory;
    std::string path = directory.file("movie.mov");
    Composition source = openMovie(ZKURL::fileURLWithPath(clip()))->composition;
    ASSERT_TRUE(saveMovie(source, path));
    auto movie = openForPlayback(path, {{LVSecurityPolicyNoLocalToLocalSiteAttribute, true}});
    movie->setVolume(0.5);
    movie->setMuted(true);
    movie->setCurrentTime(frames(20));

    auto copy = movie->copy();
    EXPECT_EQ(copy->volume(), 0.5);
    EXPECT_TRUE(copy->muted());
    EXPECT_TRUE(Screen::showing(*copy)->comesToShow(20));

    // The file at the same path now refers to the clip's media instead of holding it. The copy
    // opens that file under the policy given to the first movie, so it may fail to open or open
    // without giving a frame; either passes.
    ASSERT_TRUE(saveMovie(source, path, {.isSelfContained = false}));
    auto referring = movie->copy();
    EXPECT_FALSE(referring && referring->frameImageAtTime(LVZeroTime));
}

TEST(Opening, AMovieEndsWithTheThreadThatOpenedIt)
{
    std::shared_ptr<LVMovie> movie;
    // The movie is held outside the thread, so it outlives it and can be questioned after the
    // join.
    std::thread([&] {
        movie = openForPlayback(clip());
        EXPECT_EQ(movie->loadState(), LVMovieLoadStatePlaythroughOK);
        movie->play();
        EXPECT_EQ(movie->rate(), 0);
    }).join();
    EXPECT_EQ(movie->loadState(), LVMovieLoadStateError);
    EXPECT_EQ(movie->loadStateError()->code(), errWrongThread);
    movie->setMuted(true);
    EXPECT_TRUE(movie->tracks().empty());
}

TEST(Opening, AnInvalidatedMovieAndItsTracksGoOnAnswering)
{
    auto movie = openForPlayback(clip({.chapters = {"One", "Two"}}));
    auto track = movie->tracks().front();
    Screen::showing(*movie);
    movie->play();
    std::thread([&] { movie->invalidate(); }).join();
    // Invalidating came from another thread, so anything it left to the main run loop is run
    // before the checks.
    drainRunLoop();
    EXPECT_EQ(movie->rate(), 0);
    EXPECT_FALSE(movie->frameImageAtTime(LVZeroTime));
    EXPECT_FALSE(track->mediaType());
    EXPECT_FALSE(movie->movieAttributes().empty());
    EXPECT_FALSE(track->trackAttributes().empty());
}

TEST(Opening, ReleasingAtAnyMomentLeavesNothingBehind)
{
    const std::string path = clip({.chapters = {"One", "Two"}});
    // What lasts as long as the process comes first: the main run loop, and any thread of a sanitizer's.
    drainRunLoop();
    std::thread([] { }).join();
    auto threads = entriesIn("/proc/self/task");
    auto descriptors = entriesIn("/proc/self/fd");

    std::mt19937 random(7);
    // Runs the loop for 0 to 29 milliseconds instead of sleeping, so that opening and playing get
    // on by a different amount each time.
    auto dawdle = [&] { ZKRunLoop::currentRunLoop()->runInMode(ZKDefaultRunLoopMode, double(random() % 30) / 1000); };
    std::vector<std::weak_ptr<LVMovie>> movies;
    for (int round = 0; round < 200; ++round) {
        auto movie = LVMovie::movieWithAttributes({{LVMovieFileNameAttribute, path},
            {LVMovieOpenForPlaybackAttribute, true}, {LVMovieOpenAsyncOKAttribute, round % 2 == 0}});
        movies.push_back(movie);
        Screen::showing(*movie);
        // Every third round plays backwards and every second opens asynchronously, so six rounds
        // go through all four pairings. The round's own reference to the movie ends with it,
        // whatever the movie is doing.
        movie->autoplay(round % 3 ? 1 : -1);
        dawdle();
        movie->setCurrentTime(frames(random() % 60));
        dawdle();
    }
    // Only weak references were kept, so a movie that hasn't expired is still held by something
    // else.
    EXPECT_TRUE(waitUntil([&] { return std::ranges::all_of(movies, &std::weak_ptr<LVMovie>::expired); }));
    EXPECT_TRUE(waitUntil(
        [&] { return entriesIn("/proc/self/task") <= threads && entriesIn("/proc/self/fd") <= descriptors; }));
}

} // namespace

} // namespace lumavex::test

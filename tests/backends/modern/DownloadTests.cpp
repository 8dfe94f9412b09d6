/*
 * Plays clips from a local web server and checks how the load state, loaded ranges, notifications
 * and shown frames follow when that server stalls, drops connections or slows down. Each test has
 * a fixture of its own, and with it a fresh server and download cache. The tests change the
 * server's fields before opening or while the movie lives, then wait for the effect. Screen and
 * Heard record only from the moment they are attached, so they are made before the step whose
 * effect they should catch.
 */
#include <lumavex/backends/modern/LVMovie_OxilMedia.h>
#include <lumavex/movie/DownloadCache.h>
#include <lumavex/platform/base/Files.h>
#include <tests/backends/modern/Playback.h>
#include <tests/support/Process.h>
#include <tests/support/TemporaryDirectory.h>
#include <tests/support/WebServer.h>

namespace lumavex::test {
namespace {

using testing::ElementsAre;

struct Download : testing::Test {
    // The members are initialized before this body runs, so the directory exists by now.
    // Overwriting the variable for each test keeps it from finding a movie that an earlier test
    // has cached.
    Download() { setenv("XDG_CACHE_HOME", directory.file("cache").c_str(), 1); }

    /// With the second half of the file withheld.
    std::shared_ptr<LVMovie> openHalf()
    {
        // Set before opening, so that the first request already meets the limit. The clip lasts
        // 180 / 30 = 6 seconds and has its index at the front, so half of its bytes are enough to
        // open it and hold about 3 seconds.
        server.stallsFrom = std::filesystem::file_size(path) / 2;
        return openForPlayback(server.url(path));
    }

    static bool comesToState(LVMovie& movie, std::int64_t state)
    {
        return waitUntil([&] { return movie.loadState() == state; });
    }

    /// Two renditions of the same 240 frames, cut at the same key frames every 15 frames, the smaller listed
    /// first. Returns the playlist.
    std::string makeVariants(bool hasSound)
    {
        std::string source
            = clip({.frameCount = 240, .width = 320, .height = 192, .audioCodec = hasSound ? "aac" : ""});
        std::string folder = directory.file(hasSound ? "with-sound" : "silent");
        // A part of 0.5 seconds is 15 frames, so a key frame at every 15th frame cuts the 240
        // frames into the same 16 parts in both renditions. Scene-cut detection is off because it
        // would add key frames elsewhere. expectSeamless relies on this grid.
        std::vector<std::string> command {"ffmpeg", "-i", source, "-filter_complex",
            "[0:v]split=2[large][full];[full]scale=160:96[small]", "-map", "[small]", "-map", "[large]", "-c:v",
            "libx264", "-pix_fmt", "yuv420p", "-b:v:0", "100k", "-b:v:1", "400k", "-g", "15", "-keyint_min", "15",
            "-sc_threshold", "0", "-f", "hls", "-hls_time", "0.5", "-hls_playlist_type", "vod", "-master_pl_name",
            "master.m3u8", "-var_stream_map", hasSound ? "v:0,a:0 v:1,a:1" : "v:0 v:1", folder + "/v%v/list.m3u8"};
        // Position 9 lies just after the two video maps and before -c:v. The sound is mapped twice
        // because the stream map gives each variant an audio stream of its own, a:0 and a:1.
        if (hasSound)
            command.insert(command.begin() + 9, {"-map", "0:a", "-map", "0:a", "-c:a", "aac", "-b:a", "32k"});
        if (run(command).status != 0)
            throw std::runtime_error("ffmpeg couldn't make the variants");
        return folder + "/master.m3u8";
    }

    /// The larger variant is taken while nothing holds the parts back, and left when the network slows
    /// down to less than it needs, though more than the smaller does.
    void expectVariantsFollowTheNetwork(bool hasSound)
    {
        auto movie = openForPlayback(server.url(makeVariants(hasSound)));
        ASSERT_EQ(movie->tracksOfMediaType(LVMediaTypeVideo).size(), 1u);
        EXPECT_EQ(movie->tracksOfMediaType(LVMediaTypeSound).empty(), !hasSound);
        auto video = movie->tracksOfMediaType(LVMediaTypeVideo)[0];
        auto screen = Screen::showing(*movie);
        Heard resized(movie, LVMovieNaturalSizeDidChangeNotification);
        Heard edited(movie, LVMovieEditedNotification);
        Heard ends(movie, LVMovieDidEndNotification);
        movie->play();

        ASSERT_TRUE(comesToShowWidth(*screen, 320));
        EXPECT_EQ(movie->naturalSize(), (DWSize {320, 192}));
        // Read while the larger variant is on screen, because the same track is asked again after
        // the change to the smaller.
        std::int64_t largeRate = video->streamingBitsPerSecond();
        EXPECT_GE(largeRate, 400000);
        // This is 200 kbit/s, between the 100 and 400 that the two video streams are encoded for.
        // With 32 more for sound the smaller still fits.
        server.bytesPerSecond = 25000;
        ASSERT_TRUE(ends.comesTo(1));
        EXPECT_EQ(movie->naturalSize(), (DWSize {160, 96}));
        EXPECT_FALSE(resized.empty());
        EXPECT_FALSE(edited.empty());
        EXPECT_LT(video->streamingBitsPerSecond(), largeRate / 2);
        expectSeamless(screen->shownWithWidths(), movie->mediaHelper()->droppedVideoFrameCount());
    }

    static bool comesToShowWidth(Screen& screen, int width)
    {
        return waitUntil([&] {
            auto shown = screen.shownWithWidths();
            return !shown.empty() && shown.back().second == width;
        });
    }

    // A stretch of shown frames of one width, both ends included. The pairs {0,160}, {1,160},
    // {1,160}, {15,320}, {16,320} give the runs {0,1,160} and {15,16,320}.
    struct Run {
        int first, last, width;
    };

    /// The frames without repeats, and where each width begins and ends.
    static std::pair<std::vector<int>, std::vector<Run>> runsOf(const std::vector<std::pair<int, int>>& shownWithWidths)
    {
        std::vector<int> shown;
        std::vector<Run> runs;
        for (auto [number, width] : shownWithWidths) {
            // Only neighbours count as repeats. A frame that comes back later stays in the list,
            // where expectSeamless finds it out of order. There is a run to look at here, since
            // whatever enters the list also enters a run.
            if (!shown.empty() && shown.back() == number) {
                EXPECT_EQ(width, runs.back().width) << "frame " << number << " came from both variants";
                continue;
            }
            shown.push_back(number);
            if (runs.empty() || runs.back().width != width)
                runs.push_back({number, number, width});
            runs.back().last = number;
        }
        return {shown, runs};
    }

    /// Every frame once, in order, but for those that the player left out for being late; the width
    /// changes only where a part begins, which such frames may hide, and ends at the smaller.
    static void expectSeamless(const std::vector<std::pair<int, int>>& shownWithWidths, std::uint64_t droppedCount)
    {
        auto [shown, runs] = runsOf(shownWithWidths);
        // Has to stop the check here, because with a single run the unsigned runs.size() - 2 below
        // would wrap around.
        ASSERT_GE(runs.size(), 2u);
        EXPECT_EQ(shown.front(), 0);
        EXPECT_EQ(shown.back(), 239);
        // Searches for a number that isn't smaller than the next, so finding none means that the
        // numbers rise strictly.
        EXPECT_TRUE(std::ranges::adjacent_find(shown, std::greater_equal()) == shown.end());
        EXPECT_EQ(shown.size() + droppedCount, 240u);
        EXPECT_EQ(runs[runs.size() - 2].width, 320);
        EXPECT_EQ(runs.back().width, 160);
        // Dividing by 15 gives the part that a frame belongs to. A change from 44 to 45 passes, as
        // 2 < 3, and so does 43 to 47 with the frames between them dropped; 40 to 41 fails, as
        // both lie in part 2.
        for (std::size_t run = 1; run < runs.size(); ++run)
            EXPECT_LT(runs[run - 1].last / 15, runs[run].first / 15)
                << "a change to " << runs[run].width << " at frame " << runs[run].first;
    }

    /// Uncompressed sound makes it large enough to arrive in many pieces.
    const std::string path = clip(
        {.container = "mov", .frameCount = 180, .audioCodec = "pcm_s16le", .options = {"-movflags", "faststart"}});
    // Declared before the server so that it is destroyed after it, since the server hands out
    // files from here.
    TemporaryDirectory directory;
    WebServer server;
};

TEST_F(Download, AStallLowersTheLoadStateUntilDataComesAgain)
{
    auto movie = openHalf();
    auto screen = Screen::showing(*movie);
    ASSERT_TRUE(
        waitUntil([&] { return !movie->loadedRanges().empty() && secondsOf(movie->loadedRanges()[0].duration) > 1; }));
    EXPECT_LT(secondsOf(movie->loadedRanges()[0].duration), 4);
    // The full size is known although half of the bytes are still withheld.
    EXPECT_EQ(movie->mediaHelper()->dataSize(), std::filesystem::file_size(path));
    EXPECT_TRUE(comesToState(*movie, LVMovieLoadStatePlaythroughOK));

    Heard ends(movie, LVMovieDidEndNotification);
    Heard ranges(movie, LVMovieLoadedRangesDidChangeNotification);
    // At four times the speed, the 3 seconds or so that have arrived are played in less than one,
    // so playing soon meets the gap.
    movie->autoplay(4);
    ASSERT_TRUE(comesToState(*movie, LVMovieLoadStatePlayable));
    EXPECT_LT(secondsOf(movie->currentTime()), 4);

    server.stallsFrom = UINT64_MAX;
    EXPECT_TRUE(ends.comesTo(1) && screen->comesToShow(179));
    EXPECT_EQ(movie->loadState(), LVMovieLoadStatePlaythroughOK);
    EXPECT_THAT(movie->loadedRanges(), ElementsAre(LVMakeTimeRange(LVZeroTime, movie->duration())));
    EXPECT_FALSE(ranges.empty());
}

TEST_F(Download, AConnectionThatStaysDroppedFailsWhenWhatArrivedIsPlayed)
{
    auto movie = openHalf();
    auto screen = Screen::showing(*movie);
    Heard changes(movie, LVMovieLoadStateDidChangeNotification);
    server.drops = true;
    // Its download has given up.
    ASSERT_TRUE(waitUntil([&] { return server.resumedDropCount >= 4; }));
    // Losing the connection isn't an error by itself: the state may change only once playing needs
    // what is missing. Frame 45, at 1.5 seconds, lies well within what arrived.
    EXPECT_NE(movie->loadState(), LVMovieLoadStateError);
    movie->play();
    EXPECT_TRUE(screen->comesToShow(45));
    ASSERT_TRUE(comesToState(*movie, LVMovieLoadStateError));
    EXPECT_TRUE(movie->loadStateError());
    EXPECT_TRUE(changes.comesTo(1));
    // A movie that failed has no frames to give, and says so.
    std::shared_ptr<ZKError> error;
    EXPECT_FALSE(movie->frameImageAtTime(LVZeroTime, {}, &error));
    EXPECT_TRUE(error);
}

TEST_F(Download, ABriefDropCostsOnlyAStall)
{
    auto movie = openHalf();
    auto screen = Screen::showing(*movie);
    Heard ends(movie, LVMovieDidEndNotification);
    server.drops = true;
    movie->play();
    // Each of its downloads tries more than once to go on from the break.
    ASSERT_TRUE(waitUntil([&] { return server.resumedDropCount >= 3; }));
    // Three resumed drops are one fewer than the test above waits for before it takes the download
    // as given up.
    server.drops = false;
    server.stallsFrom = UINT64_MAX;
    EXPECT_TRUE(ends.comesTo(1) && screen->comesToShow(179));
    EXPECT_NE(movie->loadState(), LVMovieLoadStateError);
    EXPECT_THAT(movie->loadedRanges(), ElementsAre(LVMakeTimeRange(LVZeroTime, movie->duration())));
}

TEST_F(Download, AStalledMovieCanBeReleased)
{
    auto movie = openHalf();
    Screen::showing(*movie);
    // Frame 150 is at 5 seconds, beyond what arrived, so the movie is still waiting when the test
    // lets go of it. A release that waited for the data would hang.
    movie->setCurrentTime(frames(150));
    movie->play();
    EXPECT_TRUE(comesToState(*movie, LVMovieLoadStatePlayable));
}

TEST_F(Download, AWholeOneIsCachedUntilItsSiteIsCleared)
{
    auto first = openForPlayback(server.url(path));
    // The count takes in folders as well as files, so it depends on how the cache lays out its
    // entries.
    ASSERT_TRUE(waitUntil(
        [&] { return std::distance(std::filesystem::recursive_directory_iterator(directory.path()), {}) == 5; }));
    EXPECT_THAT(sitesInDownloadCache(), ElementsAre("[127.0.0.1]"));

    // The server now withholds the second half, so the last frame can come only from the cache.
    auto second = openHalf();
    second->gotoEnd();
    EXPECT_TRUE(Screen::showing(*second)->comesToShow(179));

    for (const char* other : {"", "[localhost]", "127.0.0.2"})
        clearDownloadCacheForSite(other);
    EXPECT_EQ(sitesInDownloadCache().size(), 1u);
    clearDownloadCacheForSite("[127.0.0.1]");
    EXPECT_TRUE(sitesInDownloadCache().empty());
}

TEST_F(Download, ReadingAheadCanBeLimited)
{
    std::string large = directory.file("large.wav");
    ASSERT_EQ(run({"ffmpeg", "-f", "lavfi", "-i", "anullsrc=d=180", large}).status, 0);
    // At ffmpeg's default of 44100 stereo 16-bit samples a second, 4 MiB hold about 24 seconds.
    // Passing 40 below therefore shows that reading went on after opening.
    server.stallsFrom = 4 << 20;
    auto movie = openForPlayback(server.url(large), {{LVMovieLimitReadAheadAttribute, true}});
    auto loadedSeconds
        = [&] { return movie->loadedRanges().empty() ? 0 : secondsOf(movie->loadedRanges()[0].duration); };
    server.stallsFrom = UINT64_MAX;
    ASSERT_TRUE(waitUntil([&] { return loadedSeconds() > 40; }));
    // Half a second is allowed for going past 90 seconds, and the test expects that not to happen
    // while the limit is on.
    EXPECT_FALSE(waitUntil([&] { return loadedSeconds() > 90; }, 0.5));
    movie->setAttribute(false, LVMovieLimitReadAheadAttribute);
    EXPECT_TRUE(waitUntil([&] { return loadedSeconds() == 180; }));
}

TEST_F(Download, AStreamPlays)
{
    std::string playlist = directory.file("stream.m3u8");
    ASSERT_EQ(
        run({"ffmpeg", "-i", clip(), "-c", "copy", "-hls_time", "0.5", "-hls_playlist_type", "vod", playlist}).status,
        0);
    auto movie = openForPlayback(server.url(playlist));
    EXPECT_TRUE(movie->mediaHelper()->isStreaming());
    EXPECT_EQ(movie->mediaHelper()->movieType(), 4u);
    EXPECT_EQ(movie->naturalSize(), (DWSize {160, 96}));

    auto screen = Screen::showing(*movie);
    Heard ends(movie, LVMovieDidEndNotification);
    movie->autoplay(2);
    ASSERT_TRUE(ends.comesTo(1));
    // Reaching 57 is enough, and gaps are allowed so long as the order holds.
    EXPECT_GE(screen->shown().back(), 57);
    EXPECT_TRUE(std::ranges::is_sorted(screen->shown()));
}

TEST_F(Download, AStreamTakesTheVariantThatTheNetworkKeepsUpWith)
{
    for (bool hasSound : {false, true}) {
        SCOPED_TRACE(hasSound ? "with sound in each variant" : "without sound");
        // The previous pass leaves the server slowed down, which would keep the next from reaching
        // the larger variant.
        server.bytesPerSecond = 0;
        expectVariantsFollowTheNetwork(hasSound);
    }
}

} // namespace

} // namespace lumavex::test

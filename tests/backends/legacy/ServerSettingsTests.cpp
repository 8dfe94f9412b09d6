#include <lumavex/backends/legacy/ServerCalls.h>
#include <tests/backends/legacy/EditableMovies.h>
#include <tests/support/Clips.h>

#include <gtest/gtest.h>

namespace lumavex::test {
namespace {

std::vector<bool> enabledFlags(const std::vector<std::shared_ptr<LVTrack>>& tracks)
{
    std::vector<bool> flags;
    for (const auto& track : tracks)
        flags.push_back(track->isEnabled());
    return flags;
}

TEST(MovieServerSettings, ChoosesAmongAlternateLanguagesByEnablingOne)
{
    auto movie = openEditable(clip({.frameCount = 30, .languages = {"eng", "fra"}}));
    auto sounds = movie->audioLanguageTracks();
    ASSERT_EQ(sounds.size(), 2u);
    ASSERT_EQ(movie->alternateTracks().size(), 2u) << "both sounds belong to one group";
    EXPECT_TRUE(movie->hasLanguages());

    movie->setMovieLanguage(sounds[1], 1);
    EXPECT_EQ(enabledFlags(sounds), (std::vector {false, true}));
    ASSERT_TRUE(movie->alternateTrack());
    EXPECT_EQ(movie->alternateTrack()->trackID(), sounds[1]->trackID());

    movie->setMovieLanguage(sounds[0], 1);
    EXPECT_EQ(enabledFlags(sounds), (std::vector {true, false}));
    movie->setMovieLanguage(sounds[0], 0);
    EXPECT_EQ(enabledFlags(sounds), (std::vector {false, false}));
    EXPECT_FALSE(movie->alternateTrack());

    auto other = openEditable(clip({.frameCount = 30, .languages = {"deu"}}));
    movie->setMovieLanguage(other->tracks().at(1), 1);
    EXPECT_EQ(enabledFlags(sounds), (std::vector {false, false})) << "another movie's track changes nothing";
}

TEST(MovieServerSettings, ShowsAndHidesSubtitlesThroughTheirTracks)
{
    auto movie = openEditable(clip({.frameCount = 30, .subtitles = {"one", "two"}}));
    ASSERT_EQ(movie->subtitleTracks().size(), 1u);
    auto subtitles = movie->subtitleTracks().front();

    movie->setSubtitlesVisible(false);
    EXPECT_FALSE(movie->areSubtitlesVisible());
    EXPECT_FALSE(subtitles->isEnabled());
    movie->setSubtitlesVisible(true);
    EXPECT_TRUE(movie->areSubtitlesVisible());
    EXPECT_TRUE(subtitles->isEnabled());
    movie->setSubtitles(subtitles, 0);
    EXPECT_FALSE(movie->areSubtitlesVisible());

    EXPECT_FALSE(movie->areClosedCaptionsVisible());
    movie->setClosedCaptionsVisible(true);
    EXPECT_FALSE(movie->areClosedCaptionsVisible()) << "a movie without captions shows none";
}

TEST(MovieServerSettings, KeepsTheClientsNotesAndStopsWhenPutAway)
{
    auto movie = openEditable(clip({.frameCount = 90}));
    EXPECT_FALSE(movie->preferredMuted());
    movie->setPreferredMuted(true);
    EXPECT_TRUE(movie->preferredMuted());
    EXPECT_TRUE(callServer(routine::getBOOL, movie->proxy(), selector::autoAlternates));
    movie->setAutoAlternates(false);
    EXPECT_FALSE(callServer(routine::getBOOL, movie->proxy(), selector::autoAlternates));

    movie->play();
    EXPECT_NE(movie->rate(), 0);
    movie->setActiveAndVisible(false);
    EXPECT_EQ(movie->rate(), 0);
    EXPECT_FALSE(movie->isActive());
    movie->setActiveAndVisible(true);
    EXPECT_TRUE(movie->isActive());

    EXPECT_FALSE(movie->isStreaming());
    EXPECT_TRUE(movie->usesVisualContext());
}

TEST(MovieServerSettings, RefusesToDrawIntoWindows)
{
    auto movie = openEditable(clip({.frameCount = 15}));
    auto proxy = movie->proxy();
    EXPECT_NE(callServerForStatus(routine::setUsesPenCanvass, proxy, true).status, noErr);
    EXPECT_EQ(callServerForStatus(routine::setUsesPenCanvass, proxy, false).status, noErr);
    EXPECT_NE(callServerForStatus(routine::displayInWindowWithID, proxy, std::int64_t(7)).status, noErr);
    EXPECT_TRUE(movie->usesVisualContext());
}

TEST(MovieServerSettings, AnswersTrackGeometryAndKeepsHowItIsDrawn)
{
    auto movie = openEditable(clip({.frameCount = 15}));
    auto video = movie->tracks().front();
    const MatrixRecord identity = video->matrix();
    video->setAffineTransform(DWAffineTransform::translation(10, 20));
    EXPECT_NE(video->matrix(), identity);
    EXPECT_EQ(video->defaultMatrix(), identity);
    EXPECT_EQ(video->defaultRect().right, 160);
    EXPECT_EQ(video->defaultRect().bottom, 96);
    EXPECT_EQ(video->scaledBounds(), DWRect(10, 20, 160, 96));
    EXPECT_EQ(video->currentWidth(0), 160);
    EXPECT_EQ(video->currentHeight(0), 96);
    EXPECT_EQ(video->sourcePosition(), DWPoint());
    EXPECT_FALSE(video->hasMask());

    EXPECT_EQ(video->transferMode(), 0x40);
    EXPECT_EQ(video->operationColor(), (RGBColor {0x8000, 0x8000, 0x8000}));
    video->setTransferMode(0x24);
    video->setOperationColor({1, 2, 3});
    EXPECT_EQ(video->transferMode(), 0x24);
    EXPECT_EQ(video->operationColor(), (RGBColor {1, 2, 3}));
    EXPECT_EQ(movie->tracks().at(1)->transferMode(), 0x40) << "each track has its own";
    EXPECT_EQ(video->streamingBitsPerSecond(), 0);
}

} // namespace
} // namespace lumavex::test

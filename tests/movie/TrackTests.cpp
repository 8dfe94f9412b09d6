/*
 * Checks the objects that stand for a movie's tracks and the choice among alternate tracks. Tracks
 * are added on the scripted helper and numbered from 1 in that order, and the tests reach them
 * through trackByID(). What a choice did is then read from the scripted tracks, the helper's calls
 * and the notifications.
 */
#include <tests/support/ScriptedBackend.h>

#include <gmock/gmock.h>

namespace lumavex::test {
namespace {

using testing::ElementsAre;

struct Tracks : testing::Test, ScriptedBackends {
    // Has to be declared before helper, which is initialized from it and refers into the movie's
    // helper.
    std::shared_ptr<LVMovie> movie = LVMovie::movie();
    ScriptedHelper& helper = helperOf(movie);
};

TEST_F(Tracks, OneObjectStandsForATrackAndIsInvalidatedWithItsMovie)
{
    auto kept = helper.addTrack("vide");
    auto dropped = helper.addTrack("soun");
    auto track = movie->trackByID(1);
    EXPECT_EQ(movie->tracks().front(), track);
    // No track object is held for the second track, so the scripted track has none to name.
    // Invalidating the movie therefore reaches the kept track alone.
    EXPECT_EQ(dropped->lvTrack(), nullptr);

    auto other = LVMovie::movie();
    helperOf(other).addTrack("vide");
    EXPECT_FALSE(track->isEqual(*other->trackByID(1)));

    movie->invalidate();
    EXPECT_TRUE(kept->wasInvalidated);
    EXPECT_FALSE(dropped->wasInvalidated);
    EXPECT_THROW(movie->removeTrack(track), ZKException) << "the movie isn't editable";
}

TEST_F(Tracks, TransparencyIsTheOperationColour)
{
    auto scripted = helper.addTrack("vide");
    auto track = movie->trackByID(1);
    track->setPlayerTransparency(0.25f);
    // The colour stores the opacity: 0.75 of 65535 is 49151.25, cut to 49151. Reading it back
    // gives about 0.250004, hence the tolerance.
    EXPECT_EQ(scripted->color, RGBColor(49151, 49151, 49151));
    EXPECT_NEAR(track->playerTransparency(), 0.25, 1e-4);
    track->setTrackHelper(nullptr);
    EXPECT_EQ(track->offset(), LVIndefiniteTime);
}

TEST_F(Tracks, ChoosingAnAlternateSwitchesTheOthersOff)
{
    helper.addTrack("vide");
    // The last argument links a track to its next alternate: 2 to 4, 4 to 3 and 3 back to 2, a
    // closed ring in an order other than that of the tracks. The subtitle track links to itself.
    auto a = helper.addTrack("soun", true, 4), b = helper.addTrack("soun", false, 2),
         c = helper.addTrack("soun", false, 3);
    helper.addTrack("sbtl", true, 5);
    b->languageCode = 1023;
    EXPECT_THAT(movie->alternateGroupTypes(), ElementsAre("soun", "sbtl"));

    auto alternates = movie->alternatesForMediaType("soun");
    ASSERT_EQ(alternates.size(), 3);
    EXPECT_EQ(alternates[1][LVAlternates_LVTrack], movie->trackByID(3))
        << "in the order of the tracks, not of the chain";
    EXPECT_EQ(
        alternates[0][LVAlternates_LanguageCodeNativeEncoding], Array {LVAlternates_LanguageCodeEncoding_ISO_639_2T});
    // The native encoding follows each track's languageCode, yet the ISO code is offered for this
    // track as well.
    EXPECT_EQ(alternates[1][LVAlternates_LanguageCodeNativeEncoding],
        Array {LVAlternates_LanguageCodeEncoding_TarnType_LangCode});
    EXPECT_EQ(alternates[1][LVAlternates_LanguageCodeEncoding_ISO_639_2T], "fra");

    movie->selectAlternateGroupTrack(movie->trackByID(4));
    EXPECT_EQ(std::tuple(a->isOn, b->isOn, c->isOn), std::tuple(false, false, true));
    // Track 2 is already off, so deselecting it changes nothing. Track 4 is on, and deselecting it
    // silences it but leaves it switched on.
    movie->deselectAlternateGroupTrack(movie->trackByID(2));
    movie->deselectAlternateGroupTrack(movie->trackByID(4));
    EXPECT_EQ(std::tuple(a->isSilenced, c->isSilenced, c->isOn), std::tuple(false, true, true));

    // Opened only now, to leave out whatever the sound tracks posted. Subtitles go through the
    // helper instead of switching tracks, and the two calls bring one notification.
    NotificationLog log(movie);
    movie->selectAlternateGroupTrack(movie->trackByID(5));
    movie->deselectAlternateGroupTrack(movie->trackByID(5));
    EXPECT_THAT(helper.calls, ElementsAre("subtitles 1", "subtitles 0"));
    EXPECT_THAT(log.names, ElementsAre(LVMovieDidSuspendSubtitleChangeNotification));
}

TEST_F(Tracks, OnlyAMemberOfASoundGroupCanBeChosen)
{
    helper.addTrack("vide");
    helper.addTrack("soun");
    helper.addTrack("soun", false);
    helper.addTrack("sbtl");
    helper.addTrack("sbtl");
    helper.addTrack("clcp", true, 1);
    // No track has the ID 0, which gives the null case. Track 3 is a sound track that is off and
    // linked to no other, so it isn't in the primary group; for subtitles and captions no primary
    // can be determined here.
    const std::pair<int, const char*> cases[] = {
        {0, "Cannot nominate nil track for alternate group"},
        {1, "Track is not of permissible media type"},
        {3, "Argument is not a member of the primary alternate group"},
        {4, "Cannot determine primary alternate for alternate group containing track"},
        {6, "Cannot determine primary alternate for alternate group containing track"},
    };
    for (auto [trackID, reason] : cases)
        EXPECT_THAT([&] { movie->selectAlternateGroupTrack(movie->trackByID(trackID)); },
            testing::ThrowsMessage<ZKException>(reason));
}

} // namespace

} // namespace lumavex::test

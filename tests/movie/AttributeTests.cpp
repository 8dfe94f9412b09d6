/*
 * Checks how movies and tracks answer when their attributes are read and set by key, and when the
 * playback restriction refuses a call. The movies come from LVMovie::movie() or openForPlayback(),
 * and helperOf() reaches the scripted helper behind one, whose call list, layout or added tracks
 * show what got past the movie. The tests work from both ends: they set something on the movie and
 * look at the helper, or change the helper and ask the movie. Tracks are added on the helper
 * first, since trackByID() has nothing to find before that.
 */
#include <lumavex/platform/base/ZKUndoManager.h>
#include <tests/support/ScriptedBackend.h>
#include <tests/support/Wait.h>

#include <cmath>
#include <gmock/gmock.h>

namespace lumavex::test {
namespace {

using testing::ElementsAre;

struct Attributes : testing::Test, ScriptedBackends { };

// Gives the reason text for the playback restriction's own exception name and "" for a ZKException
// of another name, as for no exception. An empty result therefore means "not refused by the
// restriction", not "succeeded". Exceptions of other types pass through to the test.
std::string refusalOf(const std::function<void()>& attempt)
{
    try {
        attempt();
    } catch (const ZKException& exception) {
        return exception.name() == LVDisallowedForInitializationPurposeException ? exception.reason() : "";
    }
    return "";
}

// Each case pairs the middle of the expected message with the call that provokes it. The first one
// has to give "Tried to use LVMovie method setEditable:, which is not allowed when
// LVMovieOpenForPlaybackAttribute is YES." The wording after "Tried to" depends on the way in: a
// method is "used", an attribute is "queried", "set" or "initialized with".
TEST_F(Attributes, ThePlaybackRestrictionNamesWhatItRefuses)
{
    using Movie = const std::shared_ptr<LVMovie>&;
    // Declared ahead of the table because one of the cases captures it by reference and runs only
    // in the loop below.
    std::shared_ptr<ZKError> error;
    const std::pair<std::string, std::function<void(Movie)>> cases[] = {
        {"use LVMovie method setEditable:", [](Movie movie) { movie->setEditable(true); }},
        {"use LVMovie method selection", [](Movie movie) { (void)movie->selection(); }},
        {"use LVMovie method maxTimeLoaded", [](Movie movie) { (void)movie->maxTimeLoaded(); }},
        {"use LVMovie method deleteSegment:", [](Movie movie) { movie->deleteSegment({}); }},
        {"use LVMovie method insertSegmentOfMovie:timeRange:atTime:",
            [](Movie movie) { movie->insertSegmentOfMovie(movie, {}, LVZeroTime); }},
        {"use LVMovie method writeToFile:withAttributes:", [](Movie movie) { movie->writeToFile("a", {}); }},
        {"use LVMovie method writeToFile:withAttributes:error:",
            [&](Movie movie) { movie->writeToFile("a", {}, &error); }},
        {"use LVMovie method disposeTrack:", [](Movie movie) { movie->disposeTrack(nullptr); }},
        {"use LVMovie method doCutOperation", [](Movie movie) { movie->doCutOperation(); }},
        {"use LVMovie method doEditOperation:", [](Movie movie) { movie->doEditOperation(LVEditCommandUndo); }},
        {"use LVMovie method affineTransform", [](Movie movie) { (void)movie->affineTransform(); }},
        {"use LVMovie method movieWithTimeRange:", [](Movie movie) { (void)movie->movieWithTimeRange({}); }},
        {"use LVMovie method isIdling", [](Movie movie) { (void)movie->idling(); }},
        {"query LVMovie attribute LVMovieSelectionAttribute",
            [](Movie movie) { (void)movie->attributeForKey(LVMovieSelectionAttribute); }},
        {"set LVMovie attribute LVMovieEditableAttribute",
            [](Movie movie) { movie->setAttribute(true, LVMovieEditableAttribute); }},
        {"set LVMovie attribute LVMovieSelectionAttribute",
            [](Movie movie) {
                // Mixes a key that may be set with one that is refused, so that the rate() check
                // after the loop can tell whether part of the dictionary was applied before the
                // refusal.
                movie->setMovieAttributes({{LVMovieRateAttribute, 1}, {LVMovieSelectionAttribute, 1}});
            }},
        {"initialize LVMovie with attribute LVMovieEditableAttribute",
            [](Movie movie) {
                (void)openForPlayback({{LVMovieOpenForPlaybackAttribute, movie->restrictedToPlaybackAPI()},
                    {LVMovieEditableAttribute, true}});
            }},
        {"use LVTrack method matrix", [](Movie movie) { (void)movie->trackByID(1)->affineTransform(); }},
        {"use LVTrack method setRange:", [](Movie movie) { movie->trackByID(1)->setRange({}); }},
        {"query LVTrack attribute LVTrackMatrixAttribute",
            [](Movie movie) { (void)movie->trackByID(1)->attributeForKey(LVTrackMatrixAttribute); }},
        {"set LVTrack attribute LVTrackLayerAttribute",
            [](Movie movie) { movie->trackByID(1)->setTrackAttributes({{LVTrackLayerAttribute, 1}}); }},
    };
    // The same attempts run on a restricted movie and on an open one; the second shows that the
    // refusal comes from the restriction and not from the arguments. Both need a track, because
    // several cases dereference trackByID(1).
    auto restricted = openForPlayback();
    auto open = LVMovie::movie();
    helperOf(restricted).addTrack("vide");
    helperOf(open).addTrack("vide");
    for (const auto& [attempted, attempt] : cases) {
        EXPECT_EQ(refusalOf([&] { attempt(restricted); }),
            "Tried to " + attempted + ", which is not allowed when LVMovieOpenForPlaybackAttribute is YES.");
        EXPECT_EQ(refusalOf([&] { attempt(open); }), "") << attempted;
    }
    EXPECT_EQ(restricted->rate(), 0) << "nothing is set when one key is refused";
    // ElementsAre() without arguments matches an empty list: a refused attempt has to stop in the
    // movie before it reaches the helper.
    EXPECT_THAT(helperOf(restricted).calls, ElementsAre());
    EXPECT_THAT(helperOf(open).calls, ElementsAre("cut_"));
    // Asking for this key by itself is refused, but asking for all attributes is not: the key is
    // simply left out of the dictionary.
    EXPECT_FALSE(restricted->movieAttributes().contains(LVMovieSelectionAttribute));
}

TEST_F(Attributes, TheTablesHoldTheirKeys)
{
    // These counts pin the key tables, so a key added to or removed from a table needs its number
    // changed here too. One key can count in several tables, for example as gettable,
    // initializable and disallowed under the restriction.
    EXPECT_EQ(LVMovie::allGettableAttributeKeysForVisibility(LVAttributeVisibilityReported).size(), 43);
    EXPECT_EQ(LVMovie::allGettableAttributeKeysForVisibility(LVAttributeVisibilityAll).size(), 79);
    EXPECT_EQ(LVMovie::allSettableAttributeKeysForVisibility(LVAttributeVisibilityAll).size(), 44);
    EXPECT_EQ(LVMovie::allInitializableAttributeKeysForVisibility(LVAttributeVisibilityAll).size(), 79);
    EXPECT_EQ(LVMovie::attributeKeysDisallowedForGettingUnderPlaybackAPIRestriction().size(), 5);
    EXPECT_EQ(LVMovie::attributeKeysDisallowedForSettingUnderPlaybackAPIRestriction().size(), 19);
    EXPECT_EQ(LVTrack::allReadableAttributeKeysForVisibility(LVAttributeVisibilityAll).size(), 47);
    EXPECT_EQ(LVTrack::allWritableAttributeKeysForVisibility(LVAttributeVisibilityAll).size(), 33);
    EXPECT_EQ(LVTrack::attributeKeysDisallowedForReadingUnderPlaybackAPIRestriction().size(), 7);
    EXPECT_EQ(LVTrack::attributeKeysDisallowedForWritingUnderPlaybackAPIRestriction().size(), 22);
}

TEST_F(Attributes, ValuesAreBoxedAndUnboxed)
{
    auto movie = LVMovie::movie();
    EXPECT_EQ(movie->attributeForKey(LVMovieNaturalSizeAttribute), DWSize(320, 240));
    EXPECT_EQ(movie->attributeForKey(LVMovieMediaHelperAttribute), movie->mediaHelper());
    EXPECT_TRUE(movie->attributeForKey(LVMovieVisualHueAttribute).isNil());
    EXPECT_FALSE(movie->movieAttributes().contains(LVMovieCopyrightAttribute));

    // A plain number is taken as seconds and stored at a timescale of 1,000,000, so 2.5 becomes
    // 2,500,000. The size set next can't be read as a time and must leave that value alone.
    movie->setAttribute(2.5, LVMovieCurrentTimeAttribute);
    movie->setAttribute(DWSize {}, LVMovieCurrentTimeAttribute);
    EXPECT_EQ(movie->attributeForKey(LVMovieCurrentTimeAttribute), LVMakeTime(2'500'000, 1'000'000));
    // An empty value, unlike one of the wrong kind, does take effect: the current time becomes
    // indefinite.
    movie->setAttribute({}, LVMovieCurrentTimeAttribute);
    EXPECT_EQ(movie->currentTime(), LVIndefiniteTime);
    // What an empty value falls back to depends on the key: the hardware decoder setting reaches
    // the helper as 1, looping as 0.
    movie->setAttribute({}, LVMovieUseHardwareVideoDecoderIfAvailableAttribute);
    movie->setAttribute({}, LVMovieLoopsAttribute);
    EXPECT_THAT(helperOf(movie).calls, ElementsAre("hardware 1", "loops 0"));
}

// Tries every listed value under every settable or initializable key, apart from two. Most of the
// proof is that nothing crashes or throws; only the last two lines compare results.
TEST_F(Attributes, AValueOfAnyKindIsSafeUnderAnyKey)
{
    auto movie = LVMovie::movie();
    auto trackHelper = helperOf(movie).addTrack("vide");
    auto track = movie->trackByID(1);
    // The numbers sit at the edges of what conversions to narrower types can take: the smallest
    // signed and largest unsigned 64-bit integers, a NaN and 1e300. The last value bears the
    // matrix record's name but holds just the bytes of "short", so the name alone mustn't be
    // enough to accept it.
    const Value values[]
        = {{}, true, INT64_MIN, UINT64_MAX, NAN, 1e300, "text", Data::copying("x"), ZKURL::fileURLWithPath("/"),
            Array {1, {}}, Dictionary {{"a", 1}}, DWRect {}, LVIndefiniteTime, LVTimeRange {}, Value::null(),
            std::make_shared<ZKObject>(), Value::withRecord(MatrixRecord::recordName, Data::copying("short").bytes())};
    for (const Value& value : values) {
        for (auto key : LVMovie::allSettableAttributeKeysForVisibility(LVAttributeVisibilityAll))
            movie->setAttribute(value, key);
        for (auto key : LVTrack::allWritableAttributeKeysForVisibility(LVAttributeVisibilityAll))
            track->setAttribute(value, key);
        for (auto key : LVMovie::allInitializableAttributeKeysForVisibility(LVAttributeVisibilityAll)) {
            // The two skipped keys decide how a movie is opened. With the other keys a movie must
            // result whatever the value, since the pointer is used unchecked, and reading the
            // helper's attributes back exercises the way out as well.
            if (key != LVMovieOpenAsyncRequiredAttribute && key != LVMovieOpenForPlaybackAttribute)
                (void)LVMovie::movieWithAttributes({{key, value}})
                    ->mediaHelper()
                    ->movieAttributesForVisibility(LVAttributeVisibilityAll);
        }
    }
    // After the whole sweep the matrix and the colour still have to equal their defaults, the
    // malformed record included.
    EXPECT_EQ(trackHelper->placement, MatrixRecord {});
    EXPECT_EQ(trackHelper->color, RGBColor {});
}

TEST_F(Attributes, ChangesToTheKeysAskedForCanBeUndoneAndRedone)
{
    auto movie = LVMovie::movie();
    auto& helper = helperOf(movie);
    auto trackHelper = helper.addTrack("soun");
    auto manager = std::make_shared<ZKUndoManager>();
    movie->setUndoManager(manager);
    // Only changes to the keys named here are recorded for undo. The movie's volume isn't among
    // them, so the first change below leaves the manager with nothing to undo.
    movie->setUndoAttributes({{LVMovieRateAttribute, true}, {LVTrackVolumeAttribute, true}});

    movie->setAttribute(0.25, LVMovieVolumeAttribute);
    EXPECT_FALSE(manager->canUndo());
    movie->setAttribute(2, LVMovieRateAttribute);
    EXPECT_EQ(manager->undoActionName(), "Change Rate");
    // The run loop is drained between the two changes, and the undo calls below take them back one
    // at a time: the first restores the track's level to 1 and leaves the rate at 2.
    drainRunLoop();
    // Nobody keeps this track object, yet its change can be undone.
    movie->trackByID(1)->setAttribute(0.5, LVTrackVolumeAttribute);

    manager->undo();
    EXPECT_EQ(trackHelper->level, 1);
    EXPECT_EQ(movie->rate(), 2);
    manager->undo();
    EXPECT_EQ(movie->rate(), 0);
    manager->redo();
    manager->redo();
    EXPECT_EQ(movie->rate(), 2);
    EXPECT_EQ(trackHelper->level, 0.5f);

    // A track may have a manager of its own.
    auto own = std::make_shared<ZKUndoManager>();
    // The track's own manager takes the place of the movie's for this change, though the keys to
    // record were given to the movie alone. Undoing goes from 0.75 back to 0.5, the value the redo
    // left.
    movie->trackByID(1)->setUndoManager(own);
    movie->trackByID(1)->setAttribute(0.75, LVTrackVolumeAttribute);
    EXPECT_TRUE(own->canUndo());
    own->undo();
    EXPECT_EQ(trackHelper->level, 0.5f);
}

// No setter for the observed property is called; three different ways of moving the current time
// each have to report it, exactly once.
TEST_F(Attributes, ObserversOfDerivedTimesHearOfEveryMove)
{
    auto movie = openForPlayback();
    std::vector<std::int64_t> remaining;
    auto observation = movie->observe("playbackRangeRemainingTime", {.newValue = true},
        [&](const KeyChange& change) { remaining.push_back(change.newValue.to<LVTime>().timeValue); });
    movie->setCurrentTime(LVMakeTime(600, 600));
    movie->setPlaybackRangeCurrentTime(LVMakeTime(1200, 600));
    movie->setCurrentTimeInRange({LVMakeTime(1000, 600), LVMakeTime(-7, 600)});
    // At 600 there are 1200 left, so the range ends at 1800. A position of 1200 within the range
    // then reaches that end. The last value puts the current time at 997, which is 1000 plus half
    // of -7, cut toward zero to -3.
    EXPECT_THAT(remaining, ElementsAre(1200, 0, 803));
}

TEST_F(Attributes, WithoutAHelperAMovieAnswersZeros)
{
    auto movie = LVMovie::movie();
    // From here on the movie has nothing to pass its calls to: play() has to do nothing, the
    // getters give neutral values, and copy() gives null instead of an empty movie.
    movie->setMediaHelper(nullptr);
    movie->play();
    EXPECT_EQ(movie->duration(), LVIndefiniteTime);
    EXPECT_EQ(movie->status(), 0);
    EXPECT_FALSE(movie->autoAlternates());
    EXPECT_TRUE(movie->affineTransform().isIdentity());
    EXPECT_THAT(movie->description(), testing::EndsWith("tracks = { }>"));
    EXPECT_EQ(movie->copy(), nullptr);
}

TEST_F(Attributes, ADevicesChannelsAreLabelledOnlyWithinItsLayout)
{
    auto movie = openForPlayback();
    auto labelsAfter = [&](Array channels, int expectedError = 0) {
        // The layout is written anew for each call, so labels from an earlier call can't carry
        // over. The reference is bound to the helper's own member, which lets the return line see
        // what setAudioDevice() changed in place.
        auto& layout = helperOf(movie).layout = AudioChannelLayout {7, 0, {{5}, {6}}};
        std::shared_ptr<ZKError> error;
        movie->setAudioDevice("device", {{LVMovieAudioChannelsAttribute, channels}}, &error);
        EXPECT_EQ(error ? error->code() : 0, expectedError);
        return std::pair(layout->mChannelDescriptions[0].mChannelLabel, layout->mChannelDescriptions[1].mChannelLabel);
    };
    // The list names channels of the layout, counted from 0. With {1}, the one listed channel gets
    // 42 and the other 0xFFFFFFFF. With {1, 0}, the labels are positions in the list counted from
    // 1: channel 1 comes first and gets 1, channel 0 gets 2.
    EXPECT_EQ(labelsAfter({1}), std::pair(0xFFFFFFFFu, 42u));
    EXPECT_EQ(labelsAfter({1, 0}), std::pair(2u, 1u));
    // Three channels don't fit a layout of two, which leaves the labels 5 and 6 as they were
    // without an error. An index outside 0 to 1 is an error, and then nothing is relabelled, not
    // even for the valid 0 in {0, 2}.
    EXPECT_EQ(labelsAfter({0, 1, 1}), std::pair(5u, 6u));
    EXPECT_EQ(labelsAfter({0, 2}, -50), std::pair(5u, 6u));
    EXPECT_EQ(labelsAfter({-1}, -50), std::pair(5u, 6u));
}

} // namespace

} // namespace lumavex::test

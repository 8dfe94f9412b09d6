/*
 * Tests edits to tracks and movies, mostly on media made in memory whose samples last 1/30 s each.
 * A track is read back as a list of frame numbers, with -1 for empty time, and compared with a
 * plain vector or a list worked out by hand. Other tests cover exact time arithmetic, chapters,
 * and the search for frames and sync samples in real clips.
 */
#include <lumavex/platform/container/IndexedMedia.h>
#include <lumavex/platform/container/TimedText.h>
#include <tests/platform/container/Movies.h>

#include <random>

namespace lumavex::test {
namespace {

// Each sample is one byte long, as these tests look at times and never decode.
MediaRef mediaOf(Tetrakind type, int frameCount)
{
    auto format = std::make_shared<TLFormatDescription>(TLFormatDescription {.mediaType = type, .video = {16, 16}});
    return IndexedMedia::inMemory(
        format, 30, std::vector<IndexedMedia::MemorySample>(frameCount, {Data::copying("x"), 1}));
}

Composition movieOf(std::initializer_list<MediaRef> media)
{
    Composition movie;
    for (const MediaRef& each : media)
        movie.addTrack(Track::withMedia(each));
    return movie;
}

// Samples the track at each thirtieth of a second until no edit is found, so it ends where the
// track ends. Times inside a frame round down to that frame's number.
std::vector<int> frameNumbers(const EditList& edits)
{
    std::vector<int> found;
    for (TLTime time = kTLTimeZero; auto edit = edits.editAt(time); time += TLTimeMake(1, 30))
        found.push_back(edit->isEmpty() ? -1 : int(edit->toMediaTime(time).ticks(30, TLTimeRounding::Down)));
    return found;
}

TEST(Editing, RandomEditsMatchAListOfFrames)
{
    Composition movie = movieOf({mediaOf(kTLMediaType_Video, 200), mediaOf(kTLMediaType_Audio, 200)});
    std::vector<int> model = numbers(0, 199);
    std::mt19937 random(7);
    for (int step = 0; step < 300; ++step) {
        int first = int(random() % model.size());
        // Ranges hold 1 to 12 frames and are cut short at the end of the movie.
        int last = std::min(first + int(random() % 12), int(model.size()) - 1);
        int place = int(random() % (model.size() + 1));
        // This must be a copy: inserting part of a vector into itself by its own iterators is
        // undefined.
        std::vector<int> range(model.begin() + first, model.begin() + last + 1);
        if (auto choice = random() % 5; choice < 2) {
            movie.remove(frames(first, last));
            model.erase(model.begin() + first, model.begin() + last + 1);
        } else if (choice < 4) {
            // The movie is both source and target, so the range has to be read as it was before
            // the insertion.
            movie.insert(movie, frames(first, last), TLTimeMake(place, 30));
            model.insert(model.begin() + place, range.begin(), range.end());
        } else {
            // The range from place to place + 1 includes both ends, hence two empty frames in the
            // model.
            movie.insertEmpty(frames(place, place + 1));
            model.insert(model.begin() + place, 2, -1);
        }
        ASSERT_EQ(movie.tracks.size(), 2u);
        ASSERT_EQ(frameNumbers(movie.tracks[0].edits), model) << "step " << step;
    }
}

TEST(Editing, AListNamesEachMediaThatItPresentsOnceInOrder)
{
    // The last source has no media at all and must add nothing to the list of names.
    std::vector<EditList> sources {EditList::whole(mediaOf(kTLMediaType_Video, 50)),
        EditList::whole(mediaOf(kTLMediaType_Video, 50)), EditList::whole(mediaOf(kTLMediaType_Video, 50)),
        EditList({Edit::empty(TLTimeMake(5, 30))})};

    EditList edits;
    std::mt19937 random(3);
    for (int step = 0; step < 400; ++step) {
        int first = int(random() % 50);
        // A range may run past the end of its source, and the positions below may lie past the end
        // of the list; both are meant to occur.
        TLTimeRange range = frames(first, first + int(random() % 10));
        if (random() % 3 == 0)
            edits = edits.removing({TLTimeMake(random() % 80, 30), range.duration});
        else
            edits = edits.inserting(sources[random() % sources.size()].slice(range), TLTimeMake(random() % 80, 30));

        // Built by walking the edits: a medium goes in where it is first met, and empty edits are
        // skipped.
        std::vector<MediaRef> expected;
        for (const PlacedEdit& edit : edits.edits()) {
            if (edit.media && std::ranges::count(expected, edit.media) == 0)
                expected.push_back(edit.media);
        }
        ASSERT_EQ(edits.media(), expected) << "step " << step;
    }
}

TEST(Editing, UndoingByArithmeticIsExactAndRejoinsEdits)
{
    EditList whole = EditList::whole(mediaOf(kTLMediaType_Video, 300));
    // Neither time is a whole number of frames, and their denominators differ, so the equalities
    // below fail if anything is rounded or if the pieces aren't joined again.
    TLTimeRange range {TLTimeMake(1, 7), TLTimeMake(1001, 3000)};
    EXPECT_EQ(whole.removing(range).inserting(whole.slice(range), range.start), whole);

    EditList slow = whole.scaling(range, TLTimeMake(11, 3));
    // One edit before the range, the slowed one, and one after. Halfway through the slowed part,
    // at 11/6 s, the media is halfway through the range, at 1001/6000 s.
    EXPECT_EQ(slow.size(), 3u);
    EXPECT_EQ(slow.editAt(range.start + TLTimeMake(11, 6))->toMediaTime(range.start + TLTimeMake(11, 6)),
        range.start + TLTimeMake(1001, 6000));
    EXPECT_EQ(slow.scaling({range.start, TLTimeMake(11, 3)}, range.duration), whole);

    // An empty range, one past the end, one before the start and one of negative length all leave
    // the list as it was.
    for (TLTimeRange harmless :
        {TLTimeRange {}, frames(400, 500), frames(-9, -1), TLTimeRange {kTLTimeZero, TLTimeMake(-1, 1)}})
        EXPECT_EQ(whole.removing(harmless), whole);
    EXPECT_EQ(whole.removing({TLTimeMake(1, 1), kTLTimePositiveInfinity}).duration(), TLTimeMake(1, 1));
}

TEST(Editing, InsertingKeepsTracksInStepAndAddsThoseThatAreMissing)
{
    Composition movie = movieOf({mediaOf(kTLMediaType_Video, 4), mediaOf(kTLMediaType_Audio, 2)});
    Composition other = movieOf({mediaOf(kTLMediaType_Audio, 1), mediaOf(kTLMediaType_Subtitle, 3)});
    other.tracks[0].references = {{fourCC("folw"), other.tracks[1].id}};

    // The range is far longer than the source and is cut to its 3 frames. Video has no partner, so
    // it gets 3 empty frames; the audio, 2 frames long, is first padded to frame 3; the subtitles
    // become a new track with 3 empty frames in front.
    movie.insert(other, frames(0, 99), TLTimeMake(3, 30));
    ASSERT_EQ(movie.tracks.size(), 3u);
    EXPECT_THAT(frameNumbers(movie.tracks[0].edits), testing::ElementsAre(0, 1, 2, -1, -1, -1, 3));
    EXPECT_THAT(frameNumbers(movie.tracks[1].edits), testing::ElementsAre(0, 1, -1, 0));
    EXPECT_THAT(frameNumbers(movie.tracks[2].edits), testing::ElementsAre(-1, -1, -1, 0, 1, 2));
    // The reference now names the new track's id in this movie, not the id it had in the source.
    EXPECT_THAT(movie.tracks[1].referencedTracks(fourCC("folw")), testing::ElementsAre(movie.tracks[2].id));

    // Frame 1 lies past the end of the one-frame audio, so just the subtitles are added. Nothing
    // is pushed back, and the duration stays 7 / 30.
    auto added = movie.overlay(other, frames(1, 1), kTLTimeZero);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_THAT(frameNumbers(movie.track(added[0])->edits), testing::ElementsAre(1));
    EXPECT_EQ(movie.duration(), TLTimeMake(7, 30));
}

TEST(Editing, ChaptersFollowEdits)
{
    Composition movie = movieOf({mediaOf(kTLMediaType_Video, 90)});
    // The chapters are given out of order, and their lengths don't count: each lasts until the
    // next one or the end. "One" thus covers 10 to 39, and loses 10 frames to the removal.
    ASSERT_TRUE(setChapters(movie, {{frames(40, 40), "Zwölf"}, {frames(10, 10), "One"}}));
    movie.remove(frames(20, 29));
    EXPECT_EQ(movie.duration(), TLTimeMake(80, 30));
    EXPECT_EQ(chaptersOf(movie).back(), (TimedText {frames(30, 79), "Zwölf"}));
    EXPECT_EQ(chaptersOf(movie).size(), 2u);
    EXPECT_EQ(chaptersOf(movie).front(), (TimedText {frames(10, 29), "One"}));

    ASSERT_TRUE(setChapters(movie, {}));
    EXPECT_EQ(movie.tracks.size(), 1u);
    // Removing the chapters must also remove the video track's reference to them.
    EXPECT_TRUE(movie.tracks[0].references.empty());
}

TEST(Editing, FramesAndSyncSamplesAreFoundThroughEdits)
{
    // Matroska usually counts in milliseconds, which can't express 1/30 s, yet the same exact
    // times are expected from both containers.
    for (const char* container : {"mp4", "mkv"}) {
        SCOPED_TRACE(container);
        Composition movie = opened(clip({.container = container, .audioCodec = ""}));
        movie.remove(frames(5, 19));
        const Track& track = movie.tracks[0];
        for (int frame = 0; frame < 45; ++frame) {
            // The first query is at the middle of a frame, 1/60 s for frame 0. The second is at
            // the frame's end, which already belongs to the next one.
            EXPECT_EQ(track.frameAt(TLTimeMake(2 * frame + 1, 60)), frames(frame, frame));
            EXPECT_EQ(track.frameBefore(TLTimeMake(frame + 1, 30)), frames(frame, frame));
        }
        EXPECT_FALSE(track.frameAt(track.duration()));
        // Frame 5 is the join, where the second edit begins with source frame 20. "After" is
        // strict: asking from 5 / 30 gives 15 / 30, not the same time again.
        EXPECT_EQ(track.syncTimeAfter(kTLTimeZero), TLTimeMake(5, 30));
        EXPECT_EQ(track.syncTimeAfter(TLTimeMake(5, 30)), TLTimeMake(15, 30));
        EXPECT_EQ(track.syncTimeAtOrBefore(TLTimeMake(29, 30)), TLTimeMake(15, 30));
        EXPECT_FALSE(track.syncTimeAfter(TLTimeMake(30, 30)));
    }
}

} // namespace
} // namespace lumavex::test

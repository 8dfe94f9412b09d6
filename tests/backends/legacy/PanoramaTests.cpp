/*
 * Runs the legacy movie, node, hotspot, track and stream objects against a scripted server and
 * checks what they return and what reaches that server. Each test makes its own movie and walks
 * down from it, either to nodes and their hotspots or to a track and its streams. Invalidation and
 * triggering are checked through the text that the server hands back, and the last test ends the
 * server to see which values remain.
 */
#include <lumavex/backends/legacy/LVHotspot.h>
#include <lumavex/backends/legacy/LVMovie_Kestrane.h>
#include <lumavex/backends/legacy/LVNode.h>
#include <lumavex/backends/legacy/LVStream.h>
#include <lumavex/core/LVMediaTypes.h>
#include <tests/backends/legacy/ScriptedLink.h>

#include <gmock/gmock.h>

namespace lumavex::test {
namespace {

using testing::MatchesRegex;

class Panoramas : public ScriptedLink {
protected:
    // The text is a running record in which each entry ends in a space, so expected strings keep
    // their trailing space.
    static std::string seenByServer() { return stringFromServerWithSelector(selector::nodeComments, 0).value(); }
};

TEST_F(Panoramas, NodesAreFoundOnceEachAndDescribeThemselves)
{
    auto movie = newLegacyMovie();
    // Counted with the movie already made, so that only what the node calls leave behind can
    // change the figure.
    std::int64_t objectsBefore = serverObjectCount();
    {
        // The inner scope drops the node references before the second count; held any longer, they
        // would still be counted.
        auto nodes = movie->nodes();
        ASSERT_EQ(nodes.size(), 2u);
        EXPECT_EQ(movie->nodeCount(), 2);
        EXPECT_EQ(movie->nodeAtIndex(0), nodes[0]);
        EXPECT_EQ(movie->currentNode(), nodes[0]);
        EXPECT_EQ(nodes[0]->movie(), movie);
        // LumavexServer makes no nodes, so a node's own properties are never sent, and give what an unanswered
        // call gives, whatever another server would say.
        EXPECT_EQ(movie->hotspotCountForNode(nodes[0]), 0);
        EXPECT_EQ(movie->hotspotCountForNode(nullptr), 0);
        EXPECT_THAT(nodes[0]->description(), MatchesRegex(R"(<LVNode: 0x[0-9a-f]+ ID = 0>)"));
        // Two nodes take indices 0 and 1, so 2 is the first index past the end.
        EXPECT_FALSE(movie->nodeAtIndex(2));
    }
    // The second answer for a node that was already here gave its reference straight back.
    EXPECT_EQ(serverObjectCount(), objectsBefore);
}

TEST_F(Panoramas, HotspotsAreEnumeratedAndWorkedThroughTheirNode)
{
    auto movie = newLegacyMovie();
    auto hall = movie->nodeAtIndex(0);
    auto hotspots = LVHotspotEnumerator::hotspotEnumeratorWithNode(hall);
    auto door = hotspots->nextObject();
    auto window = hotspots->nextObject();
    ASSERT_TRUE(door && window);
    // Asked twice, to show that a finished enumerator stays finished and does not start again.
    EXPECT_FALSE(hotspots->nextObject());
    EXPECT_FALSE(hotspots->nextObject());
    EXPECT_EQ(hall->hotspots(), (std::vector {door, window}));
    EXPECT_TRUE(movie->nodeAtIndex(1)->hotspots().empty());
    EXPECT_FALSE(LVHotspotEnumerator::hotspotEnumeratorWithNode(nullptr));

    EXPECT_EQ(door->node(), hall);
    // A hotspot's own properties are never sent, as the server that the library speaks to has none.
    EXPECT_EQ(window->index(), 0);
    EXPECT_EQ(door->hotspotType(), 0);
    EXPECT_THAT(door->description(), MatchesRegex(R"(<LVHotspot: 0x[0-9a-f]+ ID = 0>)"));
    door->setEnabled(false);
    EXPECT_FALSE(door->enabled());
    EXPECT_TRUE(window->enabled());
    door->triggerHotspot();
    // The whole record is compared: disabling the door added no entry, and triggering it while
    // disabled was still passed on.
    EXPECT_EQ(seenByServer(), "triggered door ");
}

TEST_F(Panoramas, ANodeIsInvalidatedAfterItsHotspotsAndWithItsMovie)
{
    auto movie = newLegacyMovie();
    auto hall = movie->nodeAtIndex(0);
    auto hotspots = hall->hotspots();
    hall->invalidate();
    EXPECT_EQ(seenByServer(), "door window hall ");
    EXPECT_FALSE(hall->name());

    // Held until the movie is invalidated. Its empty name leaves just the closing space, hence the
    // two spaces after "hall" below.
    auto unnamed = movie->nodeAtIndex(1);
    movie->invalidate();
    EXPECT_THAT(seenByServer(), testing::EndsWith("door window hall  "));
}

TEST_F(Panoramas, StreamsCountFromOneAndSayWhetherTheyAreGrey)
{
    auto movie = newLegacyMovie();
    auto track = movie->tracksOfMediaType(LVMediaTypeVideo).at(0);
    auto streams = LVStreamEnumerator::streamEnumeratorWithTrack(track);
    auto deep = streams->nextObject();
    auto plain = streams->nextObject();
    ASSERT_TRUE(deep && plain);
    EXPECT_FALSE(streams->nextObject());
    EXPECT_EQ(track->streams(), (std::vector {deep, plain}));

    EXPECT_EQ(deep->index(), 0);
    EXPECT_EQ(deep->track(), track);
    EXPECT_TRUE(deep->isGrayScale());
    EXPECT_FALSE(plain->isGrayScale());
    // What only a stream has is never sent; what it shares with its track is asked.
    EXPECT_EQ(deep->averageFrameRate(), 0x10000);
    EXPECT_EQ(deep->audioSampleRate(), 48000);
    EXPECT_FALSE(deep->dataFormat());
}

TEST_F(Panoramas, ADeadServerLeavesNoneAndDefaults)
{
    auto movie = newLegacyMovie();
    auto hall = movie->nodeAtIndex(0);
    // Streams are numbered from one, so 1 is the first stream here, while nodeAtIndex(0) above is
    // the first node.
    auto deep = movie->tracksOfMediaType(LVMediaTypeVideo).at(0)->streamAtIndex(1);
    // Everything used below has to be fetched before this call, which ends the server.
    EXPECT_EQ(callServerForStatus(routine::updateMovieFile, movie->proxy()).status, errServerDied);
    EXPECT_EQ(hall->hotspotCount(), 0);
    EXPECT_EQ(hall->uniqueID(), 0);
    EXPECT_FALSE(hall->name());
    EXPECT_THAT(hall->description(), MatchesRegex(R"(<LVNode: 0x[0-9a-f]+ ID = 0>)"));
    EXPECT_TRUE(hall->hotspots().empty());
    EXPECT_TRUE(movie->nodes().empty());
    EXPECT_EQ(deep->averageFrameRate(), 0x10000);
    // This stream was grey while the server answered, so false is the fallback.
    EXPECT_FALSE(deep->isGrayScale());
}

} // namespace
} // namespace lumavex::test

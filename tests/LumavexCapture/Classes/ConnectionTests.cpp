/*
 * Checks how a sound connection maps its own attributes onto its share of a mixer with several
 * inputs. Without a session, the mixer fixture creates the mixer node, gives it formats and
 * volumes, and only then binds and attaches the connection to the second input. Tests then go both
 * ways: they set attributes and read the mixer's properties, or change those properties and read
 * the connection or wait for its notification.
 */
#include "CaptureFixtures.h"

#include <lumavex/platform/base/ZKException.h>
#include <lumavex/platform/base/ZKNotificationCenter.h>

#include <gtest/gtest.h>

using namespace lumavex;
using namespace lumavex::test;

namespace {

// The channel count is the only stream field filled in. The mixer tests rely on it for working out
// which channels belong to which input.
Value stereo()
{
    auto format = std::make_shared<TLFormatDescription>();
    format->mediaType = kTLMediaType_Audio;
    format->audio.stream.mChannelsPerFrame = 2;
    return Value(std::make_shared<GraphFormat>(format));
}

// Allows whole arrays to be compared at once. An empty array gives an empty vector.
std::vector<double> numbers(const Value& value)
{
    std::vector<double> result;
    for (auto& element : value.arrayValue())
        result.push_back(element.doubleValue());
    return result;
}

/// Two stereo microphones on one mixer, and a connection attached to the second.
struct MixerTest : ::testing::Test {
    void SetUp() override
    {
        EXPECT_EQ(graph->createNode(graph::AudioMixer, 0, graph::MixerUnit, mixer), noErr);
        // With two channels each, element 0 covers mixer channels 0 and 1, and element 1 covers 2
        // and 3.
        for (std::uint32_t element : {0u, 1u})
            EXPECT_EQ(graph->setProperty(mixer, {graph::StreamFormat, kGraphInputScope, element}, stereo()), noErr);
        EXPECT_EQ(
            graph->setProperty(mixer, {graph::MixerVolumes, kGraphInputScope, 0}, Array {1.0, 1.0, 1.0, 1.0}), noErr);
        // Element 1 is used rather than 0 so that the connection's first channel lies at offset 2.
        // With element 0 the offset would be 0, and a mistake in computing it would not show.
        connection->setGraph(graph, mixer, 1, kGraphInputScope);
        connection->attachToAudioMixerNode(mixer, 1, kGraphInputScope, false);
    }
    Value mixerVolumes() const { return graph->property(mixer, {graph::MixerVolumes, kGraphInputScope, 0}); }

    std::shared_ptr<ScriptedGraph> graph = std::make_shared<ScriptedGraph>();
    std::shared_ptr<ZKObject> owner = std::make_shared<ZKObject>();
    std::shared_ptr<LVCaptureConnection> connection = LVCaptureConnection::connectionWithOwner(owner, LVMediaTypeSound);
    GraphNode mixer = 0;
};

TEST(Connection, ASoundConnectionStartsWithDefaultsThatItCannotChangeUntilAttached)
{
    auto owner = std::make_shared<ZKObject>();
    auto connection = LVCaptureConnection::connectionWithOwner(owner, LVMediaTypeSound);
    EXPECT_EQ(connection->attributeForKey(LVCaptureConnectionAudioMasterVolumeAttribute).doubleValue(), 1.0);
    EXPECT_TRUE(connection->attributeForKey(LVCaptureConnectionAudioVolumesAttribute).arrayValue().empty());
    for (auto key : {LVCaptureConnectionAudioMasterVolumeAttribute, LVCaptureConnectionAudioVolumesAttribute,
             LVCaptureConnectionEnabledAudioChannelsAttribute}) {
        // These attributes need a mixer to act on, so before attaching they report read-only and
        // setting one throws.
        EXPECT_TRUE(connection->attributeIsReadOnly(key));
        EXPECT_THROW(connection->setAttribute(Value(0.5), key), ZKException);
    }
    EXPECT_THROW(connection->setAttribute(Value(1), "noSuchAttribute"), ZKException);
    EXPECT_FALSE(LVCaptureConnection::connectionWithOwner(nullptr, LVMediaTypeSound));
    EXPECT_EQ(connection->formatDescription()->mediaType(), std::optional<std::string>("soun"));
}

TEST_F(MixerTest, VolumesGoToTheConnectionsOwnChannelsTimesTheMaster)
{
    // Takes in the volumes the mixer already has: of its four entries the connection keeps the two
    // that are its own.
    connection->_updateVolumes();
    EXPECT_EQ(numbers(connection->attributeForKey(LVCaptureConnectionAudioVolumesAttribute)),
        (std::vector<double> {1.0, 1.0}));
    // The array needs one entry for each of the connection's channels, and one entry for two
    // channels is refused.
    EXPECT_THROW(connection->setAttribute(Array {1.0}, LVCaptureConnectionAudioVolumesAttribute), ZKException);

    connection->setValue(0.5, LVCaptureConnectionAudioMasterVolumeAttribute);
    connection->setAttribute(Array {1.0, 0.8}, LVCaptureConnectionAudioVolumesAttribute);
    auto written = numbers(mixerVolumes());
    ASSERT_EQ(written.size(), 4u);
    // Channels 0 and 1 are the other microphone's and get -1 instead of a volume. The connection's
    // own get 1.0 * 0.5 = 0.5 and 0.8 * 0.5 = 0.4.
    EXPECT_EQ(written[0], -1.0);
    EXPECT_EQ(written[1], -1.0);
    EXPECT_FLOAT_EQ(written[2], 0.5);
    EXPECT_FLOAT_EQ(written[3], 0.4);
}

TEST_F(MixerTest, ReadingBackItsOwnWriteLeavesTheVolumesAlone)
{
    connection->_updateVolumes();
    connection->setAttribute(0.7, LVCaptureConnectionAudioMasterVolumeAttribute);
    connection->setAttribute(Array {0.9, 0.9}, LVCaptureConnectionAudioVolumesAttribute);
    // The mixer now holds 0.9 * 0.7 = 0.63 for each own channel. If that product were taken for
    // the channel volume, the master would be applied a second time at the next write, giving
    // 0.441.
    connection->_updateVolumes();
    auto volumes = numbers(connection->attributeForKey(LVCaptureConnectionAudioVolumesAttribute));
    ASSERT_EQ(volumes.size(), 2u);
    EXPECT_FLOAT_EQ(volumes[0], 0.9);
    EXPECT_FLOAT_EQ(volumes[1], 0.9);
}

TEST_F(MixerTest, EnabledChannelsReplaceTheConnectionsPartOfTheChannelMap)
{
    EXPECT_EQ(graph->setProperty(mixer, {graph::ChannelMap}, Array {0, 1, 2, 3}), noErr);
    // Channel numbers count from the connection's first channel, so 1 means mixer channel 2 + 1 =
    // 3. Entries 2 and 3 of the map are replaced by 3 alone, while the other input's 0 and 1 stay.
    connection->setAttribute(Array {1}, LVCaptureConnectionEnabledAudioChannelsAttribute);
    EXPECT_EQ(numbers(graph->property(mixer, {graph::ChannelMap})), (std::vector<double> {0, 1, 3}));

    // A channel past the connection's own two would be another microphone's.
    connection->setAttribute(Array {0, 2, 7}, LVCaptureConnectionEnabledAudioChannelsAttribute);
    // Only 0 is within the connection's two channels and becomes 2; the requested 2 and 7 are left
    // out.
    EXPECT_EQ(numbers(graph->property(mixer, {graph::ChannelMap})), (std::vector<double> {0, 1, 2}));
}

TEST_F(MixerTest, LevelsAreTheConnectionsShareOfTheMixers)
{
    EXPECT_EQ(graph->setProperty(
                  mixer, {graph::MixerAveragePowerLevels, kGraphInputScope, 0}, Array {-1.0, -2.0, -3.0, -4.0}),
        noErr);
    // The connection reads entries 2 and 3 of the four levels. Once detached it has no share, and
    // the result is an empty array.
    EXPECT_EQ(numbers(connection->attributeForKey(LVCaptureConnectionAudioAveragePowerLevelsAttribute)),
        (std::vector<double> {-3.0, -4.0}));
    connection->detachFromAudioMixerNode();
    EXPECT_TRUE(connection->attributeForKey(LVCaptureConnectionAudioAveragePowerLevelsAttribute).arrayValue().empty());
}

TEST_F(MixerTest, AFormatChangeReachesTheMainThreadAndStopsWhenUnbound)
{
    int changes = 0;
    auto observation
        = ZKNotificationCenter::defaultCenter().addObserver(LVCaptureConnectionFormatDescriptionDidChangeNotification,
            connection, [&](const ZKNotification&) { ++changes; });
    graph->change(mixer, {graph::StreamFormat, kGraphInputScope, 1}, stereo());
    runMainLoop();
    EXPECT_EQ(changes, 1);
    // Passing a null graph ends the binding, so the same format change below must leave the count
    // at 1.
    connection->setGraph(nullptr, 0, 0, 0);
    graph->change(mixer, {graph::StreamFormat, kGraphInputScope, 1}, stereo());
    runMainLoop();
    EXPECT_EQ(changes, 1);
}

} // namespace

#pragma once

#include <lumavex/platform/base/FourCharCode.h>
#include <lumavex/platform/base/Subscription.h>
#include <lumavex/platform/base/Value.h>
#include <lumavex/platform/base/ZKError.h>

#include <functional>
#include <memory>
#include <vector>

namespace lumavex {

/// A unit in a capture graph. Node numbers start at 1.
using GraphNode = std::uint32_t;
/// What the capture classes answer for a node they don't have.
inline constexpr GraphNode kNoGraphNode = 0xFFFFFFFF;

/// What a node does: its type and subtype, such as "tefc" / "vsyn".
struct GraphUnitCode {
    Tetrakind type = 0;
    Tetrakind subtype = 0;
    bool operator==(const GraphUnitCode&) const = default;
};

/// A property of a node: scope 0 is the whole unit, 1 an input, 2 an output.
struct GraphProperty {
    std::uint32_t number = 0;
    std::uint32_t scope = 0;
    std::uint32_t element = 0;
};

inline constexpr std::uint32_t kGraphGlobalScope = 0;
inline constexpr std::uint32_t kGraphInputScope = 1;
inline constexpr std::uint32_t kGraphOutputScope = 2;

// Statuses of the graph's calls.
inline constexpr Errstat kGraphParameterError = -50;
inline constexpr Errstat kGraphUnknownPropertyError = -67456;
inline constexpr Errstat kGraphPropertyHasNoValueError = -67437;
inline constexpr Errstat kGraphNoUnitError = -12780;
inline constexpr Errstat kGraphNoOperationError = -12782;

/// A graph of processing units through which captured media flows, from devices to the files,
/// previews and callbacks of the outputs. Units are found by a functional designation and an index;
/// their settings are numbered properties that hold Values (numbers, dictionaries, arrays of numbers,
/// format descriptions and callbacks boxed in objects).
///
/// Building, starting and stopping belong to one thread at a time; properties may be read and
/// written from any thread, and listeners are called on the graph's own threads.
class CaptureGraph {
public:
    struct NodeInfo {
        std::uint32_t designation = 0;
        std::uint32_t index = 0;
        GraphUnitCode code;
        /// The unit itself, which synchronizers take as their clock (property 7100).
        std::shared_ptr<ZKObject> unit;
    };

    virtual ~CaptureGraph() = default;

    virtual Errstat createNode(std::uint32_t designation, std::uint32_t index, GraphUnitCode code, GraphNode& node) = 0;
    /// A node around a unit that a device made itself.
    virtual Errstat createNodeWithUnit(
        std::uint32_t designation, std::uint32_t index, std::shared_ptr<ZKObject> unit, GraphNode& node)
        = 0;
    virtual Errstat removeNode(GraphNode node) = 0;
    /// In the order they were made.
    [[nodiscard]] virtual std::vector<GraphNode> nodes() const = 0;
    virtual Errstat getNodeInfo(GraphNode node, NodeInfo& info) const = 0;

    virtual Errstat connectNodeInput(GraphNode source, std::uint32_t output, GraphNode destination, std::uint32_t input)
        = 0;
    virtual Errstat disconnectNodeInput(GraphNode node, std::uint32_t input) = 0;
    /// The node's connected inputs and outputs together.
    virtual Errstat countNodeConnections(GraphNode node, std::uint32_t& count) const = 0;

    /// 0 when the node has the property, else kGraphUnknownPropertyError.
    virtual Errstat hasProperty(GraphNode node, GraphProperty property) const = 0;
    virtual Errstat getProperty(GraphNode node, GraphProperty property, Value& value) const = 0;
    virtual Errstat setProperty(GraphNode node, GraphProperty property, const Value& value) = 0;
    /// `listener` runs on one of the graph's threads after each change, until `subscription` ends.
    virtual Errstat addPropertyListener(
        GraphNode node, GraphProperty property, std::function<void()> listener, Subscription& subscription)
        = 0;

    virtual Errstat initialize() = 0;
    virtual Errstat start() = 0;
    virtual Errstat stop() = 0;
    virtual Errstat uninitialize() = 0;
    [[nodiscard]] virtual bool isInitialized() const = 0;
    [[nodiscard]] virtual bool isRunning() const = 0;

    // Built on the calls above.

    /// One past the highest index of the designation, or 0.
    Errstat unusedNodeIndex(std::uint32_t designation, std::uint32_t& index) const;
    /// Creates a node at the next free index of its designation.
    Errstat addNode(std::uint32_t designation, GraphUnitCode code, GraphNode& node);
    /// Feeds `destination` from a new output of the fan-out, whose input must already be connected.
    Errstat connectNodeToFanOut(GraphNode destination, std::uint32_t input, GraphNode fanOut, std::uint32_t* element);
    Errstat removeAllNodes();
};

/// Makes the graphs of capture sessions. Tests install a graph of their own.
using CaptureGraphFactory = std::function<std::shared_ptr<CaptureGraph>()>;
void setCaptureGraphFactory(CaptureGraphFactory factory);
/// Null when no graph service is there.
[[nodiscard]] std::shared_ptr<CaptureGraph> makeCaptureGraph();

/// The designations and unit codes of the units that capture makes.
namespace graph {

inline constexpr std::uint32_t InputUnit = 1;
inline constexpr std::uint32_t Demultiplexer = 3;
inline constexpr std::uint32_t InputAudioConverter = 5;
inline constexpr std::uint32_t OutputAudioConverter = 6;
inline constexpr std::uint32_t AudioPreview = 8;
inline constexpr std::uint32_t FileWriter = 10;
inline constexpr std::uint32_t AudioMixer = 12;
inline constexpr std::uint32_t VideoConsumer = 16;
inline constexpr std::uint32_t AudioConsumer = 17;
inline constexpr std::uint32_t MixerFanOut = 21;
inline constexpr std::uint32_t VideoSynchronizer = 22;
inline constexpr std::uint32_t AudioSynchronizer = 23;
inline constexpr std::uint32_t PreviewVideoSynchronizer = 27;
inline constexpr std::uint32_t PreviewAudioSynchronizer = 28;
inline constexpr std::uint32_t VideoDecompressor = 34;
inline constexpr std::uint32_t VideoCompressor = 35;
inline constexpr std::uint32_t VideoPreview = 36;
inline constexpr std::uint32_t FrameRateGovernor = 42;
inline constexpr std::uint32_t GenericFanOut = 0x10000;
inline constexpr std::uint32_t NativeVideoFanOut = 0x10001;
inline constexpr std::uint32_t DecodedVideoFanOut = 0x10002;

inline constexpr GraphUnitCode VideoSynchronizerUnit {fourCC("tefc"), fourCC("vsyn")};
inline constexpr GraphUnitCode AudioSynchronizerUnit {fourCC("tefc"), fourCC("asyn")};
inline constexpr GraphUnitCode FanOutUnit {fourCC("tdmx"), fourCC("fano")};
inline constexpr GraphUnitCode DecompressorUnit {fourCC("tufc"), fourCC("cxdc")};
inline constexpr GraphUnitCode CompressorUnit {fourCC("tufc"), fourCC("cxcm")};
inline constexpr GraphUnitCode GovernorUnit {fourCC("tefc"), fourCC("vgov")};
inline constexpr GraphUnitCode AudioConverterUnit {fourCC("tufc"), fourCC("acnv")};
inline constexpr GraphUnitCode MixerUnit {fourCC("tmux"), fourCC("amix")};
inline constexpr GraphUnitCode FileWriterUnit {fourCC("tout"), fourCC("mtlv")};
inline constexpr GraphUnitCode ConsumerUnit {fourCC("tout"), fourCC("2prc")};
inline constexpr GraphUnitCode VideoPreviewUnit {fourCC("tout"), fourCC("vidp")};
inline constexpr GraphUnitCode AudioPreviewUnit {fourCC("tout"), fourCC("audi")};
inline constexpr GraphUnitCode ScreenInputUnit {fourCC("tinp"), fourCC("ascu")};
inline constexpr GraphUnitCode DemultiplexerUnit {fourCC("tdmx"), fourCC("mstr")};

// Property numbers.
inline constexpr std::uint32_t ElementCount = 11;
inline constexpr std::uint32_t LastRenderError = 22;
inline constexpr std::uint32_t StreamFormat = 101;
inline constexpr std::uint32_t OutputFormatOptions = 200;
inline constexpr std::uint32_t DeviceObject = 302;
inline constexpr std::uint32_t WantsRenderNotifications = 5900;
inline constexpr std::uint32_t ConsumerCallbacks = 5903;
inline constexpr std::uint32_t PreviewVisualContext = 6031;
inline constexpr std::uint32_t PreviewVolume = 6101;
inline constexpr std::uint32_t MixerVolumes = 6102;
inline constexpr std::uint32_t MixerAttached = 6103;
inline constexpr std::uint32_t MixerPeakHoldLevels = 6104;
inline constexpr std::uint32_t MixerAveragePowerLevels = 6105;
inline constexpr std::uint32_t WriterEndFile = 6201;
inline constexpr std::uint32_t WriterControlCallback = 6202;
inline constexpr std::uint32_t PixelBufferAttributes = 6301;
inline constexpr std::uint32_t GivesSize = 6302;
inline constexpr std::uint32_t AllowsUpscaling = 6303;
inline constexpr std::uint32_t DecompressionProperties = 6306;
inline constexpr std::uint32_t CodecType = 6400;
inline constexpr std::uint32_t CodecComponent = 6402;
inline constexpr std::uint32_t CompressionQuality = 6405;
inline constexpr std::uint32_t ChannelMap = 6476;
inline constexpr std::uint32_t RenderNotification = 6500;
inline constexpr std::uint32_t WriterIsWriting = 508;
inline constexpr std::uint32_t FanOutQueueing = 7000;
inline constexpr std::uint32_t ClockProvider = 7100;
inline constexpr std::uint32_t Timebase = 7101;
inline constexpr std::uint32_t Master = 7102;
inline constexpr std::uint32_t SynchronizerGroup = 7104;
inline constexpr std::uint32_t VideoSynchronizerMode = 7140;
inline constexpr std::uint32_t MinimumFrameInterval = 7201;

} // namespace graph

} // namespace lumavex

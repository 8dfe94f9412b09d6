#pragma once

#include <lumavex/platform/base/Subscription.h>
#include <lumavex/platform/devices/GraphTypes.h>

#include <functional>
#include <memory>
#include <vector>

namespace lumavex {

/// A graph of processing units through which captured media flows, from devices to the files,
/// previews and callbacks of the outputs. Units are found by a functional designation and an index;
/// their settings are numbered properties that hold Values (numbers, dictionaries, arrays of numbers,
/// and the boxes of GraphTypes.h for format descriptions and callbacks).
///
/// Building, starting and stopping belong to one thread at a time; properties may be read and
/// written from any thread, and listeners are called on the graph's own threads. MediaGraph is the
/// real one; tests may make their own.
class CaptureGraph {
public:
    struct NodeInfo {
        std::uint32_t designation = 0;
        std::uint32_t index = 0;
        GraphUnitCode code;
        /// The unit itself (a MediaUnit in a MediaGraph), which synchronizers take as their clock.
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
    /// Returns once no buffer is in flight and no unit's callback runs.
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
    /// The designation and index of a node, as the capture classes address its unit.
    Errstat getNodeDesignation(GraphNode node, std::uint32_t& designation, std::uint32_t& index) const;
};

/// Makes the graphs of capture sessions: a MediaGraph unless a test installs another factory.
using CaptureGraphFactory = std::function<std::shared_ptr<CaptureGraph>()>;
/// An empty factory brings back the MediaGraph.
void setCaptureGraphFactory(CaptureGraphFactory factory);
[[nodiscard]] std::shared_ptr<CaptureGraph> makeCaptureGraph();

} // namespace lumavex

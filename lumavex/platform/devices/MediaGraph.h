#pragma once

#include <lumavex/platform/devices/CaptureGraph.h>
#include <lumavex/platform/devices/MediaUnit.h>

#include <map>
#include <mutex>
#include <vector>

namespace lumavex {

/// The real graph, of MediaUnits. Stopping returns only once no buffer is in flight and no unit's
/// callback is running; a property listener runs on the thread that changed the property, which
/// for formats is a thread that carries media. Node 0 stands for the graph itself, with the
/// properties GraphInitialized and GraphRunning.
class MediaGraph final : public CaptureGraph, public std::enable_shared_from_this<MediaGraph> {
public:
    [[nodiscard]] static std::shared_ptr<MediaGraph> create();
    /// Stops and uninitializes.
    ~MediaGraph() override;

    Errstat createNode(std::uint32_t designation, std::uint32_t index, GraphUnitCode code, GraphNode& node) override;
    /// The unit must be a MediaUnit.
    Errstat createNodeWithUnit(
        std::uint32_t designation, std::uint32_t index, std::shared_ptr<ZKObject> unit, GraphNode& node) override;
    /// Disconnects the node first. The other nodes keep their numbers and order.
    Errstat removeNode(GraphNode node) override;
    [[nodiscard]] std::vector<GraphNode> nodes() const override;
    Errstat getNodeInfo(GraphNode node, NodeInfo& info) const override;

    /// An input takes one connection; an output may feed several inputs.
    Errstat connectNodeInput(
        GraphNode source, std::uint32_t output, GraphNode destination, std::uint32_t input) override;
    Errstat disconnectNodeInput(GraphNode node, std::uint32_t input) override;
    Errstat countNodeConnections(GraphNode node, std::uint32_t& count) const override;

    Errstat hasProperty(GraphNode node, GraphProperty property) const override;
    Errstat getProperty(GraphNode node, GraphProperty property, Value& value) const override;
    Errstat setProperty(GraphNode node, GraphProperty property, const Value& value) override;
    Errstat addPropertyListener(
        GraphNode node, GraphProperty property, std::function<void()> listener, Subscription& subscription) override;

    /// Initializing checks that every node has a unit; starting starts the sinks first and the
    /// sources last, and stopping the other way round.
    Errstat initialize() override;
    Errstat start() override;
    Errstat stop() override;
    Errstat uninitialize() override;
    [[nodiscard]] bool isInitialized() const override;
    [[nodiscard]] bool isRunning() const override;

private:
    MediaGraph() = default;
    struct Node {
        GraphNode number;
        std::uint32_t designation;
        std::uint32_t index;
        std::shared_ptr<MediaUnit> unit;
    };
    struct Connection {
        GraphNode source;
        std::uint32_t output;
        GraphNode destination;
        std::uint32_t input;
    };
    [[nodiscard]] const Node* nodeLocked(GraphNode node) const;
    void rewireLocked(GraphNode source);
    void announceGraphState(std::uint32_t property);

    mutable std::recursive_mutex _lock;
    std::vector<Node> _nodes;
    std::vector<Connection> _connections;
    GraphNode _nextNode = 1;
    bool _initialized = false;
    bool _running = false;
    std::vector<std::pair<std::uint32_t, std::shared_ptr<std::function<void()>>>> _graphListeners;
};

} // namespace lumavex

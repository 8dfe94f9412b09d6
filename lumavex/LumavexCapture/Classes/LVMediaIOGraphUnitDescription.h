#pragma once

#include <lumavex/platform/base/ZKObject.h>
#include <lumavex/platform/devices/CaptureGraph.h>

namespace lumavex {

/// One node of one graph, as an input or output remembers the units it made. It doesn't keep the
/// graph alive: the session owns the graph, and drops the descriptions when it tears it down.
class LVMediaIOGraphUnitDescription final : public ZKObject {
public:
    [[nodiscard]] static std::shared_ptr<LVMediaIOGraphUnitDescription> graphUnitDescriptionWithGraphNode(
        GraphNode node, const std::shared_ptr<CaptureGraph>& graph);
    /// For a graph that the caller keeps alive and that no one shares.
    [[nodiscard]] static std::shared_ptr<LVMediaIOGraphUnitDescription> graphUnitDescriptionWithGraphNode(
        GraphNode node, CaptureGraph& graph);
    LVMediaIOGraphUnitDescription(GraphNode node, CaptureGraph* graph, std::weak_ptr<CaptureGraph> owner);

    /// Null once the graph is gone.
    [[nodiscard]] CaptureGraph* graph() const;
    /// Whether this describes a node of that graph.
    [[nodiscard]] bool belongsTo(const CaptureGraph& graph) const { return _graph == &graph; }
    void setGraph(CaptureGraph& graph);
    [[nodiscard]] GraphNode graphNode() const { return _graphNode; }
    void setGraphNode(GraphNode node) { _graphNode = node; }

    /// The node's designation and index, or false with an error of the status domain.
    bool getNodeFunctionalDesignation(
        std::uint32_t& designation, std::uint32_t& index, std::shared_ptr<ZKError>* error = nullptr) const;

private:
    CaptureGraph* _graph;
    std::weak_ptr<CaptureGraph> _owner;
    bool _isShared;
    GraphNode _graphNode;
};

} // namespace lumavex

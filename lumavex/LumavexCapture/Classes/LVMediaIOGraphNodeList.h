#pragma once

#include <lumavex/platform/base/ZKObject.h>
#include <lumavex/platform/devices/CaptureGraph.h>

#include <span>
#include <vector>

namespace lumavex {

/// An immutable list of the nodes that an input or output put into a graph.
class LVMediaIOGraphNodeList final : public ZKObject {
public:
    [[nodiscard]] static std::shared_ptr<LVMediaIOGraphNodeList> nodeListWithNodes(std::span<const GraphNode> nodes);
    explicit LVMediaIOGraphNodeList(std::span<const GraphNode> nodes);

    [[nodiscard]] std::size_t count() const { return _nodes.size(); }
    /// Raises ZKRangeException at or past the count.
    [[nodiscard]] GraphNode nodeAtIndex(std::size_t index) const;
    [[nodiscard]] std::shared_ptr<LVMediaIOGraphNodeList> nodeListByAppendingNodes(
        std::span<const GraphNode> nodes) const;

private:
    const std::vector<GraphNode> _nodes;
};

} // namespace lumavex

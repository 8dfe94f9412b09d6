/*
 * Builds and reads a fixed list of graph nodes. Appending copies the nodes into a new list, so
 * whoever holds the earlier list sees no change.
 */
#include <lumavex/LumavexCapture/Classes/LVMediaIOGraphNodeList.h>
#include <lumavex/platform/base/ZKException.h>

namespace lumavex {

std::shared_ptr<LVMediaIOGraphNodeList> LVMediaIOGraphNodeList::nodeListWithNodes(std::span<const GraphNode> nodes)
{
    return std::make_shared<LVMediaIOGraphNodeList>(nodes);
}

LVMediaIOGraphNodeList::LVMediaIOGraphNodeList(std::span<const GraphNode> nodes)
    : _nodes(nodes.begin(), nodes.end())
{
}

GraphNode LVMediaIOGraphNodeList::nodeAtIndex(std::size_t index) const
{
    // With three nodes, index 2 is the last that passes and 3 raises; an empty list raises even
    // for 0.
    if (index >= _nodes.size())
        throw ZKException(ZKRangeException,
            "LVMediaIOGraphNodeList index " + std::to_string(std::uint32_t(index)) + " out of bounds.");
    return _nodes[index];
}

std::shared_ptr<LVMediaIOGraphNodeList> LVMediaIOGraphNodeList::nodeListByAppendingNodes(
    std::span<const GraphNode> nodes) const
{
    std::vector<GraphNode> joined = _nodes;
    joined.insert(joined.end(), nodes.begin(), nodes.end());
    return nodeListWithNodes(joined);
}

} // namespace lumavex

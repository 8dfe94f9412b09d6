/*
 * Composes common graph operations from CaptureGraph's virtual calls, so they run on whichever
 * graph implements those, and holds the process-wide factory that makes graphs. Adding a node
 * scans the existing ones for an index first; feeding from a fan-out derives the new output from
 * the connection count, sets it up, then connects it. The first nonzero status ends an operation
 * and is returned.
 */
#include <lumavex/platform/devices/CaptureGraph.h>
#include <lumavex/platform/devices/MediaGraph.h>

#include <mutex>

namespace lumavex {

Errstat CaptureGraph::unusedNodeIndex(std::uint32_t designation, std::uint32_t& index) const
{
    std::optional<std::uint32_t> highest;
    for (auto node : nodes()) {
        NodeInfo info;
        if (auto status = getNodeInfo(node, info))
            return status;
        // Gaps aren't reused: indexes 0 and 3 give 4. The optional tells "none yet" from a highest
        // index of 0.
        if (info.designation == designation && (!highest || info.index > *highest))
            highest = info.index;
    }
    index = highest ? *highest + 1 : 0;
    return noErr;
}

Errstat CaptureGraph::addNode(std::uint32_t designation, GraphUnitCode code, GraphNode& node)
{
    std::uint32_t index = 0;
    if (auto status = unusedNodeIndex(designation, index))
        return status;
    return createNode(designation, index, code, node);
}

Errstat CaptureGraph::connectNodeToFanOut(
    GraphNode destination, std::uint32_t input, GraphNode fanOut, std::uint32_t* element)
{
    std::uint32_t count = 0;
    if (auto status = countNodeConnections(fanOut, count))
        return status;
    // The fan-out's own input counts, so the new output is count - 1.
    if (count == 0)
        return kGraphParameterError;
    // With the input and outputs 0 and 1 connected, count is 3: three elements, the new one being
    // 2.
    if (auto status = setProperty(fanOut, {graph::ElementCount, kGraphOutputScope, 0}, Value(count)))
        return status;
    // Each consumer may fall behind by a few buffers without holding up the others.
    Array queueing {Value(kTLTimePositiveInfinity), Value(10)};
    if (auto status = setProperty(fanOut, {graph::FanOutQueueing, kGraphOutputScope, count - 1}, Value(queueing)))
        return status;
    if (auto status = connectNodeInput(fanOut, count - 1, destination, input))
        return status;
    if (element)
        *element = count - 1;
    return noErr;
}

Errstat CaptureGraph::removeAllNodes()
{
    // nodes() returns its own vector, so removing nodes doesn't disturb this loop.
    for (auto node : nodes())
        if (auto status = removeNode(node))
            return status;
    return noErr;
}

Errstat CaptureGraph::getNodeDesignation(GraphNode node, std::uint32_t& designation, std::uint32_t& index) const
{
    NodeInfo info;
    if (auto status = getNodeInfo(node, info))
        return status;
    designation = info.designation;
    index = info.index;
    return noErr;
}

namespace {

std::mutex factoryLock;

// Callers hold factoryLock while they use the reference.
CaptureGraphFactory& installedFactory()
{
    static CaptureGraphFactory factory;
    return factory;
}

} // namespace

void setCaptureGraphFactory(CaptureGraphFactory factory)
{
    std::lock_guard lock(factoryLock);
    installedFactory() = std::move(factory);
}

std::shared_ptr<CaptureGraph> makeCaptureGraph()
{
    CaptureGraphFactory factory;
    {
        // Copied under the lock but called after it, so a factory may itself call
        // setCaptureGraphFactory without deadlock.
        std::lock_guard lock(factoryLock);
        factory = installedFactory();
    }
    if (factory)
        return factory();
    return MediaGraph::create();
}

} // namespace lumavex

/*
 * Builds the graph's convenience calls on its virtual ones and keeps the factory that makes
 * graphs. The node helpers stop at the first failing status and don't undo earlier steps.
 */
#include <lumavex/LumavexCapture/Classes/CaptureGraph.h>
#include <lumavex/platform/media/TLTime.h>

#include <mutex>

namespace lumavex {

// Gaps aren't filled: indexes 0 and 3 give 4. The index is left unwritten on failure.
Errstat CaptureGraph::unusedNodeIndex(std::uint32_t designation, std::uint32_t& index) const
{
    std::optional<std::uint32_t> highest;
    for (auto node : nodes()) {
        NodeInfo info;
        if (auto status = getNodeInfo(node, info))
            return status;
        if (info.designation == designation && (!highest || info.index > *highest))
            highest = info.index;
    }
    index = highest ? *highest + 1 : 0;
    return 0;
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
    // The count includes the fan-out's input, so it equals the number of outputs wanted after this
    // call. With the input and one output connected it is 2: there will be two outputs, and the
    // new one is element 1.
    if (count == 0)
        return kGraphParameterError;
    // The new element must exist before its queueing is set and it is connected.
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
    return 0;
}

Errstat CaptureGraph::removeAllNodes()
{
    // nodes() returns a separate list, so removing nodes doesn't disturb the loop.
    for (auto node : nodes())
        if (auto status = removeNode(node))
            return status;
    return 0;
}

namespace {

std::mutex factoryMutex;

// Callers must hold factoryMutex while they use the reference.
CaptureGraphFactory& installedFactory()
{
    static CaptureGraphFactory factory;
    return factory;
}

} // namespace

void setCaptureGraphFactory(CaptureGraphFactory factory)
{
    std::lock_guard lock(factoryMutex);
    installedFactory() = std::move(factory);
}

std::shared_ptr<CaptureGraph> makeCaptureGraph()
{
    CaptureGraphFactory factory;
    {
        // Only the copy is made under the lock, so a factory may itself install another one
        // without deadlock.
        std::lock_guard lock(factoryMutex);
        factory = installedFactory();
    }
    return factory ? factory() : nullptr;
}

} // namespace lumavex

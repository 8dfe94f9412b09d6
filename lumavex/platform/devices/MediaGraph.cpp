/*
 * Keeps the nodes and connections of a media graph and takes its units together through
 * initialize, start, stop and uninitialize. The lists and the two state flags are guarded by
 * `_lock`; whenever a connection changes, the wiring is copied into the units under their own
 * locks. Calls for a single node look up its unit under the lock and talk to it after releasing
 * it, and the calls for the whole graph gather their units in the same way. Starting runs from the
 * sinks up and stopping from the sources down, so that media finds its receivers ready.
 */
#include <lumavex/platform/devices/MediaGraph.h>

#include <algorithm>
#include <set>

namespace lumavex {
namespace {

// Decides which units start last and stop first. Device inputs and the screen input share this
// type.
bool isSource(const MediaUnit& unit) { return unit.code().type == fourCC("tinp"); }

} // namespace

// The graph has to be owned by a shared_ptr, since addPropertyListener takes a weak reference to
// it.
std::shared_ptr<MediaGraph> MediaGraph::create() { return std::shared_ptr<MediaGraph>(new MediaGraph); }

// The order matters: uninitialize refuses a running graph, so stop has to come first. Each returns
// at once when there is nothing to undo.
MediaGraph::~MediaGraph()
{
    // Nobody is left to hear how a graph that is going stopped.
    std::ignore = stop();
    std::ignore = uninitialize();
}

// The caller must hold `_lock`. The pointer goes into the vector itself, so adding or erasing a
// node invalidates it; callers copy out the unit before they release the lock.
const MediaGraph::Node* MediaGraph::nodeLocked(GraphNode node) const
{
    auto found = std::ranges::find(_nodes, node, &Node::number);
    return found == _nodes.end() ? nullptr : &*found;
}

Errstat MediaGraph::createNode(std::uint32_t designation, std::uint32_t index, GraphUnitCode code, GraphNode& node)
{
    auto unit = makeMediaUnit(code);
    if (!unit)
        return kGraphNoUnitError;
    return createNodeWithUnit(designation, index, std::move(unit), node);
}

// Adds a unit and brings it to the state that the graph is in, so a node can join while media
// flows. The same designation and index may not occur twice, nor may one unit stand in two nodes.
// The unit's initialize and start run with the graph's lock held here, so they must not wait for
// another thread that calls the graph.
Errstat MediaGraph::createNodeWithUnit(
    std::uint32_t designation, std::uint32_t index, std::shared_ptr<ZKObject> unit, GraphNode& node)
{
    auto mediaUnit = std::dynamic_pointer_cast<MediaUnit>(unit);
    if (!mediaUnit)
        return kGraphParameterError;
    std::lock_guard lock(_lock);
    for (auto& existing : _nodes)
        if ((existing.designation == designation && existing.index == index) || existing.unit == mediaUnit)
            return kGraphInvalidNodeError;
    if (_initialized)
        if (auto status = mediaUnit->initialize())
            return status;
    if (_running) {
        if (auto status = mediaUnit->start())
            return status;
        mediaUnit->_running = true;
    }
    // The number is taken only once the unit is ready, so a failed attempt uses none up and leaves
    // `node` untouched. 0 is never given out because it stands for the graph itself in the
    // property calls.
    node = _nextNode++;
    _nodes.push_back({node, designation, index, std::move(mediaUnit)});
    return noErr;
}

// Cuts the node's connections first, then stops and uninitializes its unit. By then the units that
// fed it no longer list it downstream.
Errstat MediaGraph::removeNode(GraphNode node)
{
    std::shared_ptr<MediaUnit> unit;
    std::set<GraphNode> sources;
    {
        std::lock_guard lock(_lock);
        auto* found = nodeLocked(node);
        if (!found)
            return kGraphInvalidNodeError;
        unit = found->unit;
        // The feeders are noted before their connections are erased, as nothing else tells whose
        // downstream lists need rebuilding. The set names a feeder once even if it fed several
        // inputs.
        for (auto& connection : _connections)
            if (connection.destination == node)
                sources.insert(connection.source);
        std::erase_if(_connections, [node](const Connection& connection) {
            return connection.source == node || connection.destination == node;
        });
        for (auto source : sources)
            rewireLocked(source);
        // Clears the removed unit's own downstream list. It has to run before the node is erased,
        // because rewireLocked does nothing for a node that it can't find.
        rewireLocked(node);
        std::erase_if(_nodes, [node](const Node& each) { return each.number == node; });
    }
    // Outside the lock: stopping waits for the unit's own thread, which may be reading properties.
    if (unit->_running.exchange(false))
        unit->stop();
    if (_initialized)
        unit->uninitialize();
    return noErr;
}

// The numbers come out in ascending order: nodes are appended with growing numbers, and erasing
// keeps their order.
std::vector<GraphNode> MediaGraph::nodes() const
{
    std::lock_guard lock(_lock);
    std::vector<GraphNode> numbers;
    numbers.reserve(_nodes.size());
    for (auto& node : _nodes)
        numbers.push_back(node.number);
    return numbers;
}

Errstat MediaGraph::getNodeInfo(GraphNode node, NodeInfo& info) const
{
    std::lock_guard lock(_lock);
    auto* found = nodeLocked(node);
    if (!found)
        return kGraphInvalidNodeError;
    info = {found->designation, found->index, found->unit->code(), found->unit};
    return noErr;
}

// Rebuilds the upstream map of every unit, but the downstream list of `source` alone. After adding
// or erasing a connection, call it with that connection's source, or the source goes on with its
// old list. The caller holds the graph's lock and the units' locks are taken inside it, so code
// that holds a unit's `_downstreamLock` must not call into the graph.
void MediaGraph::rewireLocked(GraphNode source)
{
    auto* node = nodeLocked(source);
    if (!node)
        return;
    for (auto& each : _nodes) {
        // Upstream references are weak, so that two connected units don't keep each other alive.
        std::map<std::uint32_t, std::weak_ptr<MediaUnit>> upstream;
        for (auto& connection : _connections)
            if (connection.destination == each.number)
                if (auto* from = nodeLocked(connection.source))
                    upstream[connection.input] = from->unit;
        std::lock_guard lock(each.unit->_downstreamLock);
        each.unit->_upstream = std::move(upstream);
    }
    // If node 1 feeds input 0 of node 2 from output 0 and input 0 of node 3 from output 1, its
    // list becomes {0, unit 2, 0} and {1, unit 3, 0}. It is built aside and then replaces the old
    // one in one step under the unit's lock.
    std::vector<MediaUnit::Downstream> downstream;
    for (auto& connection : _connections)
        if (connection.source == source)
            if (auto* destination = nodeLocked(connection.destination))
                downstream.push_back({connection.output, destination->unit, connection.input});
    {
        std::lock_guard lock(node->unit->_downstreamLock);
        node->unit->_downstream = std::move(downstream);
    }
}

// An input takes one connection, while an output may feed many. A node can't feed itself, but a
// longer loop isn't refused here; inFlowOrder copes with it.
Errstat MediaGraph::connectNodeInput(GraphNode source, std::uint32_t output, GraphNode destination, std::uint32_t input)
{
    std::shared_ptr<MediaUnit> destinationUnit;
    {
        std::lock_guard lock(_lock);
        auto* from = nodeLocked(source);
        auto* to = nodeLocked(destination);
        if (!from || !to || source == destination)
            return kGraphInvalidNodeError;
        for (auto& connection : _connections)
            if (connection.destination == destination && connection.input == input)
                return kGraphInvalidElementError;
        _connections.push_back({source, output, destination, input});
        rewireLocked(source);
        destinationUnit = to->unit;
    }
    // Called after the lock is released, so the unit may ask the graph about its new inputs.
    destinationUnit->inputsChanged();
    return noErr;
}

Errstat MediaGraph::disconnectNodeInput(GraphNode node, std::uint32_t input)
{
    std::shared_ptr<MediaUnit> unit;
    {
        std::lock_guard lock(_lock);
        auto* found = nodeLocked(node);
        if (!found)
            return kGraphInvalidNodeError;
        unit = found->unit;
        auto connection = std::ranges::find_if(
            _connections, [&](const Connection& each) { return each.destination == node && each.input == input; });
        // An input with nothing connected counts as success, and the unit isn't told of a change.
        if (connection == _connections.end())
            return noErr;
        // The number is copied because erasing the connection invalidates the iterator.
        auto source = connection->source;
        _connections.erase(connection);
        rewireLocked(source);
    }
    unit->inputsChanged();
    return noErr;
}

Errstat MediaGraph::countNodeConnections(GraphNode node, std::uint32_t& count) const
{
    std::lock_guard lock(_lock);
    if (!nodeLocked(node))
        return kGraphInvalidNodeError;
    count = 0;
    // Both directions count: a node with one input and two outputs connected gives 3.
    for (auto& connection : _connections)
        count += (connection.source == node) + (connection.destination == node);
    return noErr;
}

Errstat MediaGraph::hasProperty(GraphNode node, GraphProperty property) const
{
    if (node == 0)
        return property.number == graph::GraphInitialized || property.number == graph::GraphRunning
            ? noErr
            : kGraphUnknownPropertyError;
    std::shared_ptr<MediaUnit> unit;
    {
        std::lock_guard lock(_lock);
        auto* found = nodeLocked(node);
        if (!found)
            return kGraphInvalidNodeError;
        unit = found->unit;
    }
    return unit->hasProperty(property);
}

Errstat MediaGraph::getProperty(GraphNode node, GraphProperty property, Value& value) const
{
    if (node == 0) {
        std::lock_guard lock(_lock);
        if (property.number == graph::GraphInitialized)
            value = _initialized;
        else if (property.number == graph::GraphRunning)
            value = _running;
        else
            return kGraphUnknownPropertyError;
        return noErr;
    }
    std::shared_ptr<MediaUnit> unit;
    {
        std::lock_guard lock(_lock);
        auto* found = nodeLocked(node);
        if (!found)
            return kGraphInvalidNodeError;
        unit = found->unit;
    }
    // The shared pointer keeps the unit alive for this call even if another thread removes the
    // node meanwhile.
    return unit->getProperty(property, value);
}

Errstat MediaGraph::setProperty(GraphNode node, GraphProperty property, const Value& value)
{
    // hasProperty answers with a status, so a nonzero result means that the number is unknown. The
    // two properties that the graph does have are read only.
    if (node == 0)
        return hasProperty(0, property) ? kGraphUnknownPropertyError : kGraphPropertyNotWritable;
    std::shared_ptr<MediaUnit> unit;
    {
        std::lock_guard lock(_lock);
        auto* found = nodeLocked(node);
        if (!found)
            return kGraphInvalidNodeError;
        unit = found->unit;
    }
    // Not under the graph's lock: a unit may stop a thread of its own to take the value.
    return unit->setProperty(property, value);
}

// For node 0 the graph keeps the listener itself; for other nodes the unit does, once it has
// confirmed that it has the property.
Errstat MediaGraph::addPropertyListener(
    GraphNode node, GraphProperty property, std::function<void()> listener, Subscription& subscription)
{
    if (node == 0) {
        if (auto status = hasProperty(0, property))
            return status;
        auto shared = std::make_shared<std::function<void()>>(std::move(listener));
        std::lock_guard lock(_lock);
        _graphListeners.emplace_back(property.number, shared);
        // The weak reference lets the subscription outlive the graph, and ending it then does
        // nothing. The raw pointer is never followed: it only tells this listener from others for
        // the same property.
        std::weak_ptr<MediaGraph> weakSelf = weak_from_this();
        subscription = Subscription([weakSelf, raw = shared.get()] {
            if (auto graph = weakSelf.lock()) {
                std::lock_guard lock(graph->_lock);
                std::erase_if(graph->_graphListeners, [raw](auto& each) { return each.second.get() == raw; });
            }
        });
        return noErr;
    }
    std::shared_ptr<MediaUnit> unit;
    {
        std::lock_guard lock(_lock);
        auto* found = nodeLocked(node);
        if (!found)
            return kGraphInvalidNodeError;
        unit = found->unit;
    }
    if (auto status = unit->hasProperty(property))
        return status;
    subscription = unit->addPropertyListener(property, std::move(listener));
    return noErr;
}

// Copies the matching listeners under the lock and calls them without it, so a listener may call
// the graph. One that is unsubscribed in between can still be called this once; the shared pointer
// keeps its function alive.
void MediaGraph::announceGraphState(std::uint32_t property)
{
    std::vector<std::shared_ptr<std::function<void()>>> due;
    {
        std::lock_guard lock(_lock);
        for (auto& [number, listener] : _graphListeners)
            if (number == property)
                due.push_back(listener);
    }
    for (auto& listener : due)
        (*listener)();
}

// Does nothing when already initialized, which lets start call it unconditionally. The flag is set
// and announced only after every unit has succeeded.
Errstat MediaGraph::initialize()
{
    std::vector<std::shared_ptr<MediaUnit>> units;
    {
        std::lock_guard lock(_lock);
        if (_initialized)
            return noErr;
        for (auto& node : _nodes)
            units.push_back(node.unit);
    }
    for (std::size_t done = 0; done < units.size(); ++done)
        if (auto status = units[done]->initialize()) {
            // Undoes the earlier units in reverse: if the unit at index 2 fails, those at 1 and 0
            // are uninitialized, but not the failed one.
            while (done--)
                units[done]->uninitialize();
            return status;
        }
    {
        std::lock_guard lock(_lock);
        _initialized = true;
    }
    announceGraphState(graph::GraphInitialized);
    return noErr;
}

namespace {

/// The units from the sources down, so that each comes after everything that feeds it.
std::vector<std::shared_ptr<MediaUnit>> inFlowOrder(const auto& nodes, const auto& connections)
{
    // How many connections into each node come from nodes not yet placed. With 1 to 2, 1 to 3 and
    // 2 to 3 the counts are 0, 1 and 2; placing 1 leaves 0 and 1, placing 2 leaves 0, and the
    // order is 1, 2, 3. Parallel connections between two nodes are counted and taken off one by
    // one.
    std::map<GraphNode, int> feeders;
    for (auto& node : nodes)
        feeders[node.number] = 0;
    for (auto& connection : connections)
        ++feeders[connection.destination];
    std::vector<std::shared_ptr<MediaUnit>> sorted;
    std::set<GraphNode> placed;
    while (placed.size() < nodes.size()) {
        bool progressed = false;
        for (auto& node : nodes) {
            if (placed.contains(node.number) || feeders[node.number] > 0)
                continue;
            placed.insert(node.number);
            sorted.push_back(node.unit);
            progressed = true;
            for (auto& connection : connections)
                if (connection.source == node.number)
                    --feeders[connection.destination];
        }
        // Nodes in a loop, and those fed by it, never reach a count of 0, so without this the
        // outer loop wouldn't end.
        if (!progressed) // A loop: take the rest as they are.
            for (auto& node : nodes)
                if (placed.insert(node.number).second)
                    sorted.push_back(node.unit);
    }
    return sorted;
}

} // namespace

// Initializes the graph if need be. If a unit then fails to start, the started ones are stopped
// again but the graph stays initialized.
Errstat MediaGraph::start()
{
    if (auto status = initialize())
        return status;
    std::vector<std::shared_ptr<MediaUnit>> units;
    {
        std::lock_guard lock(_lock);
        if (_running)
            return noErr;
        units = inFlowOrder(_nodes, _connections);
    }
    // Sinks first, so that nothing reaches a unit that isn't ready, and the sources last.
    std::ranges::reverse(units);
    // Reversing alone isn't enough with several sources: the flow order s1, a, s2, b reversed is
    // b, s2, a, s1, and the partition makes it b, a, s2, s1.
    std::ranges::stable_partition(units, [](auto& unit) { return !isSource(*unit); });
    for (std::size_t started = 0; started < units.size(); ++started) {
        auto& unit = units[started];
        // Set before the call, so that the unit already counts as running inside its own start; a
        // failure takes it back.
        unit->_running = true;
        if (auto status = unit->start()) {
            unit->_running = false;
            // Goes back from the unit started last, so any sources already running stop before the
            // units that they feed.
            while (started--) {
                units[started]->stop();
                units[started]->_running = false;
            }
            return status;
        }
    }
    {
        std::lock_guard lock(_lock);
        _running = true;
    }
    announceGraphState(graph::GraphRunning);
    return noErr;
}

// Stops the units in flow order. The graph's flag is cleared first, so isRunning answers false
// while units still drain, and a second call meanwhile returns at once without waiting for them.
Errstat MediaGraph::stop()
{
    std::vector<std::shared_ptr<MediaUnit>> units;
    {
        std::lock_guard lock(_lock);
        if (!_running)
            return noErr;
        _running = false;
        units = inFlowOrder(_nodes, _connections);
    }
    // Sources first and then downstream, so that each unit drains what its feeders gave it.
    std::ranges::stable_partition(units, [](auto& unit) { return isSource(*unit); });
    for (auto& unit : units) {
        // The unit's own flag stays set until its stop returns, so it still counts as running
        // while it gives out what it holds.
        unit->stop();
        unit->_running = false;
    }
    announceGraphState(graph::GraphRunning);
    return noErr;
}

Errstat MediaGraph::uninitialize()
{
    std::vector<std::shared_ptr<MediaUnit>> units;
    {
        std::lock_guard lock(_lock);
        if (!_initialized)
            return noErr;
        // A running graph is refused rather than stopped here, so the caller must call stop first.
        if (_running)
            return kGraphCannotDoInCurrentContext;
        _initialized = false;
        for (auto& node : _nodes)
            units.push_back(node.unit);
    }
    for (auto& unit : units)
        unit->uninitialize();
    announceGraphState(graph::GraphInitialized);
    return noErr;
}

bool MediaGraph::isInitialized() const
{
    std::lock_guard lock(_lock);
    return _initialized;
}

bool MediaGraph::isRunning() const
{
    std::lock_guard lock(_lock);
    return _running;
}

} // namespace lumavex

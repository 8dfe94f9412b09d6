#pragma once

#include <lumavex/platform/base/ZKObject.h>
#include <lumavex/platform/devices/CaptureGraph.h>

#include <map>
#include <mutex>
#include <tuple>

namespace lumavex::test {

/// A graph that only keeps what it is told, for tests of how the capture classes build and drive
/// it. A test can make a designation's next node fail, and change properties as a unit would.
class ScriptedGraph final : public CaptureGraph {
public:
    struct Node {
        std::uint32_t designation = 0;
        std::uint32_t index = 0;
        GraphUnitCode code;
        std::shared_ptr<ZKObject> unit;
    };
    struct Link {
        GraphNode source;
        std::uint32_t output;
        GraphNode destination;
        std::uint32_t input;
    };

    Errstat createNode(std::uint32_t designation, std::uint32_t index, GraphUnitCode code, GraphNode& node) override
    {
        std::lock_guard lock(_mutex);
        if (auto failure = failures.find(designation); failure != failures.end())
            return failure->second;
        node = _nextNode++;
        _nodes[node] = {designation, index, code, std::make_shared<ZKObject>()};
        _order.push_back(node);
        return 0;
    }
    Errstat createNodeWithUnit(
        std::uint32_t designation, std::uint32_t index, std::shared_ptr<ZKObject> unit, GraphNode& node) override
    {
        auto status = createNode(designation, index, {}, node);
        if (status == 0)
            _nodes[node].unit = std::move(unit);
        return status;
    }
    Errstat removeNode(GraphNode node) override
    {
        std::lock_guard lock(_mutex);
        if (!_nodes.erase(node))
            return kGraphParameterError;
        std::erase(_order, node);
        std::erase_if(links, [&](const Link& link) { return link.source == node || link.destination == node; });
        std::erase_if(_properties, [&](auto& entry) { return std::get<0>(entry.first) == node; });
        return 0;
    }
    [[nodiscard]] std::vector<GraphNode> nodes() const override
    {
        std::lock_guard lock(_mutex);
        return _order;
    }
    Errstat getNodeInfo(GraphNode node, NodeInfo& info) const override
    {
        std::lock_guard lock(_mutex);
        auto found = _nodes.find(node);
        if (found == _nodes.end())
            return kGraphParameterError;
        info = {found->second.designation, found->second.index, found->second.code, found->second.unit};
        return 0;
    }
    Errstat connectNodeInput(
        GraphNode source, std::uint32_t output, GraphNode destination, std::uint32_t input) override
    {
        std::lock_guard lock(_mutex);
        if (!_nodes.contains(source) || !_nodes.contains(destination))
            return kGraphParameterError;
        links.push_back({source, output, destination, input});
        return 0;
    }
    Errstat disconnectNodeInput(GraphNode node, std::uint32_t input) override
    {
        std::lock_guard lock(_mutex);
        std::erase_if(links, [&](const Link& link) { return link.destination == node && link.input == input; });
        return 0;
    }
    Errstat countNodeConnections(GraphNode node, std::uint32_t& count) const override
    {
        std::lock_guard lock(_mutex);
        count = 0;
        for (auto& link : links)
            count += (link.source == node) + (link.destination == node);
        return 0;
    }
    Errstat hasProperty(GraphNode node, GraphProperty property) const override
    {
        std::lock_guard lock(_mutex);
        for (auto& [address, value] : _properties)
            if (std::get<0>(address) == node && std::get<1>(address) == property.number)
                return 0;
        return kGraphUnknownPropertyError;
    }
    Errstat getProperty(GraphNode node, GraphProperty property, Value& value) const override
    {
        std::lock_guard lock(_mutex);
        auto found = _properties.find(address(node, property));
        if (found == _properties.end())
            return kGraphUnknownPropertyError;
        value = found->second;
        return 0;
    }
    Errstat setProperty(GraphNode node, GraphProperty property, const Value& value) override
    {
        std::lock_guard lock(_mutex);
        if (!_nodes.contains(node))
            return kGraphParameterError;
        _properties[address(node, property)] = value;
        return 0;
    }
    Errstat addPropertyListener(
        GraphNode node, GraphProperty property, std::function<void()> listener, Subscription& subscription) override
    {
        std::lock_guard lock(_mutex);
        auto id = _nextListener++;
        _listeners[id] = {address(node, property), std::move(listener)};
        subscription = Subscription([this, id] {
            std::lock_guard lock(_mutex);
            _listeners.erase(id);
        });
        return 0;
    }
    Errstat initialize() override { return _initialized = true, 0; }
    Errstat start() override
    {
        if (startFailure)
            return startFailure;
        return _running = true, 0;
    }
    Errstat stop() override { return _running = false, 0; }
    Errstat uninitialize() override { return _initialized = false, 0; }
    [[nodiscard]] bool isInitialized() const override { return _initialized; }
    [[nodiscard]] bool isRunning() const override { return _running; }

    // For tests.

    /// A unit changes a property by itself, and its listeners hear of it.
    void change(GraphNode node, GraphProperty property, const Value& value)
    {
        std::vector<std::function<void()>> toCall;
        {
            std::lock_guard lock(_mutex);
            _properties[address(node, property)] = value;
            for (auto& [id, entry] : _listeners)
                if (entry.first == address(node, property))
                    toCall.push_back(entry.second);
        }
        for (auto& call : toCall)
            call();
    }
    [[nodiscard]] Value property(GraphNode node, GraphProperty property) const
    {
        Value value;
        // A property that the node lacks reads as nil, which is what the tests look for.
        std::ignore = getProperty(node, property, value);
        return value;
    }
    [[nodiscard]] std::vector<GraphNode> nodesOf(std::uint32_t designation) const
    {
        std::lock_guard lock(_mutex);
        std::vector<GraphNode> found;
        for (auto node : _order)
            if (_nodes.at(node).designation == designation)
                found.push_back(node);
        return found;
    }
    [[nodiscard]] std::size_t listenerCount() const
    {
        std::lock_guard lock(_mutex);
        return _listeners.size();
    }
    [[nodiscard]] bool isLinked(GraphNode source, GraphNode destination) const
    {
        std::lock_guard lock(_mutex);
        return std::ranges::any_of(
            links, [&](const Link& link) { return link.source == source && link.destination == destination; });
    }

    /// Designation → the status with which creating its next node fails.
    std::map<std::uint32_t, Errstat> failures;
    Errstat startFailure = 0;
    std::vector<Link> links;

private:
    using Address = std::tuple<GraphNode, std::uint32_t, std::uint32_t, std::uint32_t>;
    static Address address(GraphNode node, GraphProperty property)
    {
        return {node, property.number, property.scope, property.element};
    }

    mutable std::recursive_mutex _mutex;
    GraphNode _nextNode = 1;
    std::map<GraphNode, Node> _nodes;
    std::vector<GraphNode> _order;
    std::map<Address, Value> _properties;
    std::map<std::uint64_t, std::pair<Address, std::function<void()>>> _listeners;
    std::uint64_t _nextListener = 0;
    bool _initialized = false;
    bool _running = false;
};

} // namespace lumavex::test

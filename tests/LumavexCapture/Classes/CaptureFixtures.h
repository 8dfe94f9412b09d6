/*
 * Lets capture tests run a session without devices, by way of a fake input, a fake output and a
 * graph factory that records what it makes. When the session asks the fakes for units, they add a
 * node to the graph and keep it under the connection's address, which is how later node queries
 * are answered. A ScriptedGraphs object has to exist before the session builds, because it works
 * by replacing the graph factory. Tests then call runMainLoop to let the build happen and examine
 * the result through last().
 */
#pragma once

#include "ScriptedGraph.h"

#include <lumavex/LumavexCapture/Classes/LVCaptureSession.h>
#include <lumavex/core/LVMediaTypes.h>
#include <lumavex/platform/base/ZKRunLoop.h>

namespace lumavex::test {

/// An input with the connections it is given, each made by one unit of its own.
class FakeInput final : public LVCaptureInput {
public:
    void setConnectionMediaTypes(const std::vector<std::string_view>& mediaTypes)
    {
        // Its scope takes in both the clearing and the refilling, so the replacement counts as one
        // change of the key.
        ChangingKey change(*this, "connections");
        _connections.clear();
        for (auto mediaType : mediaTypes)
            _connections.push_back(LVCaptureConnection::connectionWithOwner(shared(this), mediaType));
    }
    std::vector<std::shared_ptr<LVCaptureConnection>> connections() override { return _connections; }
    std::shared_ptr<ZKError> notReadyError() override { return notReady; }
    void setNotReady(std::shared_ptr<ZKError> error)
    {
        ChangingKey change(*this, "notReadyError");
        notReady = std::move(error);
    }

    bool addInputUnitsForConnection(const std::shared_ptr<LVCaptureConnection>& connection, CaptureGraph& graph,
        LVCaptureSession&, std::shared_ptr<ZKError>*) override
    {
        GraphNode node = 0;
        // Any nonzero status is a failure. Nothing is recorded for the connection and the error
        // argument is left untouched.
        if (graph.addNode(graph::InputUnit, {fourCC("tinp"), fourCC("test")}, node))
            return false;
        _nodes[connection.get()] = node;
        ++unitsAdded;
        return true;
    }
    void removeInputUnitsForConnection(
        const std::shared_ptr<LVCaptureConnection>& connection, CaptureGraph&, LVCaptureSession&) override
    {
        // This only forgets the node; it does not take it out of the graph. The counter rises even
        // if the connection had no node.
        _nodes.erase(connection.get());
        ++unitsRemoved;
    }
    GraphNode connectionGraphNodeForConnection(const LVCaptureConnection& connection) override
    {
        auto node = _nodes.find(&connection);
        return node == _nodes.end() ? kNoGraphNode : node->second;
    }
    GraphNode clockProviderNodeForConnection(const LVCaptureConnection& connection) override
    {
        // With sharedClock set, all connections name the same node as clock provider. Otherwise
        // each names its own unit, or kNoGraphNode if it has none.
        return sharedClock ? *sharedClock : connectionGraphNodeForConnection(connection);
    }
    void sessionWillUseOutputDecompressionOptions(
        const std::shared_ptr<LVResolvedDecompressionOptions>& options, const LVCaptureConnection&) override
    {
        // Keeps only whether options were given, in call order: a call with options followed by
        // one with null leaves {true, false}.
        toldOptions.push_back(options != nullptr);
    }

    std::shared_ptr<ZKError> notReady;
    std::optional<GraphNode> sharedClock;
    int unitsAdded = 0;
    int unitsRemoved = 0;
    std::vector<bool> toldOptions;

private:
    std::vector<std::shared_ptr<LVCaptureConnection>> _connections;
    std::map<const LVCaptureConnection*, GraphNode> _nodes;
};

/// An output that keeps its connections and adds one unit for each.
class FakeOutput final : public LVCaptureOutput {
public:
    std::vector<std::string> connectionMediaTypes() const override { return mediaTypes; }
    std::vector<std::shared_ptr<LVCaptureConnection>> connections() override { return _connections; }
    std::shared_ptr<LVCaptureConnection> addConnection(
        std::shared_ptr<LVCaptureConnection> connection, std::shared_ptr<ZKError>*) override
    {
        _connections.push_back(connection);
        return connection;
    }
    void removeConnection(const std::shared_ptr<LVCaptureConnection>& connection) override
    {
        // Compares pointers, and does nothing if the connection is not in the list.
        std::erase(_connections, connection);
    }
    bool addOutputUnitsForConnection(const std::shared_ptr<LVCaptureConnection>& connection, CaptureGraph& graph,
        LVCaptureSession&, std::shared_ptr<ZKError>*) override
    {
        GraphNode node = 0;
        if (graph.addNode(graph::VideoConsumer, graph::ConsumerUnit, node))
            return false;
        _nodes[connection.get()] = node;
        return true;
    }
    void removeOutputUnitsForConnection(
        const std::shared_ptr<LVCaptureConnection>& connection, CaptureGraph&, LVCaptureSession&) override
    {
        _nodes.erase(connection.get());
        ++unitsRemoved;
    }
    GraphNode connectionGraphNodeForConnection(const LVCaptureConnection& connection) override
    {
        auto node = _nodes.find(&connection);
        // A stored node 3 is answered as 1003. A connection without a node still gets
        // kNoGraphNode, so the two cases stay distinct.
        if (node != _nodes.end() && answersAMissingNode)
            return node->second + 1000;
        return node == _nodes.end() ? kNoGraphNode : node->second;
    }
    LVVideoDecompressionRequirement videoDecompressionRequirementForConnection(const LVCaptureConnection&) override
    {
        return requirement;
    }
    std::optional<Dictionary> videoDecompressionAttributesForVideoConnection(const LVCaptureConnection&) override
    {
        return attributes;
    }
    void graphWillStartForSession(LVCaptureSession&) override { ++starts; }
    void graphWillStopForSession(LVCaptureSession&, const std::shared_ptr<ZKError>& error) override
    {
        // A stop without an error stores a null pointer, so the size of stopErrors is also the
        // number of stops.
        stopErrors.push_back(error);
    }

    std::vector<std::string> mediaTypes {std::string(LVMediaTypeVideo), std::string(LVMediaTypeSound)};
    LVVideoDecompressionRequirement requirement = LVVideoDecompressionRequirement::NativeFrames;
    Dictionary attributes;
    /// Names a node that isn't in the graph, so that wiring the output's units fails.
    bool answersAMissingNode = false;
    int starts = 0;
    int unitsRemoved = 0;
    std::vector<std::shared_ptr<ZKError>> stopErrors;

private:
    std::vector<std::shared_ptr<LVCaptureConnection>> _connections;
    std::map<const LVCaptureConnection*, GraphNode> _nodes;
};

/// Makes every session's graph a ScriptedGraph, and keeps them for the test.
class ScriptedGraphs {
public:
    ScriptedGraphs()
    {
        // The factory captures this object by address, so it must not be called once the object is
        // gone. The destructor withdraws it, and tests declare this object ahead of their session.
        setCaptureGraphFactory([this]() -> std::shared_ptr<CaptureGraph> {
            auto made = std::make_shared<ScriptedGraph>();
            // Copied at creation: changing nextFailures or nextStartFailure afterwards leaves
            // graphs that already exist as they were.
            made->failures = nextFailures;
            made->startFailure = nextStartFailure;
            std::lock_guard lock(_mutex);
            // The shared pointer kept here lets a test examine a graph even after the session has
            // let go of it.
            _made.push_back(made);
            return made;
        });
    }
    ~ScriptedGraphs() { setCaptureGraphFactory(nullptr); }

    [[nodiscard]] std::size_t count() const
    {
        std::lock_guard lock(_mutex);
        return _made.size();
    }
    [[nodiscard]] std::shared_ptr<ScriptedGraph> last() const
    {
        std::lock_guard lock(_mutex);
        // Null until a graph has been made, so tests check the result before using it.
        return _made.empty() ? nullptr : _made.back();
    }

    std::map<std::uint32_t, Errstat> nextFailures;
    Errstat nextStartFailure = 0;

private:
    mutable std::mutex _mutex;
    std::vector<std::shared_ptr<ScriptedGraph>> _made;
};

/// Lets the main run loop do what is due, such as a session's build.
inline void runMainLoop()
{
    // The zero limit means a pass does not wait for work that isn't due yet. Several passes give
    // work queued during one pass a chance to run in the next.
    for (int pass = 0; pass < 4; ++pass)
        ZKRunLoop::mainRunLoop()->runInMode(ZKDefaultRunLoopMode, 0);
}

} // namespace lumavex::test

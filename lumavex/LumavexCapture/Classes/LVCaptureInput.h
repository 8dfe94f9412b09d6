#pragma once

#include <lumavex/platform/base/ZKObject.h>
#include <lumavex/platform/devices/CaptureGraph.h>

namespace lumavex {

class LVCaptureConnection;
class LVCaptureSession;
class LVResolvedDecompressionOptions;

/// Something that a capture session takes media from: a device or a display. Its connections,
/// one per stream, are what outputs connect to.
///
/// The session, on the main thread, asks it to put the units that produce each connection's media
/// into its graph, and where that media leaves them. The answers here are neutral, so a subclass
/// overrides only what it needs. The keys "connections" and "notReadyError" are observable.
class LVCaptureInput : public ZKObject {
public:
    ~LVCaptureInput() override;

    [[nodiscard]] std::shared_ptr<LVCaptureSession> session() const { return _session.lock(); }
    void _setSession(const std::shared_ptr<LVCaptureSession>& session) { _session = session; }

    [[nodiscard]] virtual std::vector<std::shared_ptr<LVCaptureConnection>> connections();
    [[nodiscard]] std::vector<std::shared_ptr<LVCaptureConnection>> connectionsForMediaType(std::string_view mediaType);
    /// Raises ZKRangeException when there is none.
    [[nodiscard]] std::shared_ptr<LVCaptureConnection> defaultConnectionForMediaType(std::string_view mediaType);
    /// Set while the input can't deliver; the session leaves it out of its graph meanwhile.
    [[nodiscard]] virtual std::shared_ptr<ZKError> notReadyError() { return nullptr; }

    // What the session asks while it builds its graph.

    virtual bool addInputUnitsForConnection(const std::shared_ptr<LVCaptureConnection>& connection, CaptureGraph& graph,
        LVCaptureSession& session, std::shared_ptr<ZKError>* error);
    /// Once for each successful add.
    virtual void removeInputUnitsForConnection(
        const std::shared_ptr<LVCaptureConnection>& connection, CaptureGraph& graph, LVCaptureSession& session);
    /// The node whose output carries the connection's media.
    [[nodiscard]] virtual GraphNode connectionGraphNodeForConnection(const LVCaptureConnection&)
    {
        return kNoGraphNode;
    }
    [[nodiscard]] virtual std::uint32_t connectionUnitOutputNumberForConnection(const LVCaptureConnection&)
    {
        return 0;
    }
    /// The node whose unit keeps the connection's time.
    [[nodiscard]] virtual GraphNode clockProviderNodeForConnection(const LVCaptureConnection&) { return kNoGraphNode; }
    virtual void graphWillStartForSession(LVCaptureSession&) { }
    virtual void graphWillStopForSession(LVCaptureSession&, const std::shared_ptr<ZKError>&) { }
    /// What the outputs want of the connection's decoded video; null when one wants the device's own frames.
    virtual void sessionWillUseOutputDecompressionOptions(
        const std::shared_ptr<LVResolvedDecompressionOptions>&, const LVCaptureConnection&)
    {
    }

    [[nodiscard]] const KeyTable& keyTable() const override;

protected:
    /// Only subclasses are made.
    LVCaptureInput() = default;

private:
    std::weak_ptr<LVCaptureSession> _session;
};

} // namespace lumavex

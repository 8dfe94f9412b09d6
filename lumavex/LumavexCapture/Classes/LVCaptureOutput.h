#pragma once

#include <lumavex/platform/base/ZKObject.h>
#include <lumavex/platform/devices/CaptureGraph.h>

namespace lumavex {

class LVCaptureConnection;
class LVCaptureSession;

/// Lets an output take every media type.
inline constexpr std::string_view LVCaptureAnyMediaType = "LVCaptureAnyMediaType";

/// What an output needs of a video connection's frames.
enum class LVVideoDecompressionRequirement : std::uint32_t {
    NoPreference = 0,
    /// The device's own frames.
    NativeFrames = 1,
    /// Decoded, with the output's attributes.
    DecodedFrames = 2,
    /// Decoded, with the output's attributes and the decoder's own pixel-buffer attributes.
    DecodedFramesWithDefaultAttributes = 3,
};

/// Something that a capture session delivers media to: a file, a preview or a callback. The session
/// makes its connections from those of the inputs, and, on the main thread, asks it to put its
/// units into the graph and where the media enters them. The answers here are neutral, so a
/// subclass overrides only what it needs. "notReadyError" is observable.
class LVCaptureOutput : public ZKObject {
public:
    ~LVCaptureOutput() override;

    [[nodiscard]] std::shared_ptr<LVCaptureSession> session() const { return _session.lock(); }
    void _setSession(const std::shared_ptr<LVCaptureSession>& session) { _session = session; }

    /// The media types it takes, or LVCaptureAnyMediaType.
    [[nodiscard]] virtual std::vector<std::string> connectionMediaTypes() const { return {}; }
    [[nodiscard]] virtual bool canAddConnectionForMediaType(std::string_view) const { return true; }
    [[nodiscard]] virtual std::vector<std::shared_ptr<LVCaptureConnection>> connections() { return {}; }
    /// The connection that it keeps, or null when it refuses it.
    virtual std::shared_ptr<LVCaptureConnection> addConnection(
        std::shared_ptr<LVCaptureConnection> connection, std::shared_ptr<ZKError>* error);
    virtual void removeConnection(const std::shared_ptr<LVCaptureConnection>&) { }
    [[nodiscard]] virtual bool prefersMixedAudio() const { return true; }
    [[nodiscard]] virtual std::shared_ptr<ZKError> notReadyError() { return nullptr; }

    // What the session asks while it builds its graph.

    virtual bool addOutputUnitsForConnection(const std::shared_ptr<LVCaptureConnection>& connection,
        CaptureGraph& graph, LVCaptureSession& session, std::shared_ptr<ZKError>* error);
    virtual void removeOutputUnitsForConnection(
        const std::shared_ptr<LVCaptureConnection>& connection, CaptureGraph& graph, LVCaptureSession& session);
    /// Where the session connects the connection's media.
    [[nodiscard]] virtual GraphNode connectionGraphNodeForConnection(const LVCaptureConnection&)
    {
        return kNoGraphNode;
    }
    [[nodiscard]] virtual std::uint32_t connectionUnitInputNumberForConnection(const LVCaptureConnection&) { return 0; }
    virtual void graphWillStartForSession(LVCaptureSession&) { }
    virtual void graphWillStopForSession(LVCaptureSession&, const std::shared_ptr<ZKError>&) { }
    [[nodiscard]] virtual LVVideoDecompressionRequirement videoDecompressionRequirementForConnection(
        const LVCaptureConnection&)
    {
        return LVVideoDecompressionRequirement::NativeFrames;
    }
    /// What it wants of the decoder, in the keys of LVResolvedDecompressionOptions.
    [[nodiscard]] virtual std::optional<Dictionary> videoDecompressionAttributesForVideoConnection(
        const LVCaptureConnection&)
    {
        return std::nullopt;
    }
    /// True for an output with a mixer of its own for the connection, whose volumes and levels the
    /// connection then controls.
    virtual bool getAudioMixerNode(GraphNode* node, std::uint32_t* element, const LVCaptureConnection& connection);

    [[nodiscard]] const KeyTable& keyTable() const override;

protected:
    /// Only subclasses are made.
    LVCaptureOutput() = default;

private:
    std::weak_ptr<LVCaptureSession> _session;
};

} // namespace lumavex

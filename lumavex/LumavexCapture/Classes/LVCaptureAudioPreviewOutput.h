#pragma once

#include <lumavex/LumavexCapture/Classes/CaptureOutputSupport.h>

#include <mutex>

namespace lumavex {

/// Plays captured sound on an output device. It is silent until a volume is set. The volume and
/// the device follow changes that the playing units report, on the main thread; both are
/// observable.
class LVCaptureAudioPreviewOutput final : public LVCaptureListedOutput {
public:
    LVCaptureAudioPreviewOutput();
    ~LVCaptureAudioPreviewOutput() override;

    /// From 0 to 1.
    [[nodiscard]] float volume() const;
    /// Unchanged when a playing unit refuses it.
    void setVolume(float volume);
    /// Nothing leaves the choice to the system.
    [[nodiscard]] std::optional<std::string> outputDeviceUniqueID() const;
    /// Unchanged when a playing unit can't use the device.
    void setOutputDeviceUniqueID(const std::optional<std::string>& uniqueID);

    [[nodiscard]] std::vector<std::string> connectionMediaTypes() const override;
    bool addOutputUnitsForConnection(const std::shared_ptr<LVCaptureConnection>& connection, CaptureGraph& graph,
        LVCaptureSession& session, std::shared_ptr<ZKError>* error) override;
    void removeOutputUnitsForConnection(const std::shared_ptr<LVCaptureConnection>& connection, CaptureGraph& graph,
        LVCaptureSession& session) override;
    [[nodiscard]] GraphNode connectionGraphNodeForConnection(const LVCaptureConnection& connection) override;
    /// The preview unit mixes the connection's channels, so its volumes act there.
    bool getAudioMixerNode(GraphNode* node, std::uint32_t* element, const LVCaptureConnection& connection) override;

    [[nodiscard]] const KeyTable& keyTable() const override;

private:
    using Connection = std::shared_ptr<LVCaptureConnection>;
    struct Units {
        std::optional<GraphNode> preview;
        std::optional<GraphNode> synchronizer;
        CaptureGraph* graph = nullptr;
        std::vector<Subscription> listeners;
    };

    Errstat addUnits(const Connection& connection, CaptureGraph& graph);
    void updateVolume();
    void updateOutputDeviceUniqueID();

    mutable std::mutex _mutex;
    std::map<Connection, Units> _units;
    float _volume = 0;
    std::optional<std::string> _outputDeviceUniqueID;
};

} // namespace lumavex

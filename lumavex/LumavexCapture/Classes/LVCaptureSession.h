#pragma once

#include <lumavex/LumavexCapture/Classes/LVCaptureConnection.h>
#include <lumavex/LumavexCapture/Classes/LVCaptureInput.h>
#include <lumavex/LumavexCapture/Classes/LVCaptureOutput.h>

#include <mutex>

namespace lumavex {

class LVResolvedDecompressionOptions;

/// Posted on the main thread when the graph fails to build or start, or stops for a reason other
/// than a change of configuration; the error is under LVCaptureSessionErrorKey.
inline constexpr std::string_view LVCaptureSessionRuntimeErrorNotification = "LVCaptureSessionRuntimeErrorNotification";
inline constexpr std::string_view LVCaptureSessionErrorKey = "LVCaptureSessionErrorKey";

/// Connects inputs to outputs, and runs the graph of units through which the media flows.
///
/// Every change of inputs, outputs or enabled connections tears the running graph down at once and
/// builds a new one on the next pass of the main run loop, so that several changes make one build.
/// Any thread may configure the session: each operation runs whole on the main thread, and waits
/// for it. Failures are reported by LVCaptureSessionRuntimeErrorNotification.
class LVCaptureSession final : public ZKObject {
public:
    [[nodiscard]] static std::shared_ptr<LVCaptureSession> session();
    ~LVCaptureSession() override;

    [[nodiscard]] std::vector<std::shared_ptr<LVCaptureInput>> inputs() const;
    [[nodiscard]] std::vector<std::shared_ptr<LVCaptureOutput>> outputs() const;
    /// Raises ZKInvalidArgumentException for an input of another session. Always true.
    bool addInput(const std::shared_ptr<LVCaptureInput>& input, std::shared_ptr<ZKError>* error = nullptr);
    void removeInput(const std::shared_ptr<LVCaptureInput>& input);
    /// Raises ZKInvalidArgumentException for an output of another session. Always true.
    bool addOutput(const std::shared_ptr<LVCaptureOutput>& output, std::shared_ptr<ZKError>* error = nullptr);
    void removeOutput(const std::shared_ptr<LVCaptureOutput>& output);

    void startRunning();
    void stopRunning();
    /// What was asked for, not what the graph is doing.
    [[nodiscard]] bool isRunning() const;

    [[nodiscard]] std::string description() const override;
    [[nodiscard]] const KeyTable& keyTable() const override;

    // What inputs, outputs, views and layers use.

    /// Null while no graph is built.
    [[nodiscard]] std::shared_ptr<CaptureGraph> captureGraph() const;
    /// Null for sound, which comes from the session's mixer rather than one input.
    [[nodiscard]] std::shared_ptr<LVCaptureConnection> inputConnectionForOutputConnection(
        const std::shared_ptr<LVCaptureConnection>& connection) const;
    /// The output's wishes for decoded video changed; the decoder follows them where it can.
    void decompressionOptionsDidChangeForConnection(const std::shared_ptr<LVCaptureConnection>& connection);
    /// The output now wants decoded video where it didn't, or the other way round: a rebuild.
    void decompressionRequirementsDidChangeForConnection(const std::shared_ptr<LVCaptureConnection>& connection);
    /// Why the graph is stopping: an input's or output's last not-ready error, or else 1201.
    [[nodiscard]] std::shared_ptr<ZKError> _stopError() const;
    void _rebuildGraph();
    /// Builds now, rather than on the next pass of the main run loop, if a build is due.
    void _buildAndRunGraph();

    LVCaptureSession();

private:
    struct BuildState {
        std::shared_ptr<CaptureGraph> graph;
        std::map<std::shared_ptr<LVCaptureConnection>, std::vector<GraphNode>> supportUnits;
        std::optional<GraphNode> mixer;
        std::optional<GraphNode> mixerFanOut;
        bool masterSynchronizerSet = false;
        GraphNode candidateMasterSynchronizer = 0;
        std::vector<Subscription> decompressorListeners;
    };
    using Connection = std::shared_ptr<LVCaptureConnection>;

    void onMainThread(const std::function<void()>& work);
    void laterOnMainThread(std::function<void(LVCaptureSession&)> work);
    void beginUpdates();
    void endUpdates();
    void setRunning(bool running);

    // Keeping the outputs' connections in step with the inputs'.
    void observeConnection(const Connection& connection);
    void addOutputConnectionsForInputConnection(const Connection& inputConnection);
    void addOutputConnection(const std::shared_ptr<LVCaptureOutput>& output, const Connection& inputConnection);
    void removeOutputConnectionsForInputConnection(const Connection& inputConnection);
    void removeOutputConnection(const Connection& connection);
    void inputConnectionsDidChange(const std::shared_ptr<LVCaptureInput>& input, const KeyChange& change);
    void readinessDidChange(const std::shared_ptr<ZKObject>& object);

    // Building and tearing down (LVCaptureSessionGraph.cpp).
    void stopAndTearDownGraph();
    void postRuntimeError(const std::shared_ptr<ZKError>& error);
    [[nodiscard]] std::vector<Connection> outputConnectionsFedBy(const Connection& inputConnection) const;
    /// The units of every enabled connection of the ready inputs and outputs; false at the first that fails.
    bool buildGraphUnitsForConnections(std::shared_ptr<ZKError>* error);
    /// Initializes and starts the built graph: the error to report if it doesn't start, else null.
    [[nodiscard]] std::shared_ptr<ZKError> startGraph(CaptureGraph& graph);
    bool buildGraphUnitsForInputConnection(const Connection& connection, std::shared_ptr<ZKError>* error);
    bool buildGraphUnitsForOutputConnection(const Connection& connection, std::shared_ptr<ZKError>* error);
    Errstat buildSupportUnitsForVideoInputConnection(const Connection& connection, LVCaptureInput& input);
    Errstat buildSupportUnitsForAudioInputConnection(const Connection& connection, LVCaptureInput& input);
    Errstat buildSupportUnitsForGenericInputConnection(const Connection& connection, LVCaptureInput& input);
    bool connectGraphUnitsForOutputConnection(
        const Connection& connection, LVCaptureOutput& output, std::shared_ptr<ZKError>* error);
    Errstat configureDecompressor(
        GraphNode decompressor, GraphNode governor, const LVResolvedDecompressionOptions& options);
    void setupMasterSynchronizers();
    void configureAudioDecoderConverters();
    [[nodiscard]] std::shared_ptr<LVResolvedDecompressionOptions> resolvedDecompressionOptionsForInputConnection(
        const Connection& connection, bool* alsoRequiresDeviceNative) const;

    mutable std::recursive_mutex _mutex;
    const std::shared_ptr<ZKObject> _readyToBuildSender;
    std::vector<std::shared_ptr<LVCaptureInput>> _inputs;
    std::vector<std::shared_ptr<LVCaptureOutput>> _outputs;
    std::map<Connection, Connection> _outputToInputConnections;
    std::map<std::shared_ptr<LVCaptureOutput>, Connection> _outputToMixerConnections;
    std::vector<Connection> _activeConnections;
    std::shared_ptr<ZKError> _recordedStopError;
    bool _running = false;
    std::unique_ptr<BuildState> _state;
    std::map<const ZKObject*, std::vector<Subscription>> _observations;
    Subscription _readyToBuildObservation;
    Subscription _terminationObservation;
};

} // namespace lumavex

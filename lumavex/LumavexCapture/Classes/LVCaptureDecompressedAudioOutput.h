#pragma once

#include <lumavex/LumavexCapture/Classes/CaptureOutputSupport.h>
#include <lumavex/core/LVAudioCompressionOptions.h>
#include <lumavex/core/LVSampleBuffer.h>

#include <mutex>

namespace lumavex {

class LVBackgroundQueue;
class LVCaptureDecompressedAudioOutput;

/// What a decompressed audio output tells its delegate, on its own delivery thread. Held weakly.
struct LVCaptureDecompressedAudioOutputDelegate {
    std::function<void(LVCaptureDecompressedAudioOutput&, const std::shared_ptr<LVSampleBuffer>&,
        const std::shared_ptr<LVCaptureConnection>&)>
        didOutputAudioSampleBuffer;
};

/// Hands every captured run of sound to its delegate, as 32-bit float samples or in the format that
/// the application gives a connection, in order and none dropped, on a thread of its own.
class LVCaptureDecompressedAudioOutput : public LVCaptureListedOutput {
public:
    LVCaptureDecompressedAudioOutput();
    ~LVCaptureDecompressedAudioOutput() override;

    [[nodiscard]] std::shared_ptr<LVAudioCompressionOptions> compressionOptionsForConnection(
        const std::shared_ptr<LVCaptureConnection>& connection) const;
    /// Raises ZKInvalidArgumentException for a connection of another output or options that aren't
    /// for sound.
    void setCompressionOptions(
        const std::shared_ptr<LVCompressionOptions>& options, const std::shared_ptr<LVCaptureConnection>& connection);
    [[nodiscard]] std::shared_ptr<LVCaptureDecompressedAudioOutputDelegate> delegate() const;
    void setDelegate(const std::shared_ptr<LVCaptureDecompressedAudioOutputDelegate>& delegate);

    /// Tells the delegate; a subclass may take the sound itself.
    virtual void outputAudioSampleBuffer(
        const std::shared_ptr<LVSampleBuffer>& sampleBuffer, const std::shared_ptr<LVCaptureConnection>& connection);

    [[nodiscard]] std::vector<std::string> connectionMediaTypes() const override;
    void removeConnection(const std::shared_ptr<LVCaptureConnection>& connection) override;
    bool addOutputUnitsForConnection(const std::shared_ptr<LVCaptureConnection>& connection, CaptureGraph& graph,
        LVCaptureSession& session, std::shared_ptr<ZKError>* error) override;
    void removeOutputUnitsForConnection(const std::shared_ptr<LVCaptureConnection>& connection, CaptureGraph& graph,
        LVCaptureSession& session) override;
    [[nodiscard]] GraphNode connectionGraphNodeForConnection(const LVCaptureConnection& connection) override;

private:
    using Connection = std::shared_ptr<LVCaptureConnection>;
    struct Units {
        std::optional<GraphNode> converter;
        std::optional<GraphNode> consumer;
        CaptureGraph* graph = nullptr;
        std::shared_ptr<std::weak_ptr<LVCaptureConnection>> delivery;
    };

    Errstat addUnits(const Connection& connection, CaptureGraph& graph);
    void applyCompressionOptions(const Connection& connection);
    void render(const Connection& connection, const TLSampleBuffer& buffer);

    mutable std::mutex _mutex;
    std::map<Connection, Units> _units;
    std::map<Connection, std::shared_ptr<LVAudioCompressionOptions>> _compressionOptions;
    std::shared_ptr<LVBackgroundQueue> _queue;
    std::weak_ptr<LVCaptureDecompressedAudioOutputDelegate> _delegate;
};

} // namespace lumavex

#pragma once

#include <lumavex/LumavexCapture/Classes/CaptureOutputSupport.h>
#include <lumavex/core/LVSampleBuffer.h>

#include <mutex>

namespace lumavex {

class LVBackgroundQueue;
class LVCaptureDecompressedVideoOutput;
class PXImageBuffer;

/// What a decompressed video output tells its delegate, on its own delivery thread. Held weakly.
struct LVCaptureDecompressedVideoOutputDelegate {
    using Frame = std::function<void(LVCaptureDecompressedVideoOutput&, const std::shared_ptr<PXImageBuffer>&,
        const std::shared_ptr<LVSampleBuffer>&, const std::shared_ptr<LVCaptureConnection>&)>;
    Frame didOutputVideoFrame;
    /// A frame that waited while a newer one came, when late frames are dropped. Only its times
    /// and attachments are left. Called on the thread that carries the frames.
    std::function<void(LVCaptureDecompressedVideoOutput&, const std::shared_ptr<LVSampleBuffer>&,
        const std::shared_ptr<LVCaptureConnection>&)>
        didDropVideoFrame;
};

/// Hands every captured frame, decoded into the pixel buffers the application asks for, to its
/// delegate, one at a time and in order, on a thread of its own, so that a slow delegate never holds
/// up capture. Settings may change from any thread while the session runs.
class LVCaptureDecompressedVideoOutput : public LVCaptureListedOutput {
public:
    LVCaptureDecompressedVideoOutput();
    ~LVCaptureDecompressedVideoOutput() override;

    /// PXPixelBuffer.h keys; nothing leaves the choice to the decoder.
    [[nodiscard]] std::optional<Dictionary> pixelBufferAttributes() const;
    void setPixelBufferAttributes(const std::optional<Dictionary>& attributes);
    /// In seconds; 0 lets every frame through.
    [[nodiscard]] double minimumVideoFrameInterval() const;
    void setMinimumVideoFrameInterval(double seconds);
    /// With this, at most one frame waits for the delegate: a newer one takes its place, and the
    /// delegate hears of the dropped one.
    [[nodiscard]] bool automaticallyDropsLateVideoFrames() const;
    void setAutomaticallyDropsLateVideoFrames(bool drops);
    [[nodiscard]] bool deinterlacesVideo() const;
    void setDeinterlacesVideo(bool deinterlaces);
    [[nodiscard]] std::shared_ptr<LVCaptureDecompressedVideoOutputDelegate> delegate() const;
    void setDelegate(const std::shared_ptr<LVCaptureDecompressedVideoOutputDelegate>& delegate);

    /// Tells the delegate; a subclass may take the frames itself.
    virtual void outputVideoFrame(const std::shared_ptr<PXImageBuffer>& frame,
        const std::shared_ptr<LVSampleBuffer>& sampleBuffer, const std::shared_ptr<LVCaptureConnection>& connection);

    [[nodiscard]] std::vector<std::string> connectionMediaTypes() const override;
    bool addOutputUnitsForConnection(const std::shared_ptr<LVCaptureConnection>& connection, CaptureGraph& graph,
        LVCaptureSession& session, std::shared_ptr<ZKError>* error) override;
    void removeOutputUnitsForConnection(const std::shared_ptr<LVCaptureConnection>& connection, CaptureGraph& graph,
        LVCaptureSession& session) override;
    [[nodiscard]] GraphNode connectionGraphNodeForConnection(const LVCaptureConnection& connection) override;
    [[nodiscard]] LVVideoDecompressionRequirement videoDecompressionRequirementForConnection(
        const LVCaptureConnection& connection) override;
    [[nodiscard]] std::optional<Dictionary> videoDecompressionAttributesForVideoConnection(
        const LVCaptureConnection& connection) override;

private:
    struct Units {
        GraphNode consumer = 0;
        std::optional<GraphNode> governor;
        std::optional<GraphNode> decompressor;
        CaptureGraph* graph = nullptr;
        Subscription decodingErrors;
        /// What the consumer's callback holds weakly, so that a late buffer finds nothing.
        std::shared_ptr<std::weak_ptr<LVCaptureConnection>> delivery;
    };
    using Connection = std::shared_ptr<LVCaptureConnection>;

    Errstat addUnits(const Connection& connection, CaptureGraph& graph);
    void render(const Connection& connection, const TLSampleBuffer& buffer);
    template <class Update>
    void forEachUnits(Update update);

    mutable std::mutex _mutex;
    std::map<Connection, Units> _units;
    std::shared_ptr<LVBackgroundQueue> _queue;
    std::optional<Dictionary> _pixelBufferAttributes;
    double _minimumVideoFrameInterval = 0;
    bool _automaticallyDropsLateVideoFrames = false;
    bool _deinterlacesVideo = false;
    std::weak_ptr<LVCaptureDecompressedVideoOutputDelegate> _delegate;
};

} // namespace lumavex

#pragma once

#include <lumavex/LumavexCapture/Classes/CaptureOutputSupport.h>
#include <lumavex/core/LVSampleBuffer.h>
#include <lumavex/platform/devices/GraphTypes.h>
#include <lumavex/platform/media/PixelFormat.h>

#include <mutex>

namespace lumavex {

class LVBackgroundQueue;
class LVCaptureSession;
class LVCaptureVideoPreviewOutput;
class LVImageConsumer;
class LVImageConsumerFanOut;
class PXImageBuffer;

/// What a video preview output tells its delegate, on its own delivery thread. Held weakly.
struct LVCaptureVideoPreviewOutputDelegate {
    std::function<void(LVCaptureVideoPreviewOutput&, const std::shared_ptr<PXImageBuffer>&,
        const std::shared_ptr<LVSampleBuffer>&, const std::shared_ptr<LVCaptureConnection>&)>
        didOutputVideoFrame;
};

/// Takes one preview connection's frames from the graph, each with the host time at which it is
/// to be seen, and fans them out to image consumers such as the renderers of views and layers.
class LVCaptureVideoPreviewRenderHelper final : public GraphFrameSink {
public:
    LVCaptureVideoPreviewRenderHelper(const std::shared_ptr<LVCaptureVideoPreviewOutput>& output,
        const std::shared_ptr<LVCaptureConnection>& connection);

    void addImageConsumer(const std::shared_ptr<LVImageConsumer>& consumer);
    void removeImageConsumer(const std::shared_ptr<LVImageConsumer>& consumer, bool flush);
    [[nodiscard]] std::vector<std::shared_ptr<LVImageConsumer>> imageConsumers() const;

    void takeFrame(const TLSampleBuffer& frame, std::uint64_t hostTime) override;
    void flush() override;

private:
    const std::weak_ptr<LVCaptureVideoPreviewOutput> _output;
    const std::weak_ptr<LVCaptureConnection> _connection;
    const std::shared_ptr<LVImageConsumerFanOut> _fanOut;
};

/// Shows captured video: the frames of each connection reach the image consumers added for it at
/// their host times, and the delegate, which gets the newest frame whenever it is ready for one.
/// Consumers may be added before the session runs, from the main thread.
class LVCaptureVideoPreviewOutput : public LVCaptureListedOutput {
public:
    LVCaptureVideoPreviewOutput();
    ~LVCaptureVideoPreviewOutput() override;

    [[nodiscard]] std::optional<Dictionary> pixelBufferAttributes() const;
    void setPixelBufferAttributes(const std::optional<Dictionary>& attributes);
    /// The pixel format of the attributes, the last when they list several; 0 for none.
    [[deprecated("use pixelBufferAttributes")]] [[nodiscard]] PixelFormat videoPixelFormat() const;
    /// Attributes of that format alone; 0 clears them.
    [[deprecated("use setPixelBufferAttributes")]] void setVideoPixelFormat(PixelFormat format);
    [[nodiscard]] bool deinterlacesVideo() const;
    void setDeinterlacesVideo(bool deinterlaces);
    /// Always 0: frames are decoded as well as the consumers ask, whatever this says.
    [[deprecated("frames are decoded as their consumers ask")]] [[nodiscard]] double decompressionAccuracy() const;
    [[deprecated("frames are decoded as their consumers ask")]] void setDecompressionAccuracy(double accuracy);
    [[nodiscard]] std::shared_ptr<LVCaptureVideoPreviewOutputDelegate> delegate() const;
    void setDelegate(const std::shared_ptr<LVCaptureVideoPreviewOutputDelegate>& delegate);

    /// Each raises ZKInvalidArgumentException for a connection of another output.
    void addImageConsumer(
        const std::shared_ptr<LVImageConsumer>& consumer, const std::shared_ptr<LVCaptureConnection>& connection);
    void removeImageConsumer(const std::shared_ptr<LVImageConsumer>& consumer,
        const std::shared_ptr<LVCaptureConnection>& connection, bool flush);
    [[nodiscard]] std::vector<std::shared_ptr<LVImageConsumer>> imageConsumersForConnection(
        const std::shared_ptr<LVCaptureConnection>& connection);

    /// Tells the delegate; a subclass may take the frames itself.
    virtual void outputVideoFrame(const std::shared_ptr<PXImageBuffer>& frame,
        const std::shared_ptr<LVSampleBuffer>& sampleBuffer, const std::shared_ptr<LVCaptureConnection>& connection);
    /// Whether the graph that feeds it runs. Observable as "_isPreviewRunning".
    [[nodiscard]] bool _isPreviewRunning() const;

    [[nodiscard]] std::vector<std::string> connectionMediaTypes() const override;
    void removeConnection(const std::shared_ptr<LVCaptureConnection>& connection) override;
    bool addOutputUnitsForConnection(const std::shared_ptr<LVCaptureConnection>& connection, CaptureGraph& graph,
        LVCaptureSession& session, std::shared_ptr<ZKError>* error) override;
    void removeOutputUnitsForConnection(const std::shared_ptr<LVCaptureConnection>& connection, CaptureGraph& graph,
        LVCaptureSession& session) override;
    [[nodiscard]] GraphNode connectionGraphNodeForConnection(const LVCaptureConnection& connection) override;
    [[nodiscard]] LVVideoDecompressionRequirement videoDecompressionRequirementForConnection(
        const LVCaptureConnection& connection) override;
    [[nodiscard]] std::optional<Dictionary> videoDecompressionAttributesForVideoConnection(
        const LVCaptureConnection& connection) override;
    void graphWillStartForSession(LVCaptureSession& session) override;
    void graphWillStopForSession(LVCaptureSession& session, const std::shared_ptr<ZKError>& error) override;

    [[nodiscard]] const KeyTable& keyTable() const override;

private:
    friend class LVCaptureVideoPreviewRenderHelper;
    using Connection = std::shared_ptr<LVCaptureConnection>;
    struct Units {
        GraphNode preview = 0;
        std::optional<GraphNode> synchronizer;
        CaptureGraph* graph = nullptr;
        Subscription renderErrors;
    };

    [[nodiscard]] std::shared_ptr<LVCaptureVideoPreviewRenderHelper> renderHelperForConnection(
        const Connection& connection, std::string_view method, std::string_view action);
    void deliver(const Connection& connection, const TLSampleBuffer& frame);
    Errstat addUnits(const Connection& connection, CaptureGraph& graph);
    void setPreviewRunning(bool running);

    mutable std::mutex _mutex;
    std::map<Connection, std::shared_ptr<LVCaptureVideoPreviewRenderHelper>> _renderHelpers;
    std::map<Connection, Units> _units;
    std::shared_ptr<LVBackgroundQueue> _queue;
    std::optional<Dictionary> _pixelBufferAttributes;
    bool _deinterlacesVideo = false;
    bool _previewRunning = false;
    std::weak_ptr<LVCaptureVideoPreviewOutputDelegate> _delegate;
};

// What the views and layers that show a preview share.

/// Takes a view's or layer's own output out of the session, if it is there.
void removePreviewOutputFromSession(
    const std::shared_ptr<LVCaptureSession>& session, const std::shared_ptr<LVCaptureVideoPreviewOutput>& output);
/// The shown connection while it is still available, else the first available one.
[[nodiscard]] std::shared_ptr<LVCaptureConnection> connectionToShow(const std::shared_ptr<LVCaptureConnection>& shown,
    const std::vector<std::shared_ptr<LVCaptureConnection>>& available);
/// Raises ZKInvalidArgumentException unless the connection is nil or available.
void requireAvailableConnection(const std::shared_ptr<LVCaptureConnection>& connection,
    const std::vector<std::shared_ptr<LVCaptureConnection>>& available, const ZKObject& shower);

} // namespace lumavex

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

/// The preview output of its own that a capture view or layer adds to its session, and the
/// connections that the output offers. It lives in its owner and belongs to the main thread.
class PreviewOutputAttachment {
public:
    /// `connectionsChanged` runs, while `owner` lives, after the available connections change:
    /// when the session does, and whenever the output's connections do.
    PreviewOutputAttachment(ZKObject& owner, std::function<void()> connectionsChanged);
    /// Takes the output out of the session.
    ~PreviewOutputAttachment();
    PreviewOutputAttachment(const PreviewOutputAttachment&) = delete;
    PreviewOutputAttachment& operator=(const PreviewOutputAttachment&) = delete;

    [[nodiscard]] const std::shared_ptr<LVCaptureSession>& session() const { return _session; }
    /// Null until the first session.
    [[nodiscard]] const std::shared_ptr<LVCaptureVideoPreviewOutput>& output() const { return _output; }
    [[nodiscard]] const std::vector<std::shared_ptr<LVCaptureConnection>>& availableConnections() const
    {
        return _availableConnections;
    }

    /// Moves the output from the old session, if it is still there, into `session`. The output is
    /// made for the first session, and handed to `madeOutput` for the owner's own observations
    /// before it joins. Does nothing for the session that it has.
    void setSession(const std::shared_ptr<LVCaptureSession>& session,
        const std::function<void(LVCaptureVideoPreviewOutput&)>& madeOutput = {});
    /// The shown connection while it is still available, else the first available one.
    [[nodiscard]] std::shared_ptr<LVCaptureConnection> connectionToShow(
        const std::shared_ptr<LVCaptureConnection>& shown) const;
    /// Raises ZKInvalidArgumentException unless the connection is nil or available.
    void requireAvailable(const std::shared_ptr<LVCaptureConnection>& connection) const;

private:
    ZKObject& _owner;
    std::function<void()> _connectionsChanged;
    std::shared_ptr<LVCaptureSession> _session;
    std::shared_ptr<LVCaptureVideoPreviewOutput> _output;
    std::vector<std::shared_ptr<LVCaptureConnection>> _availableConnections;
    Subscription _connectionsObservation;
};

} // namespace lumavex

#pragma once

#include <lumavex/LumavexCapture/Classes/LVCaptureVideoPreviewOutput.h>
#include <lumavex/platform/compositor/RZLayer.h>

namespace lumavex {

class LVCaptureConnection;
class LVCaptureSession;
class LVRZLayerRenderer;

/// A layer that shows the video preview of a capture session: it adds a preview output of its own
/// to the session and puts the frames of one of its connections into its contents. It draws
/// nothing itself. Belongs to the main thread.
class LVCaptureLayer final : public RZLayer {
public:
    [[nodiscard]] static std::shared_ptr<LVCaptureLayer> layerWithSession(
        const std::shared_ptr<LVCaptureSession>& session);
    LVCaptureLayer();
    ~LVCaptureLayer() override;

    [[nodiscard]] std::shared_ptr<LVCaptureSession> session() const { return _preview.session(); }
    void setSession(const std::shared_ptr<LVCaptureSession>& session);
    [[nodiscard]] std::vector<std::shared_ptr<LVCaptureConnection>> availableVideoPreviewConnections() const
    {
        return _preview.availableConnections();
    }
    [[nodiscard]] std::shared_ptr<LVCaptureConnection> videoPreviewConnection() const { return _connection; }
    /// Raises ZKInvalidArgumentException for a connection that isn't available.
    void setVideoPreviewConnection(const std::shared_ptr<LVCaptureConnection>& connection);

    /// The renderer supplies the contents.
    void display() override { }

private:
    void updateConnectionFromOutput();

    PreviewOutputAttachment _preview;
    std::shared_ptr<LVCaptureConnection> _connection;
    std::shared_ptr<LVRZLayerRenderer> _renderer;
};

} // namespace lumavex

#pragma once

#include <lumavex/LumavexCapture/Classes/LVCaptureVideoPreviewOutput.h>
#include <lumavex/platform/graphics/DWColor.h>
#include <lumavex/platform/ui/ZKView.h>
#include <lumavex/render/LVImageConsumer.h>

#include <mutex>

namespace lumavex {

class LVCaptureConnection;
class LVCaptureSession;
class LVCaptureView;

/// May change each frame before the view shows it, on the renderer's thread. Held weakly.
struct LVCaptureViewDelegate {
    std::function<std::shared_ptr<const SBImage>(LVCaptureView&, const std::shared_ptr<const SBImage>&)>
        willDisplayImage;
};

/// Shows the video preview of a capture session. It adds a preview output of its own to the
/// session, shows one of its connections while the session runs, and paints the rest of itself
/// with the fill colour. Belongs to the main thread.
class LVCaptureView : public ZKView, public LVImageConsumerDelegateHelper {
public:
    explicit LVCaptureView(const DWRect& frame = {});
    ~LVCaptureView() override;

    [[nodiscard]] std::shared_ptr<LVCaptureSession> captureSession() const { return _preview.session(); }
    void setCaptureSession(const std::shared_ptr<LVCaptureSession>& session);
    [[nodiscard]] std::vector<std::shared_ptr<LVCaptureConnection>> availableVideoPreviewConnections() const
    {
        return _preview.availableConnections();
    }
    [[nodiscard]] std::shared_ptr<LVCaptureConnection> videoPreviewConnection() const { return _connection; }
    /// Raises ZKInvalidArgumentException for a connection that isn't available.
    void setVideoPreviewConnection(const std::shared_ptr<LVCaptureConnection>& connection);
    [[nodiscard]] DWColor fillColor() const { return _fillColor; }
    /// Nothing is black.
    void setFillColor(std::optional<DWColor> color);
    [[nodiscard]] bool preservesAspectRatio() const { return _preservesAspectRatio; }
    void setPreservesAspectRatio(bool preserves);
    [[nodiscard]] std::shared_ptr<LVCaptureViewDelegate> delegate() const;
    void setDelegate(const std::shared_ptr<LVCaptureViewDelegate>& delegate);

    /// Where the video is shown, in the view's coordinates.
    [[nodiscard]] DWRect previewBounds() const;
    [[nodiscard]] std::shared_ptr<ZKView> rendererView() const { return _rendererView; }

    [[nodiscard]] bool isOpaque() const override;
    void drawRect(const DWRect& dirtyRect) override;
    void resizeSubviewsWithOldSize(DWSize oldSize) override;
    [[nodiscard]] std::shared_ptr<const SBImage> _alteredImageForImage(
        const std::shared_ptr<const SBImage>& image) override;
    [[nodiscard]] const KeyTable& keyTable() const override;

    /// Keeps the fill colour and the aspect flag; the session, connection and delegate aren't archived.
    /// Null for an archive of another version.
    [[nodiscard]] static std::shared_ptr<LVCaptureView> initWithCoder(ZKDecoder& coder);
    void encodeWithCoder(ZKCoder& coder) const override;
    [[nodiscard]] bool decodeWithCoder(ZKDecoder& coder) override;

private:
    void updateConnectionFromOutput();
    void updateRendererView();
    void applyDelegateHelper();
    [[nodiscard]] std::shared_ptr<LVImageConsumer> rendererConsumer() const;

    PreviewOutputAttachment _preview;
    std::shared_ptr<LVCaptureConnection> _connection;
    std::shared_ptr<ZKView> _rendererView;
    DWColor _fillColor = DWColor::black();
    bool _preservesAspectRatio = true;
    std::vector<Subscription> _outputObservations;
    Subscription _formatObservation;
    mutable std::mutex _mutex;
    DWSize _delegateImageSize;
    bool _usesDelegateImageAspectRatio = false;
    std::weak_ptr<LVCaptureViewDelegate> _delegate;
};

} // namespace lumavex

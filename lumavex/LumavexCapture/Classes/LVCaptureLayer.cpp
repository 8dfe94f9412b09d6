/*
 * Shows a session's preview by joining three parts: the attachment supplies the preview output,
 * the layer holds the chosen connection, and the renderer takes its frames. When the attachment
 * calls back, the layer asks it which connection to show and moves the renderer there. The
 * renderer is made for the first connection and then reused.
 */
#include <lumavex/LumavexCapture/Classes/LVCaptureLayer.h>
#include <lumavex/LumavexCapture/Classes/LVCaptureSession.h>
#include <lumavex/LumavexCapture/Classes/LVCaptureVideoPreviewOutput.h>
#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/base/ZKException.h>
#include <lumavex/render/LVRZLayerRenderer.h>

#include <algorithm>

namespace lumavex {

std::shared_ptr<LVCaptureLayer> LVCaptureLayer::layerWithSession(const std::shared_ptr<LVCaptureSession>& session)
{
    auto layer = std::make_shared<LVCaptureLayer>();
    layer->setSession(session);
    return layer;
}

LVCaptureLayer::LVCaptureLayer()
    : _preview(*this, [this] { updateConnectionFromOutput(); })
{
}

LVCaptureLayer::~LVCaptureLayer()
{
    // The renderer was given a plain pointer to this layer and can be shared, so it is cut off
    // before the layer goes.
    if (_renderer)
        _renderer->invalidate();
}

void LVCaptureLayer::setSession(const std::shared_ptr<LVCaptureSession>& session) { _preview.setSession(session); }

void LVCaptureLayer::updateConnectionFromOutput() { setVideoPreviewConnection(_preview.connectionToShow(_connection)); }

void LVCaptureLayer::setVideoPreviewConnection(const std::shared_ptr<LVCaptureConnection>& connection)
{
    auto& output = _preview.output();
    if (!output || connection == _connection)
        return;
    _preview.requireAvailable(connection);
    // The renderer is taken off the old connection only while the output still lists that
    // connection.
    if (_renderer && _connection && std::ranges::count(_preview.availableConnections(), _connection))
        output->removeImageConsumer(_renderer, _connection, true);
    _connection = connection;
    if (!connection)
        return;
    if (!_renderer) {
        _renderer = std::make_shared<LVRZLayerRenderer>();
        _renderer->setLayer(this);
    }
    output->addImageConsumer(_renderer, connection);
}

} // namespace lumavex

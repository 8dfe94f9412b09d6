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

LVCaptureLayer::LVCaptureLayer() = default;

LVCaptureLayer::~LVCaptureLayer()
{
    _connectionsObservation.reset();
    if (_renderer)
        _renderer->invalidate();
    if (_session && _output)
        runCatching([&] { _session->removeOutput(_output); });
}

void LVCaptureLayer::setSession(const std::shared_ptr<LVCaptureSession>& session)
{
    if (session == _session)
        return;
    removePreviewOutputFromSession(_session, _output);
    _session = session;
    if (!session)
        return;
    if (!_output) {
        _output = std::make_shared<LVCaptureVideoPreviewOutput>();
        _connectionsObservation = _output->observe("connections", {}, weakly(this, [](LVCaptureLayer& layer) {
            layer._availableConnections = layer._output->connections();
            layer.updateConnectionFromOutput();
        }));
    }
    session->addOutput(_output);
    _availableConnections = _output->connections();
    updateConnectionFromOutput();
}

void LVCaptureLayer::updateConnectionFromOutput()
{
    setVideoPreviewConnection(connectionToShow(_connection, _availableConnections));
}

void LVCaptureLayer::setVideoPreviewConnection(const std::shared_ptr<LVCaptureConnection>& connection)
{
    if (!_output || connection == _connection)
        return;
    requireAvailableConnection(connection, _availableConnections, *this);
    if (_renderer && _connection && std::ranges::count(_availableConnections, _connection))
        _output->removeImageConsumer(_renderer, _connection, true);
    _connection = connection;
    if (!connection)
        return;
    if (!_renderer) {
        _renderer = std::make_shared<LVRZLayerRenderer>();
        _renderer->setLayer(this);
    }
    _output->addImageConsumer(_renderer, connection);
}

} // namespace lumavex

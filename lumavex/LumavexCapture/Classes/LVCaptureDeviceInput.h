#pragma once

#include <lumavex/LumavexCapture/Classes/LVCaptureInput.h>
#include <lumavex/LumavexCapture/Classes/LVMediaIOGraphUnitDescription.h>

namespace lumavex {

class LVCaptureDevice;

/// The input through which a session takes the media of an open device: one connection for each of
/// the device's formats (a muxed format gives two, video and sound). All its connections share two
/// units: the device's input unit and a demultiplexer, whose output 1 carries video and output 2
/// everything else. It is not ready while its device is closed, gone or taken by another program.
class LVCaptureDeviceInput final : public LVCaptureInput {
public:
    /// Raises ZKInvalidArgumentException for a device that is not open or not an input.
    [[nodiscard]] static std::shared_ptr<LVCaptureDeviceInput> deviceInputWithDevice(
        const std::shared_ptr<LVCaptureDevice>& device);
    ~LVCaptureDeviceInput() override;

    [[nodiscard]] std::shared_ptr<LVCaptureDevice> device() const { return _device; }
    [[nodiscard]] std::vector<std::shared_ptr<LVCaptureConnection>> connections() override;
    [[nodiscard]] std::shared_ptr<ZKError> notReadyError() override;
    /// Whether the session may pick the device's format and frame rate for what the outputs want.
    [[nodiscard]] bool automaticallyConfiguresDevice() const { return _automaticallyConfiguresDevice; }
    void setAutomaticallyConfiguresDevice(bool configures) { _automaticallyConfiguresDevice = configures; }

    bool addInputUnitsForConnection(const std::shared_ptr<LVCaptureConnection>& connection, CaptureGraph& graph,
        LVCaptureSession& session, std::shared_ptr<ZKError>* error) override;
    void removeInputUnitsForConnection(const std::shared_ptr<LVCaptureConnection>& connection, CaptureGraph& graph,
        LVCaptureSession& session) override;
    [[nodiscard]] GraphNode connectionGraphNodeForConnection(const LVCaptureConnection& connection) override;
    [[nodiscard]] std::uint32_t connectionUnitOutputNumberForConnection(const LVCaptureConnection& connection) override;
    [[nodiscard]] GraphNode clockProviderNodeForConnection(const LVCaptureConnection& connection) override;
    void sessionWillUseOutputDecompressionOptions(
        const std::shared_ptr<LVResolvedDecompressionOptions>& options, const LVCaptureConnection& connection) override;

    [[nodiscard]] const KeyTable& keyTable() const override;

    LVCaptureDeviceInput() = default;

private:
    void setDevice(const std::shared_ptr<LVCaptureDevice>& device);

    std::shared_ptr<LVCaptureDevice> _device;
    std::optional<std::vector<std::shared_ptr<LVCaptureConnection>>> _connections;
    std::shared_ptr<LVMediaIOGraphUnitDescription> _deviceInputUnitDescription;
    std::shared_ptr<LVMediaIOGraphUnitDescription> _demuxUnitDescription;
    std::uint64_t _unitUseCount = 0;
    bool _ready = false;
    bool _automaticallyConfiguresDevice = true;
    Subscription _openObservation;
};

/// Sets each of a video device's input streams to the format and frame rate that come nearest to
/// the pixel-buffer attributes and the shortest frame interval that the outputs want.
void LVTLIODeviceConfigureToBestMatchPixelBufferAttributesAndMinimumFrameInterval(
    std::uint32_t deviceID, const std::optional<Dictionary>& pixelBufferAttributes, double minimumFrameInterval);

} // namespace lumavex

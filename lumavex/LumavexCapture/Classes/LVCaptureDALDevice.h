#pragma once

#include <lumavex/LumavexCapture/Classes/LVCaptureSystemDevice.h>
#include <lumavex/platform/devices/DeviceObjects.h>

#include <map>

namespace lumavex {

class ZKTimer;

/// A camera, tape deck or other video or muxed device. One object for each unique identifier for
/// the life of the process. It follows the system's list of devices and each device's properties,
/// takes the device for this process while it is open, drives and polls a tape deck's transport,
/// switches automatic feature controls and reads still images.
class LVCaptureDALDevice final : public LVCaptureSystemDevice {
public:
    [[nodiscard]] static std::vector<std::shared_ptr<LVCaptureDevice>> devicesWithIOType(LVCaptureDeviceIOType type);
    /// A built-in camera that isn't suspended comes first, then one on IEEE 1394.
    [[nodiscard]] static std::shared_ptr<LVCaptureDevice> defaultInputDeviceWithMediaType(std::string_view mediaType);
    /// Also one that isn't connected now.
    [[nodiscard]] static std::shared_ptr<LVCaptureDevice> deviceWithUniqueID(std::string_view uniqueID);

    LVCaptureDALDevice(std::string uniqueID, DeviceObjectID deviceID);
    ~LVCaptureDALDevice() override;

    [[nodiscard]] std::string uniqueID() const override { return _uniqueID; }
    [[nodiscard]] std::uint32_t deviceID() const override { return _deviceID.load(); }
    [[nodiscard]] LVCaptureDeviceSystem deviceSystem() const override { return LVCaptureDeviceSystem::MediaIO; }
    [[nodiscard]] Tetrakind connectionUnitComponentSubType() const override { return fourCC("dal "); }
    [[nodiscard]] bool isConnected() const override { return deviceID() != 0; }
    [[nodiscard]] bool isInUseByAnotherApplication() const override;

    [[nodiscard]] Value attributeForKey(std::string_view key) const override;
    [[nodiscard]] bool attributeIsReadOnly(std::string_view key) const override;
    void setAttribute(const Value& value, std::string_view key) override;

    [[nodiscard]] bool automaticallyAdjustsFeatureControls() const override;
    void setAutomaticallyAdjustsFeatureControls(bool adjusts) override;
    [[nodiscard]] bool isHighResolutionCamera() const override;
    [[nodiscard]] bool nativelySupportsCompressionOptions(
        const std::shared_ptr<LVCompressionOptions>& options) const override;
    [[nodiscard]] std::string transportType() const override;
    [[nodiscard]] std::vector<std::shared_ptr<LVFormatDescription>> availableStillImageFormats() const override;
    [[nodiscard]] std::shared_ptr<LVSampleBuffer> stillImageSampleBufferWithFormat(
        const std::shared_ptr<LVFormatDescription>& format, std::shared_ptr<ZKError>* error = nullptr) override;

    /// Follows the device to a new number in the video layer; 0 when it went away.
    void setDeviceID(DeviceObjectID deviceID);
    /// Whether the transport poller runs, for tests of opening and closing.
    [[nodiscard]] bool isPollingTransport() const;

protected:
    bool startUsingDevice(std::shared_ptr<ZKError>* error) override;
    void stopUsingDevice() override;

private:
    static void refreshDevices();
    void refreshAttributes();
    void refreshStreams();
    void refreshFormats();
    void refreshLinkedDevices();
    void refreshSuspended();
    void refreshInUse();
    [[nodiscard]] std::vector<DeviceObjectID> inputStreams() const;
    bool sendAVCOpcode(std::uint8_t opcode, std::uint8_t operand);
    void setTransportControls(const Value& value);
    void pollTransport();
    void startTransportPoller(double interval);
    void stopTransportPoller();

    const std::string _uniqueID;
    std::atomic<DeviceObjectID> _deviceID = 0;
    std::atomic<std::uint64_t> _flags = 0;
    std::shared_ptr<ZKTimer> _transportPoller;
    double _pollerInterval = 0;
    bool _automaticallyAdjustsFeatureControls = true;
    std::vector<Subscription> _deviceListeners;
    std::vector<Subscription> _streamListeners;
};

} // namespace lumavex

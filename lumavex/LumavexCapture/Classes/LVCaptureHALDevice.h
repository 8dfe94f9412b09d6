#pragma once

#include <lumavex/LumavexCapture/Classes/LVCaptureSystemDevice.h>
#include <lumavex/platform/devices/DeviceObjects.h>

#include <map>

namespace lumavex {

/// A sound device: a microphone or other input, or an output for the audio preview. One object for
/// each unique identifier and direction. It follows the system's list of devices and each device's
/// format and data sources, which it offers as input sources.
class LVCaptureHALDevice final : public LVCaptureSystemDevice {
public:
    [[nodiscard]] static std::vector<std::shared_ptr<LVCaptureDevice>> devicesWithIOType(LVCaptureDeviceIOType type);
    [[nodiscard]] static std::shared_ptr<LVCaptureDevice> defaultInputDeviceWithMediaType(std::string_view mediaType);
    /// Among the inputs only.
    [[nodiscard]] static std::shared_ptr<LVCaptureDevice> deviceWithUniqueID(std::string_view uniqueID);

    LVCaptureHALDevice(std::string uniqueID, DeviceObjectID deviceID, LVCaptureDeviceIOType type);
    ~LVCaptureHALDevice() override;

    [[nodiscard]] std::string uniqueID() const override { return _uniqueID; }
    [[nodiscard]] std::uint32_t deviceID() const override { return _deviceID.load(); }
    [[nodiscard]] LVCaptureDeviceIOType IOType() const { return _IOType; }
    [[nodiscard]] LVCaptureDeviceSystem deviceSystem() const override { return LVCaptureDeviceSystem::Audio; }
    [[nodiscard]] Tetrakind connectionUnitComponentSubType() const override { return fourCC("hal "); }
    [[nodiscard]] bool isConnected() const override { return deviceID() != 0; }
    [[nodiscard]] bool isInUseByAnotherApplication() const override;
    [[nodiscard]] std::string transportType() const override;

    [[nodiscard]] Value attributeForKey(std::string_view key) const override;
    [[nodiscard]] bool attributeIsReadOnly(std::string_view key) const override;
    void setAttribute(const Value& value, std::string_view key) override;

    /// Follows the device to a new number in the sound layer; 0 when it went away.
    void setDeviceID(DeviceObjectID deviceID);

private:
    static void refreshDevicesWithIOType(LVCaptureDeviceIOType type);
    static void refreshDevicesFromCallback();
    [[nodiscard]] Tetrakind scope() const;
    void refreshAttributes();
    void refreshFormats();
    void refreshInputSources();
    void installListeners();

    const std::string _uniqueID;
    const LVCaptureDeviceIOType _IOType;
    std::atomic<DeviceObjectID> _deviceID = 0;
    std::vector<Subscription> _listeners;
};

} // namespace lumavex

#pragma once

#include <lumavex/platform/base/ZKError.h>
#include <lumavex/platform/base/ZKObject.h>
#include <lumavex/platform/devices/CaptureGraph.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace lumavex {

class DeviceLayer;
class LVCompressionOptions;
class LVFormatDescription;
class LVSampleBuffer;

// Notifications; the object is the device.
inline constexpr std::string_view LVCaptureDeviceWasConnectedNotification = "LVCaptureDeviceWasConnectedNotification";
inline constexpr std::string_view LVCaptureDeviceWasDisconnectedNotification
    = "LVCaptureDeviceWasDisconnectedNotification";
inline constexpr std::string_view LVCaptureDeviceFormatDescriptionsWillChangeNotification
    = "LVCaptureDeviceFormatDescriptionsWillChangeNotification";
inline constexpr std::string_view LVCaptureDeviceFormatDescriptionsDidChangeNotification
    = "LVCaptureDeviceFormatDescriptionsDidChangeNotification";
inline constexpr std::string_view LVCaptureDeviceAttributeWillChangeNotification
    = "LVCaptureDeviceAttributeWillChangeNotification";
inline constexpr std::string_view LVCaptureDeviceAttributeDidChangeNotification
    = "LVCaptureDeviceAttributeDidChangeNotification";
/// In the attribute notifications: the key of the attribute.
inline constexpr std::string_view LVCaptureDeviceChangedAttributeKey = "LVCaptureDeviceChangedAttributeKey";

// Attributes.
inline constexpr std::string_view LVCaptureDeviceSuspendedAttribute = "suspended";
inline constexpr std::string_view LVCaptureDeviceLinkedDevicesAttribute = "linkedDevices";
inline constexpr std::string_view LVCaptureDeviceAvailableInputSourcesAttribute = "availableInputSources";
inline constexpr std::string_view LVCaptureDeviceInputSourceIdentifierAttribute = "inputSourceIdentifier";
inline constexpr std::string_view LVCaptureDeviceAVCTransportControlsAttribute = "AVCTransportControls";
inline constexpr std::string_view LVCaptureDeviceAVCTransportControlsPlaybackModeKey = "playbackMode";
inline constexpr std::string_view LVCaptureDeviceAVCTransportControlsSpeedKey = "speed";
inline constexpr std::string_view LVCaptureDeviceInputSourceIdentifierKey = "identifier";
inline constexpr std::string_view LVCaptureDeviceInputSourceLocalizedDisplayNameKey = "localizedDisplayName";

/// Which layer of the system a device belongs to.
enum class LVCaptureDeviceSystem : std::uint32_t { None = 0, MediaIO = 1, Audio = 2 };
/// Devices that give media, and devices that take it (the audio preview's outputs).
enum class LVCaptureDeviceIOType : std::int32_t { Input = 0, Output = 1 };

/// A camera, microphone, tape deck or other source of media. Applications never make devices: they
/// ask the class for the list, for the default device of a media type, or for the device with a
/// unique identifier, and open the device before an input uses it. There is one object for each
/// device for the life of the process, also across unplugging.
///
/// The subclasses are LVCaptureHALDevice (sound) and LVCaptureDALDevice (video and muxed). Use the
/// class functions and the device from the main thread; the device layers' threads only announce
/// changes, which reach the main thread without waiting.
class LVCaptureDevice : public ZKObject {
public:
    [[nodiscard]] static std::vector<std::shared_ptr<LVCaptureDevice>> inputDevices();
    [[nodiscard]] static std::vector<std::shared_ptr<LVCaptureDevice>> inputDevicesWithMediaType(
        std::string_view mediaType);
    /// Sound devices first, then video devices.
    [[nodiscard]] static std::vector<std::shared_ptr<LVCaptureDevice>> devicesWithIOType(LVCaptureDeviceIOType type);
    [[nodiscard]] static std::shared_ptr<LVCaptureDevice> defaultInputDeviceWithMediaType(std::string_view mediaType);
    [[nodiscard]] static std::shared_ptr<LVCaptureDevice> deviceWithUniqueID(std::string_view uniqueID);
    /// The reverse-DNS name of the device layer.
    [[nodiscard]] static std::string quorrelBundleIdentifier();

    ~LVCaptureDevice() override;

    [[nodiscard]] virtual std::string uniqueID() const { return {}; }
    [[nodiscard]] virtual std::string modelUniqueID() const { return {}; }
    [[nodiscard]] virtual std::string localizedDisplayName() const;
    [[nodiscard]] std::string description() const override { return localizedDisplayName(); }

    [[nodiscard]] virtual std::vector<std::shared_ptr<LVFormatDescription>> formatDescriptions() const { return {}; }
    [[nodiscard]] bool hasMediaType(std::string_view mediaType) const;

    [[nodiscard]] virtual Dictionary deviceAttributes() const { return {}; }
    void setDeviceAttributes(const Dictionary& attributes);
    [[nodiscard]] virtual bool attributeIsReadOnly(std::string_view) const { return true; }
    [[nodiscard]] virtual Value attributeForKey(std::string_view) const { return {}; }
    /// Raises ZKInvalidArgumentException for a key that the device lacks or can't change.
    virtual void setAttribute(const Value& value, std::string_view key);

    [[nodiscard]] virtual LVCaptureDeviceSystem deviceSystem() const { return LVCaptureDeviceSystem::None; }
    [[nodiscard]] virtual std::uint32_t deviceID() const { return 0; }
    /// A unit that the device made for itself; null when the input makes one from the subtype.
    [[nodiscard]] virtual std::shared_ptr<ZKObject> connectionUnit() const { return nullptr; }
    [[nodiscard]] virtual Tetrakind connectionUnitComponentSubType() const { return 0; }

    [[nodiscard]] virtual bool automaticallyAdjustsFeatureControls() const { return true; }
    virtual void setAutomaticallyAdjustsFeatureControls(bool) { }
    [[nodiscard]] virtual bool isHighResolutionCamera() const { return false; }
    [[nodiscard]] bool isPassThroughRecommendedOnCurrentHardware() const { return !isHighResolutionCamera(); }
    [[nodiscard]] virtual bool nativelySupportsCompressionOptions(const std::shared_ptr<LVCompressionOptions>&) const
    {
        return true;
    }
    /// A four-character code such as "bltn" or "usb "; "othr" when unknown.
    [[nodiscard]] virtual std::string transportType() const { return "othr"; }
    [[nodiscard]] virtual std::vector<std::shared_ptr<LVFormatDescription>> availableStillImageFormats() const
    {
        return {};
    }
    [[nodiscard]] virtual std::shared_ptr<LVSampleBuffer> stillImageSampleBufferWithFormat(
        const std::shared_ptr<LVFormatDescription>& format, std::shared_ptr<ZKError>* error = nullptr);

    [[nodiscard]] virtual bool isInUseByAnotherApplication() const { return false; }
    [[nodiscard]] virtual bool isConnected() const { return false; }

    /// Counted: each open needs a close. Observable under "open".
    [[nodiscard]] bool isOpen() const { return _openRefCount.load() > 0; }
    bool open(std::shared_ptr<ZKError>* error = nullptr);
    void close();

    [[nodiscard]] std::vector<std::shared_ptr<LVCaptureDevice>> linkedDevices() const;
    void setLinkedDevices(const std::vector<std::shared_ptr<LVCaptureDevice>>& devices);

    /// Writes the unique identifier under "LVUniqueID".
    void encodeWithCoder(ZKCoder& coder) const override;
    /// The device that the archive names, or null.
    [[nodiscard]] static std::shared_ptr<LVCaptureDevice> deviceWithCoder(ZKDecoder& decoder);

    [[nodiscard]] const KeyTable& keyTable() const override;
    /// Attributes read and write as keys too.
    [[nodiscard]] Value valueForKey(std::string_view key) override;
    void setValue(const Value& value, std::string_view key) override;

protected:
    /// Only the subclasses are made.
    LVCaptureDevice() = default;

    /// The hardware hooks of the subclasses.
    virtual bool startUsingDevice(std::shared_ptr<ZKError>* error);
    virtual void stopUsingDevice() { }
    /// Around every change of the device's number in its layer.
    void deviceConnectionWillChange();
    void deviceConnectionDidChange();
    /// Posts a notification about the device on the main thread, without waiting.
    void postOnMainThread(std::string_view name, Dictionary userInfo = {});

    void willChangeAttributeForKey(std::string_view key);
    void didChangeAttributeForKey(std::string_view key);
    /// Runs `change` inside the notices for an attribute, or for the format descriptions, which go
    /// out only when `announces` (the subclasses say nothing during their first listing).
    void changeAttribute(bool announces, std::string_view key, const std::function<void()>& change);
    void changeFormatDescriptions(bool announces, const std::function<void()>& change);

private:
    bool startUsing(std::shared_ptr<ZKError>* error);
    void stopUsing();
    void addLinkedDeviceWithoutReentering(const std::shared_ptr<LVCaptureDevice>& device);
    void removeLinkedDeviceWithoutReentering(const LVCaptureDevice* device);

    std::atomic<std::int64_t> _openRefCount = 0;
    std::atomic<bool> _usingDevice = false;
    /// Guarded by one lock for all devices.
    std::vector<std::weak_ptr<LVCaptureDevice>> _linkedDevices;
};

} // namespace lumavex

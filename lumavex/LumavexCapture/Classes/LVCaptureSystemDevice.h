#pragma once

#include <lumavex/LumavexCapture/Classes/LVCaptureDevice.h>
#include <lumavex/platform/base/ZKThread.h>
#include <lumavex/platform/devices/DeviceObjects.h>

#include <map>
#include <mutex>
#include <set>

namespace lumavex {

/// What the video and the sound devices keep alike: the name, model, formats and attributes that
/// they last read from their device layer, under one lock.
class LVCaptureSystemDevice : public LVCaptureDevice {
public:
    [[nodiscard]] std::string modelUniqueID() const override;
    [[nodiscard]] std::string localizedDisplayName() const override;
    [[nodiscard]] std::vector<std::shared_ptr<LVFormatDescription>> formatDescriptions() const override;
    /// The attributes as last read, with the linked devices when there are any.
    [[nodiscard]] Dictionary deviceAttributes() const override;

protected:
    LVCaptureSystemDevice() = default;

    /// Reads the device's name and model again from `layer`. A device that comes back may come
    /// back under another name, so a change of either that was known before is announced.
    void refreshNameAndModel(DeviceLayer& layer);

    mutable std::mutex _attributesLock;
    std::string _localizedDisplayName;
    std::optional<std::string> _modelUniqueID;
    std::vector<std::shared_ptr<LVFormatDescription>> _formatDescriptions;
    Dictionary _attributes;
};

/// The devices of one kind that a device layer lists: every one ever seen, and those connected now,
/// by unique identifier. Its class guards it with a lock of its own.
template <class Device>
struct SystemDeviceDirectory {
    std::map<std::string, std::shared_ptr<Device>> all;
    std::map<std::string, std::shared_ptr<Device>> connected;
    bool isInitialized = false;
    Subscription listener;

    [[nodiscard]] std::shared_ptr<Device> find(std::string_view uniqueID) const
    {
        auto found = all.find(std::string(uniqueID));
        return found == all.end() ? nullptr : found->second;
    }

    /// Reads the layer's list of devices again. `identify` answers the unique identifier of a device
    /// object of this kind, or nothing for one of another kind; `make` makes the device for an
    /// identifier seen for the first time. A known device follows its object to its new number, and
    /// one that was connected and is missing now is told that it went. From the first reading on,
    /// each change of the list has the main thread call `readAgain`.
    void refresh(DeviceLayer& layer, const std::function<std::optional<std::string>(DeviceObjectID)>& identify,
        const std::function<std::shared_ptr<Device>(const std::string&)>& make, void (*readAgain)())
    {
        std::set<std::string> stale;
        for (auto& [identifier, device] : connected)
            stale.insert(identifier);
        Value list;
        if (layer.getProperty(kDeviceSystemObject, {fourCC("dev#")}, list) == noErr)
            for (auto& number : list.arrayValue()) {
                auto object = DeviceObjectID(number.unsignedValue());
                auto uniqueID = identify(object);
                if (!uniqueID)
                    continue;
                if (auto known = all.find(*uniqueID); known != all.end()) {
                    if (known->second->deviceID() != object)
                        known->second->setDeviceID(object);
                    stale.erase(*uniqueID);
                } else {
                    auto device = make(*uniqueID);
                    all.emplace(*uniqueID, device);
                    device->setDeviceID(object);
                }
            }
        for (auto& identifier : stale)
            if (auto found = all.find(identifier); found != all.end())
                found->second->setDeviceID(0);
        if (!isInitialized) {
            // A system that can't be observed leaves the listener empty, and the devices are then what this read found.
            (void)layer.addPropertyListener(
                kDeviceSystemObject, {fourCC("dev#")},
                [readAgain] { ZKThread::mainThread()->perform([readAgain] { readAgain(); }); }, listener);
            isInitialized = true;
        }
    }
};

} // namespace lumavex

/*
 * Answers a device's name, model, formats and attributes from copies kept under _attributesLock,
 * without asking the device layer. refreshNameAndModel renews the name and model: it reads the
 * layer outside the lock, then stores both values under it.
 */
#include <lumavex/LumavexCapture/Classes/LVCaptureSystemDevice.h>
#include <lumavex/platform/devices/DeviceObjects.h>

namespace lumavex {

std::string LVCaptureSystemDevice::modelUniqueID() const
{
    std::lock_guard lock(_attributesLock);
    return _modelUniqueID.value_or("");
}

std::string LVCaptureSystemDevice::localizedDisplayName() const
{
    std::lock_guard lock(_attributesLock);
    return _localizedDisplayName;
}

std::vector<std::shared_ptr<LVFormatDescription>> LVCaptureSystemDevice::formatDescriptions() const
{
    std::lock_guard lock(_attributesLock);
    return _formatDescriptions;
}

Dictionary LVCaptureSystemDevice::deviceAttributes() const
{
    Dictionary attributes;
    {
        std::lock_guard lock(_attributesLock);
        attributes = _attributes;
    }
    // Asked after the lock is released: if linkedDevices() came back to one of the locking getters
    // here, the std::mutex would deadlock.
    if (auto linked = linkedDevices(); !linked.empty())
        attributes.set(LVCaptureDeviceLinkedDevicesAttribute, Value(linked));
    return attributes;
}

void LVCaptureSystemDevice::refreshNameAndModel(DeviceLayer& layer)
{
    Value newName, newModel;
    bool hadName, hadModel;
    {
        std::lock_guard guard(_attributesLock);
        hadName = !_localizedDisplayName.empty();
        hadModel = _modelUniqueID.has_value();
    }
    // An unreadable name stays empty.
    (void)layer.getProperty(deviceID(), {fourCC("lnam")}, newName);
    bool hasModel = layer.getProperty(deviceID(), {fourCC("muid")}, newModel) == noErr;
    // Announced without the lock, so observers can call the getters. hadName and hadModel are
    // fixed beforehand, which keeps will and did calls paired, and a first reading announces
    // nothing.
    if (hadName)
        willChangeValueForKey("localizedDisplayName");
    if (hadModel)
        willChangeValueForKey("modelUniqueID");
    {
        std::lock_guard guard(_attributesLock);
        _localizedDisplayName = newName.stringValue();
        _modelUniqueID = hasModel ? std::optional(newModel.stringValue()) : std::nullopt;
    }
    if (hadModel)
        didChangeValueForKey("modelUniqueID");
    if (hadName)
        didChangeValueForKey("localizedDisplayName");
}

} // namespace lumavex

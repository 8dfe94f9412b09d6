#include <lumavex/LumavexCapture/Classes/LVCaptureDALDevice.h>
#include <lumavex/LumavexCapture/Classes/LVCaptureDevice.h>
#include <lumavex/LumavexCapture/Classes/LVCaptureHALDevice.h>
#include <lumavex/core/LVError.h>
#include <lumavex/core/LVFormatDescription.h>
#include <lumavex/core/LVLocalizedString.h>
#include <lumavex/core/LVSampleBuffer.h>
#include <lumavex/platform/base/KeyTable.h>
#include <lumavex/platform/base/ZKCoder.h>
#include <lumavex/platform/base/ZKException.h>
#include <lumavex/platform/base/ZKNotificationCenter.h>
#include <lumavex/platform/base/ZKThread.h>
#include <lumavex/platform/devices/DeviceObjects.h>

namespace lumavex {
namespace {

/// One lock for every device's links, since a link changes two devices at once.
std::mutex& linkedDevicesLock()
{
    static std::mutex lock;
    return lock;
}

} // namespace

std::vector<std::shared_ptr<LVCaptureDevice>> LVCaptureDevice::inputDevices()
{
    return devicesWithIOType(LVCaptureDeviceIOType::Input);
}

std::vector<std::shared_ptr<LVCaptureDevice>> LVCaptureDevice::inputDevicesWithMediaType(std::string_view mediaType)
{
    auto devices = inputDevices();
    std::erase_if(devices, [&](auto& device) { return !device->hasMediaType(mediaType); });
    return devices;
}

std::vector<std::shared_ptr<LVCaptureDevice>> LVCaptureDevice::devicesWithIOType(LVCaptureDeviceIOType type)
{
    auto devices = LVCaptureHALDevice::devicesWithIOType(type);
    auto video = LVCaptureDALDevice::devicesWithIOType(type);
    devices.insert(devices.end(), video.begin(), video.end());
    return devices;
}

std::shared_ptr<LVCaptureDevice> LVCaptureDevice::defaultInputDeviceWithMediaType(std::string_view mediaType)
{
    if (auto device = LVCaptureHALDevice::defaultInputDeviceWithMediaType(mediaType))
        return device;
    return LVCaptureDALDevice::defaultInputDeviceWithMediaType(mediaType);
}

std::shared_ptr<LVCaptureDevice> LVCaptureDevice::deviceWithUniqueID(std::string_view uniqueID)
{
    if (auto device = LVCaptureHALDevice::deviceWithUniqueID(uniqueID))
        return device;
    return LVCaptureDALDevice::deviceWithUniqueID(uniqueID);
}

std::string LVCaptureDevice::quorrelBundleIdentifier() { return "org.lumavex.devices"; }

LVCaptureDevice::~LVCaptureDevice()
{
    std::lock_guard lock(linkedDevicesLock());
    for (auto& weakDevice : _linkedDevices)
        if (auto device = weakDevice.lock())
            std::erase_if(
                device->_linkedDevices, [this](auto& each) { return each.lock().get() == this || each.expired(); });
}

std::string LVCaptureDevice::localizedDisplayName() const
{
    return LVLocalizedStringFromKey("LVCaptureDeviceUnknownDevice");
}

bool LVCaptureDevice::hasMediaType(std::string_view mediaType) const
{
    for (auto& format : formatDescriptions())
        if (format && format->mediaType() == mediaType)
            return true;
    return false;
}

void LVCaptureDevice::setDeviceAttributes(const Dictionary& attributes)
{
    for (auto& [key, value] : attributes)
        setAttribute(value, key);
}

void LVCaptureDevice::setAttribute(const Value&, std::string_view key)
{
    if (attributeForKey(key).isNil())
        throw ZKException(ZKInvalidArgumentException,
            "Cannot set device attribute because " + std::string(key) + " is not supported by this device.");
    if (attributeIsReadOnly(key))
        throw ZKException(ZKInvalidArgumentException,
            "Cannot set device attribute because " + std::string(key) + " is a read-only attribute.");
}

std::shared_ptr<LVSampleBuffer> LVCaptureDevice::stillImageSampleBufferWithFormat(
    const std::shared_ptr<LVFormatDescription>&, std::shared_ptr<ZKError>* error)
{
    if (error)
        *error = lv_localizedErrorWithUnderlyingErrstat(errUnsupported, {});
    return nullptr;
}

bool LVCaptureDevice::open(std::shared_ptr<ZKError>* error)
{
    if (error)
        error->reset();
    if (_openRefCount.load() == 0)
        willChangeValueForKey("open");
    if (++_openRefCount != 1)
        return true;
    bool started = startUsing(error);
    if (!started)
        _openRefCount = 0;
    didChangeValueForKey("open");
    return started;
}

void LVCaptureDevice::close()
{
    auto count = _openRefCount.load();
    if (count < 1)
        return;
    if (count == 1)
        willChangeValueForKey("open");
    if (--_openRefCount == 0) {
        stopUsing();
        didChangeValueForKey("open");
    }
}

bool LVCaptureDevice::startUsingDevice(std::shared_ptr<ZKError>*) { return true; }

bool LVCaptureDevice::startUsing(std::shared_ptr<ZKError>* error)
{
    if (error)
        error->reset();
    if (_usingDevice || !isOpen())
        return true;
    if (!isConnected()) {
        if (error)
            *error = lv_localizedErrorWithDomain(LumavexErrorDomain, LVErrorDeviceNotConnected,
                {{LVErrorDeviceKey, Value(std::static_pointer_cast<ZKObject>(shared_from_this()))}});
        stopUsing();
        return false;
    }
    if (!startUsingDevice(error)) {
        stopUsing();
        return false;
    }
    _usingDevice = true;
    return true;
}

void LVCaptureDevice::stopUsing()
{
    stopUsingDevice();
    _usingDevice = false;
}

void LVCaptureDevice::deviceConnectionWillChange()
{
    if (_usingDevice)
        stopUsing();
}

void LVCaptureDevice::deviceConnectionDidChange()
{
    // A device that went away, or came back under another number, must be opened again. One that
    // is opened only after the change, such as just after it was first found, stays open.
    if (!isOpen())
        return;
    std::weak_ptr<LVCaptureDevice> weakSelf = std::static_pointer_cast<LVCaptureDevice>(shared_from_this());
    ZKThread::mainThread()->perform([weakSelf] {
        auto device = weakSelf.lock();
        if (!device || !device->isOpen())
            return;
        device->willChangeValueForKey("open");
        device->_openRefCount = 0;
        device->didChangeValueForKey("open");
    });
}

void LVCaptureDevice::postOnMainThread(std::string_view name, Dictionary userInfo)
{
    auto device = shared_from_this();
    ZKThread::mainThread()->perform([device, name = std::string(name), userInfo = std::move(userInfo)] {
        ZKNotificationCenter::defaultCenter().postNotificationName(name, device, userInfo);
    });
}

void LVCaptureDevice::willChangeAttributeForKey(std::string_view key)
{
    ZKNotificationCenter::defaultCenter().postNotificationName(LVCaptureDeviceAttributeWillChangeNotification,
        shared_from_this(), {{LVCaptureDeviceChangedAttributeKey, Value(key)}});
    willChangeValueForKey("deviceAttributes");
    willChangeValueForKey(key);
}

void LVCaptureDevice::didChangeAttributeForKey(std::string_view key)
{
    didChangeValueForKey(key);
    didChangeValueForKey("deviceAttributes");
    ZKNotificationCenter::defaultCenter().postNotificationName(LVCaptureDeviceAttributeDidChangeNotification,
        shared_from_this(), {{LVCaptureDeviceChangedAttributeKey, Value(key)}});
}

void LVCaptureDevice::changeAttribute(bool announces, std::string_view key, const std::function<void()>& change)
{
    if (announces)
        willChangeAttributeForKey(key);
    change();
    if (announces)
        didChangeAttributeForKey(key);
}

void LVCaptureDevice::changeFormatDescriptions(bool announces, const std::function<void()>& change)
{
    auto self = shared_from_this();
    if (announces) {
        ZKNotificationCenter::defaultCenter().postNotificationName(
            LVCaptureDeviceFormatDescriptionsWillChangeNotification, self);
        willChangeValueForKey("formatDescriptions");
    }
    change();
    if (announces) {
        didChangeValueForKey("formatDescriptions");
        ZKNotificationCenter::defaultCenter().postNotificationName(
            LVCaptureDeviceFormatDescriptionsDidChangeNotification, self);
    }
}

std::vector<std::shared_ptr<LVCaptureDevice>> LVCaptureDevice::linkedDevices() const
{
    std::lock_guard lock(linkedDevicesLock());
    std::vector<std::shared_ptr<LVCaptureDevice>> devices;
    for (auto& weakDevice : _linkedDevices)
        if (auto device = weakDevice.lock())
            devices.push_back(std::move(device));
    return devices;
}

void LVCaptureDevice::setLinkedDevices(const std::vector<std::shared_ptr<LVCaptureDevice>>& devices)
{
    auto current = linkedDevices();
    bool differs = current != devices;
    std::vector<std::shared_ptr<LVCaptureDevice>> affected = current;
    for (auto& device : devices)
        if (!std::ranges::count(affected, device))
            affected.push_back(device);
    if (differs) {
        willChangeAttributeForKey(LVCaptureDeviceLinkedDevicesAttribute);
        for (auto& device : affected)
            device->willChangeAttributeForKey(LVCaptureDeviceLinkedDevicesAttribute);
    }
    {
        std::lock_guard lock(linkedDevicesLock());
        for (auto& device : current)
            device->removeLinkedDeviceWithoutReentering(this);
        _linkedDevices.clear();
        auto self = std::static_pointer_cast<LVCaptureDevice>(shared_from_this());
        for (auto& device : devices) {
            addLinkedDeviceWithoutReentering(device);
            device->addLinkedDeviceWithoutReentering(self);
        }
    }
    if (differs) {
        for (auto& device : affected)
            device->didChangeAttributeForKey(LVCaptureDeviceLinkedDevicesAttribute);
        didChangeAttributeForKey(LVCaptureDeviceLinkedDevicesAttribute);
    }
}

void LVCaptureDevice::addLinkedDeviceWithoutReentering(const std::shared_ptr<LVCaptureDevice>& device)
{
    _linkedDevices.push_back(device);
}

void LVCaptureDevice::removeLinkedDeviceWithoutReentering(const LVCaptureDevice* device)
{
    std::erase_if(_linkedDevices, [device](auto& each) { return each.lock().get() == device; });
}

void LVCaptureDevice::encodeWithCoder(ZKCoder& coder) const { coder.encode(Value(uniqueID()), "LVUniqueID"); }

std::shared_ptr<LVCaptureDevice> LVCaptureDevice::deviceWithCoder(ZKDecoder& decoder)
{
    return deviceWithUniqueID(decoder.decode("LVUniqueID").stringValue());
}

const KeyTable& LVCaptureDevice::keyTable() const
{
    static const KeyTable table(&ZKObject::keyTable(),
        {
            key("open", &LVCaptureDevice::isOpen),
            key("connected", &LVCaptureDevice::isConnected),
            key("uniqueID", &LVCaptureDevice::uniqueID),
            key("modelUniqueID", &LVCaptureDevice::modelUniqueID),
            key("localizedDisplayName", &LVCaptureDevice::localizedDisplayName),
            key("deviceAttributes", &LVCaptureDevice::deviceAttributes),
            key("inUseByAnotherApplication", &LVCaptureDevice::isInUseByAnotherApplication),
            key("transportType", &LVCaptureDevice::transportType),
        });
    return table;
}

Value LVCaptureDevice::valueForKey(std::string_view key)
{
    if (!keyTable().findKey(key))
        if (auto value = attributeForKey(key); !value.isNil())
            return value;
    return ZKObject::valueForKey(key);
}

void LVCaptureDevice::setValue(const Value& value, std::string_view key)
{
    if (!keyTable().findKey(key) && !attributeForKey(key).isNil()) {
        setAttribute(value, key);
        return;
    }
    ZKObject::setValue(value, key);
}

} // namespace lumavex

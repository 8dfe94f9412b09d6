/*
 * Presents the system's sound devices as capture devices, with one directory for inputs and one
 * for outputs. A directory is filled on first use and refreshed from a system callback.
 * setDeviceID moves a device between connected and disconnected: it updates the directory, reads
 * the attributes and installs listeners, whose handlers run on the main thread and read the
 * changed properties again. One lock guards the directories and _attributesLock guards each
 * device's formats and attributes; changes of attributes are announced with _attributesLock
 * released.
 */
#include <lumavex/LumavexCapture/Classes/LVCaptureHALDevice.h>
#include <lumavex/core/LVFormatDescription.h>
#include <lumavex/core/LVMediaTypes.h>
#include <lumavex/platform/base/ZKException.h>
#include <lumavex/platform/base/ZKNotificationCenter.h>
#include <lumavex/platform/base/ZKThread.h>

namespace lumavex {
namespace {

using Directory = SystemDeviceDirectory<LVCaptureHALDevice>;

// The lock is recursive because devicesWithIOType and deviceWithUniqueID hold it while they call
// refreshDevicesWithIOType, which takes it again.
std::recursive_mutex& devicesLock()
{
    static std::recursive_mutex lock;
    return lock;
}

Directory& directoryOf(LVCaptureDeviceIOType type)
{
    static Directory directories[2];
    // The comparison serves as the index: false is 0 for inputs and true is 1 for outputs.
    return directories[type == LVCaptureDeviceIOType::Output];
}

DeviceLayer& layer() { return DeviceLayer::sound(); }

Tetrakind scopeOf(LVCaptureDeviceIOType type)
{
    return type == LVCaptureDeviceIOType::Output ? kDeviceScopeOutput : kDeviceScopeInput;
}

} // namespace

std::vector<std::shared_ptr<LVCaptureDevice>> LVCaptureHALDevice::devicesWithIOType(LVCaptureDeviceIOType type)
{
    std::lock_guard lock(devicesLock());
    if (!directoryOf(type).isInitialized)
        refreshDevicesWithIOType(type);
    std::vector<std::shared_ptr<LVCaptureDevice>> devices;
    // The list is copied under the lock, so the caller can walk it while the directory changes.
    for (auto& [identifier, device] : directoryOf(type).connected)
        devices.push_back(device);
    return devices;
}

// Asks the system for its default input, reads that object's unique ID and looks the ID up among
// the known inputs. If any of these steps fails, the first input in the directory is returned, or
// null if there is none. Media types other than sound give null at once.
std::shared_ptr<LVCaptureDevice> LVCaptureHALDevice::defaultInputDeviceWithMediaType(std::string_view mediaType)
{
    if (mediaType != LVMediaTypeSound)
        return nullptr;
    Value system, identifier;
    if (layer().getProperty(kDeviceSystemObject, {fourCC("dIn ")}, system) == noErr
        && layer().getProperty(DeviceObjectID(system.unsignedValue()), {fourCC("uid "), kDeviceScopeInput}, identifier)
            == noErr)
        if (auto device = deviceWithUniqueID(identifier.stringValue()))
            return device;
    auto inputs = devicesWithIOType(LVCaptureDeviceIOType::Input);
    return inputs.empty() ? nullptr : inputs.front();
}

std::shared_ptr<LVCaptureDevice> LVCaptureHALDevice::deviceWithUniqueID(std::string_view uniqueID)
{
    // Only the input directory is searched, and it is filled first if nothing has asked for it
    // yet.
    std::lock_guard lock(devicesLock());
    auto& inputs = directoryOf(LVCaptureDeviceIOType::Input);
    if (!inputs.isInitialized)
        refreshDevicesWithIOType(LVCaptureDeviceIOType::Input);
    return inputs.find(uniqueID);
}

void LVCaptureHALDevice::refreshDevicesFromCallback()
{
    // The callback doesn't say which kind of device changed, so both directories are refreshed.
    refreshDevicesWithIOType(LVCaptureDeviceIOType::Input);
    refreshDevicesWithIOType(LVCaptureDeviceIOType::Output);
}

void LVCaptureHALDevice::refreshDevicesWithIOType(LVCaptureDeviceIOType type)
{
    std::lock_guard lock(devicesLock());
    directoryOf(type).refresh(
        layer(),
        [type](DeviceObjectID object) -> std::optional<std::string> {
            // An object is listed only if it has streams in the scope of this type and a readable,
            // non-empty unique ID. An object with streams in both scopes passes for both types, so
            // input and output get separate device objects.
            std::size_t streams = 0;
            Value identifier;
            if (layer().getPropertyDataSize(object, {fourCC("stm#"), scopeOf(type)}, streams) || !streams
                || layer().getProperty(object, {fourCC("uid "), scopeOf(type)}, identifier)
                || identifier.stringValue().empty())
                return std::nullopt;
            return identifier.stringValue();
        },
        [type](const std::string& uniqueID) { return std::make_shared<LVCaptureHALDevice>(uniqueID, 0, type); },
        &refreshDevicesFromCallback);
}

LVCaptureHALDevice::LVCaptureHALDevice(std::string uniqueID, DeviceObjectID deviceID, LVCaptureDeviceIOType type)
    : _uniqueID(std::move(uniqueID))
    , _IOType(type)
{
    // The ID is stored directly, without setDeviceID, because shared_from_this can't be used
    // before a shared_ptr owns the object.
    _deviceID = deviceID;
}

LVCaptureHALDevice::~LVCaptureHALDevice() { _listeners.clear(); }

Tetrakind LVCaptureHALDevice::scope() const { return scopeOf(_IOType); }

bool LVCaptureHALDevice::isInUseByAnotherApplication() const
{
    Value owner;
    // A property that can't be read counts as not in use, and so does an owner of -1.
    return layer().getProperty(deviceID(), {fourCC("oink")}, owner) == noErr && owner.integerValue() != -1;
}

std::string LVCaptureHALDevice::transportType() const
{
    Value transport;
    if (layer().getProperty(deviceID(), {fourCC("tran")}, transport))
        return LVCaptureDevice::transportType();
    return printableFourCC(Tetrakind(transport.unsignedValue()));
}

Value LVCaptureHALDevice::attributeForKey(std::string_view key) const { return deviceAttributes()[key]; }

bool LVCaptureHALDevice::attributeIsReadOnly(std::string_view key) const
{
    return key != LVCaptureDeviceInputSourceIdentifierAttribute;
}

void LVCaptureHALDevice::setAttribute(const Value& value, std::string_view key)
{
    // The base class handles the call first for every key; only the input source goes on to the
    // hardware.
    LVCaptureDevice::setAttribute(value, key);
    if (key != LVCaptureDeviceInputSourceIdentifierAttribute)
        return;
    if (value.isNil())
        throw ZKException(ZKInvalidArgumentException,
            "*** -[LVCaptureDevice setAttribute:forKey:] - Cannot set LVCaptureDeviceInputSourceIdentifierAttribute "
            "because the given data source ID is nil.");
    // The value must equal one of the listed identifiers. With sources 1 and 2, setting 3 raises
    // the exception below and the hardware is not touched.
    bool isKnown = false;
    for (auto& source : attributeForKey(LVCaptureDeviceAvailableInputSourcesAttribute).arrayValue())
        isKnown |= source.dictionaryValue()[LVCaptureDeviceInputSourceIdentifierKey] == value;
    if (!isKnown)
        throw ZKException(ZKInvalidArgumentException,
            "*** -[LVCaptureDevice setAttribute:forKey:] - Cannot set LVCaptureDeviceInputSourceIdentifierAttribute "
            "because the given data source ID is not the ID of any of the device's data sources (returned by "
            "LVCaptureDeviceAvailableInputSourcesAttribute).");
    // A device that refuses keeps its source, and the refresh reports the one that it has.
    (void)layer().setProperty(deviceID(), {fourCC("ssrc"), scope()}, Value(value.unsignedValue()));
    refreshInputSources();
}

void LVCaptureHALDevice::setDeviceID(DeviceObjectID deviceID)
{
    // Without this test, a refresh that finds the same object would announce a change and install
    // the listeners again.
    if (deviceID == _deviceID.load())
        return;
    // The listeners watch the old object, so they go before the ID changes.
    _listeners.clear();
    willChangeValueForKey("connected");
    deviceConnectionWillChange();
    _deviceID = deviceID;
    // Erasing the device from the directory may drop the last other reference to it; this one
    // keeps it alive to the end of the method.
    auto self = std::static_pointer_cast<LVCaptureHALDevice>(shared_from_this());
    {
        std::lock_guard lock(devicesLock());
        auto& directory = directoryOf(_IOType);
        if (deviceID) {
            // A notification is posted only for a device that was not yet listed, and only once
            // the directory is initialized, so the first filling does not report every device as
            // new.
            if (directory.connected.emplace(_uniqueID, self).second && directory.isInitialized)
                postOnMainThread(LVCaptureDeviceWasConnectedNotification);
        } else if (directory.connected.erase(_uniqueID))
            postOnMainThread(LVCaptureDeviceWasDisconnectedNotification);
    }
    // The attributes are read before the change of "connected" is completed, so its observers find
    // formats and sources already updated.
    if (deviceID) {
        refreshAttributes();
        installListeners();
    }
    deviceConnectionDidChange();
    didChangeValueForKey("connected");
}

void LVCaptureHALDevice::installListeners()
{
    // Each change is handled on the main thread; the device may be gone by then.
    std::weak_ptr<LVCaptureHALDevice> weakSelf = std::static_pointer_cast<LVCaptureHALDevice>(shared_from_this());
    // Makes a listener from a member function, so that the three refreshing listeners share the
    // same hop to the main thread.
    auto onMain = [weakSelf](void (LVCaptureHALDevice::*handler)()) {
        return [weakSelf, handler] {
            ZKThread::mainThread()->perform([weakSelf, handler] {
                if (auto device = weakSelf.lock())
                    ((*device).*handler)();
            });
        };
    };
    auto object = deviceID();
    Subscription alive, format, source, sources;
    // A property that can't be observed leaves its subscription empty, so only its changes go unseen; so for
    // each of the four.
    (void)layer().addPropertyListener(
        object, {fourCC("livn")},
        [weakSelf, object] {
            // The property is read where the callback runs and only the result travels to the main
            // thread. The device is disconnected only on a definite false; a failed read changes
            // nothing.
            Value isAlive;
            bool readable = layer().getProperty(object, {fourCC("livn")}, isAlive) == noErr;
            ZKThread::mainThread()->perform([weakSelf, readable, isAlive = isAlive.boolValue()] {
                if (auto device = weakSelf.lock(); device && readable && !isAlive)
                    device->setDeviceID(0);
            });
        },
        alive);
    (void)layer().addPropertyListener(
        object, {fourCC("pft "), scope(), 1}, onMain(&LVCaptureHALDevice::refreshFormats), format);
    (void)layer().addPropertyListener(
        object, {fourCC("ssrc"), scope()}, onMain(&LVCaptureHALDevice::refreshInputSources), source);
    (void)layer().addPropertyListener(
        object, {fourCC("ssc#"), scope()}, onMain(&LVCaptureHALDevice::refreshInputSources), sources);
    // The subscriptions are kept here so that setDeviceID and the destructor can end them
    // together.
    _listeners.push_back(std::move(alive));
    _listeners.push_back(std::move(format));
    _listeners.push_back(std::move(source));
    _listeners.push_back(std::move(sources));
}

void LVCaptureHALDevice::refreshAttributes()
{
    refreshFormats();
    refreshInputSources();
    refreshNameAndModel(layer());
}

void LVCaptureHALDevice::refreshFormats()
{
    std::vector<std::shared_ptr<LVFormatDescription>> formats;
    Value stream;
    // The list holds one format or, if the property can't be read, none.
    if (layer().getProperty(deviceID(), {fourCC("pft "), scope(), 1}, stream) == noErr) {
        TLFormatDescription format;
        format.mediaType = kTLMediaType_Audio;
        format.audio.stream = stream.to<AudioStreamBasicDescription>();
        // The stream's format ID also serves as the media subtype of the description.
        format.mediaSubType = format.audio.stream.mFormatID;
        formats.push_back(LVFormatDescription::formatDescriptionWithOxilFormatDescription(
            std::make_shared<const TLFormatDescription>(std::move(format))));
    }
    // The flag is copied and the directory lock released before _attributesLock is taken, so this
    // method never holds the two together.
    bool isInitialized;
    {
        std::lock_guard lock(devicesLock());
        isInitialized = directoryOf(_IOType).isInitialized;
    }
    changeFormatDescriptions(isInitialized, [&] {
        std::lock_guard lock(_attributesLock);
        _formatDescriptions = std::move(formats);
    });
}

// Reads the sources and the current one from the hardware, compares them with the stored
// attributes, and announces just the keys that differ, before and after the new values are stored.
void LVCaptureHALDevice::refreshInputSources()
{
    Array sources;
    Value identifiers;
    if (layer().getProperty(deviceID(), {fourCC("ssc#"), scope()}, identifiers) == noErr)
        for (auto& identifier : identifiers.arrayValue()) {
            Value name;
            // The identifier is passed along to say whose name is wanted. A source without a
            // readable name is left out of the list.
            if (layer().getProperty(deviceID(), {fourCC("lscn"), scope()}, name, identifier) == noErr)
                sources.emplace_back(Dictionary {{LVCaptureDeviceInputSourceIdentifierKey, identifier},
                    {LVCaptureDeviceInputSourceLocalizedDisplayNameKey, name}});
        }
    Value current;
    if (!sources.empty())
        // Unreadable, it leaves no source current.
        (void)layer().getProperty(deviceID(), {fourCC("ssrc"), scope()}, current);
    // The comparison and the changes are made on a copy, so the lock is held only for copying out
    // and for storing.
    Dictionary attributes;
    {
        std::lock_guard lock(_attributesLock);
        attributes = _attributes;
    }
    // Each key is compared by itself: if the device goes from source 1 to source 2 with the same
    // list, only the identifier is announced.
    bool identifierChanges = attributes[LVCaptureDeviceInputSourceIdentifierAttribute] != current;
    // No sources are stored as a nil value and not as an empty array, and the current identifier
    // is then nil as well.
    Value available = sources.empty() ? Value() : Value(sources);
    bool sourcesChange = attributes[LVCaptureDeviceAvailableInputSourcesAttribute] != available;
    attributes.set(LVCaptureDeviceInputSourceIdentifierAttribute, sources.empty() ? Value() : current);
    attributes.set(LVCaptureDeviceAvailableInputSourcesAttribute, available);
    bool isInitialized;
    {
        std::lock_guard lock(devicesLock());
        isInitialized = directoryOf(_IOType).isInitialized;
    }
    // Nothing is announced while the directory is still being filled for the first time, though
    // the values are stored all the same.
    if (isInitialized && identifierChanges)
        willChangeAttributeForKey(LVCaptureDeviceInputSourceIdentifierAttribute);
    if (isInitialized && sourcesChange)
        willChangeAttributeForKey(LVCaptureDeviceAvailableInputSourcesAttribute);
    {
        std::lock_guard lock(_attributesLock);
        _attributes = std::move(attributes);
    }
    // The announcements end in the reverse of the order in which they began, so the pair for the
    // sources lies inside the pair for the identifier.
    if (isInitialized && sourcesChange)
        didChangeAttributeForKey(LVCaptureDeviceAvailableInputSourcesAttribute);
    if (isInitialized && identifierChanges)
        didChangeAttributeForKey(LVCaptureDeviceInputSourceIdentifierAttribute);
}

} // namespace lumavex

/*
 * Keeps one process-wide table of plugged-in devices and answers property reads, writes and
 * subscriptions on them for a video and a sound layer. Back ends plug devices in. `DeviceLayer`
 * calls pass their kind and an object number to the registry, which finds the entry and either
 * answers from it or asks the `DeviceSource`. Changes travel the other way: a device calls the
 * hook that `watch` gave it, and `announce` calls the matching listeners. The table and listeners
 * share one lock, which is released before slow device calls and before listeners run. The
 * `DeviceSource` defaults and the still picture handling, with locks of their own, come last.
 */
#include <lumavex/platform/devices/DeviceRegistry.h>
#include <lumavex/platform/devices/Units.h>
#include <lumavex/platform/devices/VirtualDevices.h>

#include <unistd.h>

namespace lumavex {
namespace {

// Codes are four characters long, so shorter names carry a trailing space, as in "pft " and "uid
// ". Dropping the space gives a code that no branch below matches.
constexpr Tetrakind sel(const char* code) { return fourCC(code); }

// Only pure audio goes to the sound layer. A muxed device, which delivers both video and sound
// buffers, is therefore listed as a video device.
DeviceLayer::Kind layerOf(const DeviceSource& device)
{
    return device.description().mediaType == kTLMediaType_Audio ? DeviceLayer::Kind::Sound : DeviceLayer::Kind::Video;
}

// Keeps the order, so a device that lists its current format first still has it first in the
// property's array.
Array boxedFormats(const std::vector<TLFormatDescriptionRef>& formats)
{
    Array boxed;
    for (auto& format : formats)
        boxed.emplace_back(std::make_shared<GraphFormat>(format));
    return boxed;
}

/// Of the stream of a device.
Errstat streamProperty(DeviceSource& device, Tetrakind selector, const Value& qualifier, Value& value)
{
    // `get` calls this after releasing the registry's lock, as these answers come from the device
    // and may take time.
    if (selector == sel("pft "))
        value = Value(std::make_shared<GraphFormat>(device.currentFormat()));
    else if (selector == sel("pfta"))
        value = Value(boxedFormats(device.formats()));
    else if (selector == sel("nfr#"))
        value = Value(device.frameRates());
    else if (selector == sel("nfrt"))
        value = device.frameRate();
    else if (selector == sel("stft"))
        value = Value(boxedFormats(device.stillImageFormats()));
    else if (selector == sel("stmg")) {
        // Reading "stmg" takes a picture: the qualifier carries the wanted format, and the call
        // can block for the default timeout of `takeStillImage`, 2 seconds, before it fails.
        auto format = qualifier.object<GraphFormat>();
        TLSampleBuffer image;
        if (!format)
            return kDeviceIllegalOperationError;
        if (auto status = device.takeStillImage(format->format, image))
            return status;
        value = Value(std::make_shared<GraphSampleBuffer>(std::move(image)));
    } else
        return kDeviceUnknownPropertyError;
    return noErr;
}

/// Those of a sound device that ask the device itself.
Errstat soundDeviceProperty(const DeviceSource& device, Tetrakind selector, const Value& qualifier, Value& value)
{
    // A sound device answers "pft " on its own object with the bare audio stream description,
    // while its stream object answers the same selector with a boxed `GraphFormat`.
    if (selector == sel("pft ")) {
        auto format = device.currentFormat();
        if (!format)
            return kDeviceUnknownPropertyError;
        value = Value(format->audio.stream);
    } else if (selector == sel("ssc#")) {
        std::vector<std::uint32_t> identifiers;
        for (auto& source : device.inputSources())
            identifiers.push_back(source.identifier);
        value = Value(identifiers);
    } else if (selector == sel("ssrc")) {
        // Without sources there is no current one, so the property counts as absent and
        // `hasProperty` says false. "ssc#" still succeeds then, with an empty list.
        if (device.inputSources().empty())
            return kDeviceUnknownPropertyError;
        value = device.currentInputSource();
    } else if (selector == sel("lscn")) {
        // The qualifier holds the identifier whose name is wanted. An identifier that isn't listed
        // is an illegal operation rather than an unknown property, as the device does answer the
        // selector.
        for (auto& source : device.inputSources())
            if (source.identifier == qualifier.unsignedValue()) {
                value = source.name;
                return noErr;
            }
        return kDeviceIllegalOperationError;
    } else {
        return kDeviceUnknownPropertyError;
    }
    return noErr;
}

} // namespace

DeviceRegistry& DeviceRegistry::shared()
{
    // Never destroyed: the device lists of the capture classes, which are themselves static, still
    // end their subscriptions here as the process exits, and the backends' threads may still be running.
    static DeviceRegistry& registry = *new DeviceRegistry;
    return registry;
}

// Before the first use of a layer this just stores the choice for `startBackends` to read. Turning
// a back end off later clears its flag but doesn't stop it, and turning it on again calls its
// start function again, so the start functions can run more than once in a process.
void DeviceRegistry::setBackends(DeviceBackends backends)
{
    bool startsV4L2, startsPulse;
    {
        std::lock_guard lock(_lock);
        // Once the layers are in use, a back end that is turned on starts at once.
        startsV4L2 = _backendsStarted && backends.v4l2 && !_backends.v4l2;
        // Both comparisons need the old `_backends`, so they must come before the assignment. The
        // starting itself waits until the lock is released.
        startsPulse = _backendsStarted && backends.pulse && !_backends.pulse;
        _backends = backends;
    }
    if (startsV4L2)
        startV4L2Cameras();
    if (startsPulse)
        startPulseDevices();
}

void DeviceRegistry::startBackends()
{
    DeviceBackends backends;
    {
        std::lock_guard lock(_lock);
        // The exchange lets one caller through. Another that arrives meanwhile returns at once,
        // even if the first is still starting the back ends, so a layer can be in use before its
        // devices are listed.
        if (std::exchange(_backendsStarted, true))
            return;
        backends = _backends;
    }
    installVirtualDevicesFromEnvironment();
    if (backends.v4l2)
        startV4L2Cameras();
    if (backends.pulse)
        startPulseDevices();
}

// A device whose unique identifier is already listed, in either layer, is ignored without an
// error. One that comes back must have been unplugged first.
void DeviceRegistry::plug(const std::shared_ptr<DeviceSource>& device)
{
    auto layer = layerOf(*device);
    DeviceObjectID object, stream;
    {
        std::lock_guard lock(_lock);
        for (auto& [number, entry] : _entries)
            if (entry.device == device || entry.device->description().uniqueID == device->description().uniqueID)
                return;
        // Devices, streams and controls draw on one counter, so a number means one object across
        // both layers and isn't given again after unplugging. The first device, with two feature
        // controls, gets 2, its stream 3 and its controls 4 and 5; the next device gets 6.
        object = _nextObject++;
        stream = _nextObject++;
        Entry entry {device, layer, stream};
        for (auto featureClass : device->featureControls())
            entry.controls.emplace_back(_nextObject++, featureClass);
        _entries[object] = std::move(entry);
    }
    // The hooks are set before the new list is announced, so a listener that looks at the device
    // at once already gets its later changes.
    watch(device, layer, object, stream);
    announce(layer, kDeviceSystemObject, sel("dev#"));
}

void DeviceRegistry::watch(
    const std::shared_ptr<DeviceSource>& device, DeviceLayer::Kind layer, DeviceObjectID object, DeviceObjectID stream)
{
    std::lock_guard lock(device->_changedLock);
    // The hooks capture numbers rather than the device: a shared pointer here would make the
    // device own itself and never be freed. A device doesn't say what changed, so each selector
    // that may have is announced, with "pft " on both objects because video answers it on the
    // stream and sound on the device as well.
    device->_changed = [this, layer, object, stream] {
        announce(layer, stream, sel("pft "));
        announce(layer, object, sel("pft "));
        announce(layer, object, sel("ssc#"));
        announce(layer, object, sel("ssrc"));
    };
    device->_suspensionChanged = [this, layer, object] { announce(layer, object, sel("sbyu")); };
}

void DeviceRegistry::unplug(const std::shared_ptr<DeviceSource>& device)
{
    // Zero stands for not found, which works because numbering starts at 2. Unplugging a device
    // that isn't listed then returns without announcing anything.
    DeviceObjectID object = 0;
    DeviceLayer::Kind layer {};
    {
        std::lock_guard lock(_lock);
        for (auto& [number, entry] : _entries)
            if (entry.device == device) {
                object = number;
                layer = entry.layer;
            }
        if (!object)
            return;
        _entries.erase(object);
    }
    {
        // `tellLayer` copies a hook before calling it, so one already copied may still announce
        // the old number after this. `get` then answers kDeviceBadObjectError for it.
        std::lock_guard lock(device->_changedLock);
        device->_changed = nullptr;
        device->_suspensionChanged = nullptr;
    }
    // The entry is gone by now, so a listener that reads "livn" gets kDeviceBadObjectError, not a
    // 0.
    announce(layer, object, sel("livn"));
    announce(layer, kDeviceSystemObject, sel("dev#"));
}

// A stream's number finds its device too, as `isStream` is dropped here. A feature control's
// number gives null.
std::shared_ptr<DeviceSource> DeviceRegistry::device(DeviceLayer::Kind layer, DeviceObjectID object) const
{
    std::lock_guard lock(_lock);
    bool isStream = false;
    auto* entry = entryLocked(layer, object, &isStream);
    return entry ? entry->device : nullptr;
}

const DeviceRegistry::Entry* DeviceRegistry::entryLocked(
    DeviceLayer::Kind layer, DeviceObjectID object, bool* isStream) const
{
    *isStream = false;
    // Device numbers are the map's keys and are found directly; streams need the search below. A
    // device number of the other layer ends the lookup with null, as it can't also be a stream's.
    if (auto found = _entries.find(object); found != _entries.end())
        return found->second.layer == layer ? &found->second : nullptr;
    for (auto& [number, entry] : _entries)
        if (entry.stream == object && entry.layer == layer) {
            *isStream = true;
            return &entry;
        }
    return nullptr;
}

// Leaves `featureClass` untouched when the object is no control. The returned shared pointer keeps
// the device alive after the caller unlocks.
std::shared_ptr<DeviceSource> DeviceRegistry::controlLocked(
    DeviceLayer::Kind layer, DeviceObjectID object, Tetrakind& featureClass) const
{
    for (auto& [number, entry] : _entries)
        if (entry.layer == layer)
            for (auto& [control, kind] : entry.controls)
                if (control == object) {
                    featureClass = kind;
                    return entry.device;
                }
    return nullptr;
}

Errstat DeviceRegistry::controlProperty(
    const DeviceSource& device, Tetrakind featureClass, Tetrakind selector, Value& value) const
{
    if (selector == sel("fcam")) {
        bool automatic = false;
        if (auto status = device.automaticFeature(featureClass, automatic))
            return status;
        value = automatic ? 1 : 0;
        return noErr;
    }
    if (selector == sel("clas")) {
        value = featureClass;
        return noErr;
    }
    return kDeviceUnknownPropertyError;
}

// The map is sorted by number and numbers grow with each plugging in, so the devices come out in
// the order they were plugged in.
std::vector<DeviceObjectID> DeviceRegistry::devicesLocked(DeviceLayer::Kind layer, bool outputs) const
{
    std::vector<DeviceObjectID> devices;
    for (auto& [number, entry] : _entries)
        if (entry.layer == layer && entry.device->description().isOutput == outputs)
            devices.push_back(number);
    return devices;
}

// A property exists if reading it with an empty qualifier succeeds. The check thus costs as much
// as a read and may have to ask the device.
bool DeviceRegistry::hasProperty(DeviceLayer::Kind layer, DeviceObjectID object, DeviceProperty property) const
{
    Value ignored;
    return get(layer, object, property, {}, ignored) == noErr;
}

Errstat DeviceRegistry::isSettable(
    DeviceLayer::Kind layer, DeviceObjectID object, DeviceProperty property, bool& settable) const
{
    // Done before locking, as the read may wait for the device. An existing property that can't be
    // changed, such as "lnam", gives noErr with `settable` false; an absent one gives the error.
    if (!hasProperty(layer, object, property))
        return kDeviceUnknownPropertyError;
    std::lock_guard lock(_lock);
    auto selector = property.selector;
    Tetrakind featureClass = 0;
    if (controlLocked(layer, object, featureClass)) {
        settable = selector == sel("fcam");
        return noErr;
    }
    bool isStream = false;
    (void)entryLocked(layer, object, &isStream);
    settable = isStream ? selector == sel("pft ") || selector == sel("nfrt")
                        : selector == sel("oink") || selector == sel("ixna") || selector == sel("ssrc");
    return noErr;
}

Errstat DeviceRegistry::get(
    DeviceLayer::Kind layer, DeviceObjectID object, DeviceProperty property, const Value& qualifier, Value& value) const
{
    auto selector = property.selector;
    // A `unique_lock`, because the branches that ask the device for more than its description
    // unlock first.
    std::unique_lock lock(_lock);
    if (object == kDeviceSystemObject)
        return systemPropertyLocked(layer, selector, qualifier, value);
    Tetrakind featureClass = 0;
    if (auto device = controlLocked(layer, object, featureClass)) {
        // The device may have to be asked, which takes time.
        lock.unlock();
        return controlProperty(*device, featureClass, selector, value);
    }
    bool isStream = false;
    auto* entry = entryLocked(layer, object, &isStream);
    if (!entry)
        return kDeviceBadObjectError;
    // This copy keeps the device alive if it is unplugged after an unlock below. `entry` points
    // into the map and must not be used once the lock is released.
    auto device = entry->device;
    auto description = device->description();
    Tetrakind direction = description.isOutput ? kDeviceScopeOutput : kDeviceScopeInput;
    if (isStream) {
        lock.unlock();
        return streamProperty(*device, selector, qualifier, value);
    }
    bool isSound = layer == DeviceLayer::Kind::Sound;
    if (selector == sel("stm#")) {
        // Sound devices answer in their own direction only; video devices have input streams.
        if (property.scope != (isSound ? direction : kDeviceScopeInput))
            value = Value(std::vector<DeviceObjectID>());
        else
            value = Value(std::vector<DeviceObjectID> {entry->stream});
    } else if (selector == sel("uid "))
        value = description.uniqueID;
    else if (selector == sel("lnam"))
        value = description.name;
    else if (selector == sel("muid"))
        value = description.modelID.empty() ? description.name : description.modelID;
    else if (selector == sel("tran"))
        value = description.transport;
    else if (selector == sel("livn"))
        value = 1;
    else if (selector == sel("oink"))
        value = entry->owner;
    else if (selector == sel("ixna") && !isSound)
        value = entry->isExclusive ? 1 : 0;
    else if (selector == sel("plud") && !isSound && !description.linkedSoundDevice.empty())
        value = description.linkedSoundDevice;
    else if (selector == sel("pmac") && !isSound)
        value = description.takesTapeCommands;
    else if (selector == sel("ownd") && !isSound) {
        // "actl" asks for all the controls, a feature class for those of that class: with controls
        // 4 ("fcus") and 5 ("whbu"), "actl" gives both and "whbu" gives 5.
        auto wanted = Tetrakind(qualifier.unsignedValue());
        std::vector<DeviceObjectID> controls;
        for (auto& [control, featureClass] : entry->controls)
            if (wanted == sel("actl") || wanted == featureClass)
                controls.push_back(control);
        value = Value(controls);
    } else if (selector == sel("sbyu") && !isSound) {
        // A device that can't tell returns nothing, which makes the property absent instead of 0.
        lock.unlock();
        auto suspended = device->isSuspended();
        if (!suspended)
            return kDeviceUnknownPropertyError;
        value = *suspended ? 1 : 0;
    } else if (isSound) {
        // Selectors guarded by `!isSound` above also end up here for a sound device, and come back
        // as unknown.
        lock.unlock();
        return soundDeviceProperty(*device, selector, qualifier, value);
    } else
        return kDeviceUnknownPropertyError;
    return noErr;
}

Errstat DeviceRegistry::systemPropertyLocked(
    DeviceLayer::Kind layer, Tetrakind selector, const Value& qualifier, Value& value) const
{
    if (selector == sel("dev#")) {
        // Inputs come before outputs whatever their numbers: an input 4 with outputs 2 and 6 gives
        // 4, 2, 6.
        auto inputs = devicesLocked(layer, false);
        auto outputs = devicesLocked(layer, true);
        inputs.insert(inputs.end(), outputs.begin(), outputs.end());
        value = Value(inputs);
        return noErr;
    }
    if (layer == DeviceLayer::Kind::Sound && selector == sel("dIn ")) {
        auto inputs = devicesLocked(layer, false);
        if (inputs.empty())
            return kDeviceUnknownPropertyError;
        // The default input is the one plugged in longest. With inputs 2 and 4, unplugging 2 makes
        // it 4, and it stays 4 when the other returns as 6.
        value = inputs.front();
        return noErr;
    }
    if (layer == DeviceLayer::Kind::Sound && selector == sel("duid")) {
        for (auto& [number, entry] : _entries)
            if (entry.layer == layer && entry.device->description().uniqueID == qualifier.stringValue()) {
                value = number;
                return noErr;
            }
        // An identifier that isn't found is a success with the value 0, which no object has, so
        // callers must check the value as well as the status.
        value = 0;
        return noErr;
    }
    return kDeviceUnknownPropertyError;
}

Errstat DeviceRegistry::set(DeviceLayer::Kind layer, DeviceObjectID object, DeviceProperty property, const Value& value)
{
    auto selector = property.selector;
    std::shared_ptr<DeviceSource> device;
    bool isStream = false;
    {
        std::unique_lock lock(_lock);
        Tetrakind featureClass = 0;
        if (auto control = controlLocked(layer, object, featureClass)) {
            lock.unlock();
            return selector == sel("fcam") ? control->setAutomaticFeature(featureClass, value.boolValue())
                                           : kDeviceUnknownPropertyError;
        }
        // `entryLocked` is shared with the const readers. The cast is valid because this method
        // isn't const, so the map's entries aren't either.
        auto* entry = const_cast<Entry*>(entryLocked(layer, object, &isStream));
        if (!entry)
            return kDeviceBadObjectError;
        device = entry->device;
        if (!isStream && selector == sel("oink")) {
            // An owner of -1 means nobody. If 100 owns the device, 200 is refused with
            // kDevicePermissionsError, while 100 again or -1 is accepted; after -1, 200 can take
            // it.
            auto owner = value.integerValue();
            if (owner != -1 && entry->owner != -1 && entry->owner != owner)
                return kDevicePermissionsError;
            entry->owner = owner;
            return noErr;
        }
        if (!isStream && selector == sel("ixna")) {
            entry->isExclusive = value.boolValue();
            return noErr;
        }
    }
    // From here the lock is released, so a slow device doesn't hold up the registry. The status
    // stands for a selector that this kind of object doesn't take, such as "pft " set on a device
    // instead of its stream.
    Errstat status = kDeviceUnknownPropertyError;
    if (isStream && selector == sel("pft ")) {
        auto format = value.object<GraphFormat>();
        status = format ? device->setFormat(format->format) : kDeviceIllegalOperationError;
    } else if (isStream && selector == sel("nfrt"))
        status = device->setFrameRate(value.doubleValue());
    else if (!isStream && selector == sel("ssrc"))
        status = device->setInputSource(std::uint32_t(value.unsignedValue()));
    return status;
}

// The object isn't looked up, so a number that isn't plugged in is accepted, and the property's
// scope isn't kept: a listener hears of the selector in any scope.
Subscription DeviceRegistry::listen(
    DeviceLayer::Kind layer, DeviceObjectID object, DeviceProperty property, std::function<void()> listener)
{
    auto call = std::make_shared<std::function<void()>>(std::move(listener));
    {
        std::lock_guard lock(_lock);
        _listeners.push_back({layer, object, property.selector, call});
    }
    // Functions can't be compared, so the address of the shared one identifies the listener. It is
    // compared but never followed, and stays unique while the list holds the pointer.
    return Subscription([this, raw = call.get()] {
        std::lock_guard lock(_lock);
        std::erase_if(_listeners, [raw](const Listener& listener) { return listener.call.get() == raw; });
    });
}

void DeviceRegistry::announce(DeviceLayer::Kind layer, DeviceObjectID object, Tetrakind selector)
{
    // Listeners may subscribe or unsubscribe while they run. The lock is recursive and wouldn't
    // stop that on the same thread, so calling them from the loop over `_listeners` could break
    // the iteration. The copies also keep each function alive, and one may still run just after
    // its subscription ends.
    std::vector<std::shared_ptr<std::function<void()>>> due;
    {
        std::lock_guard lock(_lock);
        for (auto& listener : _listeners)
            if (listener.layer == layer && listener.object == object && listener.selector == selector)
                due.push_back(listener.call);
    }
    for (auto& call : due)
        (*call)();
}

// The layers' own interface.

DeviceLayer::DeviceLayer(Kind kind)
    : _kind(kind)
{
}

// Asking for either layer starts the back ends of both; later calls find them started and return
// quickly.
DeviceLayer& DeviceLayer::video()
{
    static DeviceLayer layer(Kind::Video);
    DeviceRegistry::shared().startBackends();
    return layer;
}

DeviceLayer& DeviceLayer::sound()
{
    static DeviceLayer layer(Kind::Sound);
    DeviceRegistry::shared().startBackends();
    return layer;
}

bool DeviceLayer::hasProperty(DeviceObjectID object, DeviceProperty property) const
{
    return DeviceRegistry::shared().hasProperty(_kind, object, property);
}

Errstat DeviceLayer::isPropertySettable(DeviceObjectID object, DeviceProperty property, bool& settable) const
{
    return DeviceRegistry::shared().isSettable(_kind, object, property, settable);
}

Errstat DeviceLayer::getPropertyDataSize(
    DeviceObjectID object, DeviceProperty property, std::size_t& size, const Value& qualifier) const
{
    Value value;
    if (auto status = DeviceRegistry::shared().get(_kind, object, property, qualifier, value))
        return status;
    // Counts values, not bytes: an array of three device numbers has size 3, a string or a number
    // size 1.
    size = value.kind() == Value::Kind::Array ? value.arrayValue().size() : 1;
    return noErr;
}

Errstat DeviceLayer::getProperty(
    DeviceObjectID object, DeviceProperty property, Value& value, const Value& qualifier) const
{
    return DeviceRegistry::shared().get(_kind, object, property, qualifier, value);
}

Errstat DeviceLayer::setProperty(DeviceObjectID object, DeviceProperty property, const Value& value)
{
    return DeviceRegistry::shared().set(_kind, object, property, value);
}

Errstat DeviceLayer::addPropertyListener(
    DeviceObjectID object, DeviceProperty property, std::function<void()> listener, Subscription& subscription)
{
    subscription = DeviceRegistry::shared().listen(_kind, object, property, std::move(listener));
    return noErr;
}

Errstat DeviceLayer::processAVCCommand(DeviceObjectID object, std::span<const std::uint8_t> command,
    std::vector<std::uint8_t>& response, std::size_t responseCapacity)
{
    auto device = DeviceRegistry::shared().device(_kind, object);
    if (!device)
        return kDeviceBadObjectError;
    if (!device->description().takesTapeCommands)
        return kDeviceIllegalOperationError;
    auto status = device->processAVCCommand(command, response);
    // A longer response is cut to its first bytes, also when the command failed: 8 bytes with a
    // capacity of 4 leave the first 4, and the status doesn't show it.
    if (response.size() > responseCapacity)
        response.resize(responseCapacity);
    return status;
}

std::shared_ptr<MediaUnit> DeviceLayer::makeInputUnit(DeviceObjectID device)
{
    if (!DeviceRegistry::shared().device(_kind, device))
        return nullptr;
    auto unit = makeDeviceInputUnit(
        {graph::InputUnitType, _kind == Kind::Sound ? graph::AudioDeviceSubtype : graph::VideoDeviceSubtype});
    // The unit learns its device through this property. If it refuses the number, the caller gets
    // null and the unit is dropped.
    if (unit->setProperty({graph::DeviceObject}, Value(device)) != noErr)
        return nullptr;
    return unit;
}

// Has the listeners read the device list again; it doesn't look for new devices itself.
void DeviceLayer::refresh() { DeviceRegistry::shared().announce(_kind, kDeviceSystemObject, fourCC("dev#")); }

// What every device may leave out.

Errstat DeviceSource::setFormat(const TLFormatDescriptionRef& format)
{
    // A device that can't change its format takes only the one it has.
    auto current = currentFormat();
    // The same pointer matches without a look at the contents, and so do two nulls. Otherwise both
    // must be set and equal in content.
    if (current == format || (current && format && *current == *format))
        return noErr;
    return kDeviceIllegalOperationError;
}

Errstat DeviceSource::setFrameRate(double) { return kDeviceIllegalOperationError; }
// `featureControls` is empty by default, so a plain device has no control objects that lead here.
// One that lists classes has to override both of these methods.
Errstat DeviceSource::automaticFeature(Tetrakind, bool&) const { return kDeviceUnknownPropertyError; }
Errstat DeviceSource::setAutomaticFeature(Tetrakind, bool) { return kDeviceUnknownPropertyError; }
Errstat DeviceSource::setInputSource(std::uint32_t) { return kDeviceIllegalOperationError; }

Errstat DeviceSource::processAVCCommand(std::span<const std::uint8_t>, std::vector<std::uint8_t>&)
{
    return kDeviceIllegalOperationError;
}

Errstat DeviceSource::startDelivering(Delivery deliver)
{
    std::lock_guard run(_runLock);
    // Each buffer goes to waiting still requests before the unit's own handler, so a slow handler
    // doesn't delay a still.
    auto status = start([this, deliver = std::move(deliver)](const TLSampleBuffer& buffer) {
        offerStill(buffer);
        deliver(buffer);
    });
    _delivering = status == noErr;
    return status;
}

void DeviceSource::stopDelivering()
{
    // `stop` waits for running deliveries with `_runLock` held. A delivery handler must therefore
    // not call anything that takes this lock, such as `stopDelivering` or `takeStillImage`.
    std::lock_guard run(_runLock);
    stop();
    _delivering = false;
}

std::vector<TLFormatDescriptionRef> DeviceSource::stillImageFormats() const
{
    // Audio and muxed devices, and a video device with no current format yet, give an empty list,
    // which makes `takeStillImage` refuse.
    auto format = description().mediaType == kTLMediaType_Video ? currentFormat() : nullptr;
    return format ? std::vector {format} : std::vector<TLFormatDescriptionRef>();
}

Errstat DeviceSource::takeStillImage(const TLFormatDescriptionRef& format, TLSampleBuffer& image, double timeout)
{
    auto formats = stillImageFormats();
    if (!format || formats.empty() || *format != *formats.front())
        return kDeviceIllegalOperationError;
    // Each request has its own slot, empty until a picture comes, so one picture can serve several
    // callers at once.
    auto wanted = std::make_shared<std::optional<TLSampleBuffer>>();
    {
        // Entered before the device may be started, so that its first picture already finds the
        // request.
        std::lock_guard lock(_stillLock);
        _stillsWanted.push_back(wanted);
    }
    // A device that runs for the still alone keeps the input unit from starting it meanwhile.
    std::unique_lock run(_runLock);
    // If the device is idle, `_runLock` stays held until it has been stopped again. If it is
    // running, the lock is released so that the input unit can stop it during the wait.
    bool ownRun = !_delivering;
    Errstat status = noErr;
    if (ownRun)
        status = start([this](const TLSampleBuffer& buffer) { offerStill(buffer); });
    else
        run.unlock();
    {
        // The predicate is checked before waiting, so a picture that came earlier isn't missed. A
        // failed start skips the wait and keeps its own status.
        std::unique_lock lock(_stillLock);
        if (status == noErr
            && !_stillTaken.wait_for(lock, std::chrono::duration<double>(timeout), [&] { return wanted->has_value(); }))
            status = kDeviceNotRunningError;
        // Runs on failure too, or `offerStill` would go on filling a slot nobody reads. It
        // compares pointers, so other requests stay.
        std::erase(_stillsWanted, wanted);
        if (status == noErr)
            image = std::move(**wanted);
    }
    // Must come after `_stillLock` is released: `stop` waits for the last delivery, which may
    // itself be waiting for that lock in `offerStill`. It also runs when `start` failed, so a back
    // end's `stop` has to accept that.
    if (ownRun)
        stop();
    return status;
}

void DeviceSource::offerStill(const TLSampleBuffer& buffer)
{
    // Pictures come as pixels, or as the compressed frames of a camera that sends JPEG.
    if (!buffer.imageBuffer && buffer.data.size() == 0)
        return;
    std::lock_guard lock(_stillLock);
    if (_stillsWanted.empty())
        return;
    // A filled slot is left alone, so a request gets the first picture after it was made. All
    // waiters are woken, as they share one condition and each checks its own slot.
    for (auto& wanted : _stillsWanted)
        if (!*wanted)
            *wanted = buffer;
    _stillTaken.notify_all();
}

void DeviceSource::tellLayer(std::function<void()> DeviceSource::* hook)
{
    // Copied out and called without the lock, since a listener reached through the hook may unplug
    // this device, and `unplug` takes the same non-recursive mutex. An empty hook means the device
    // isn't plugged in.
    std::function<void()> tell;
    {
        std::lock_guard lock(_changedLock);
        tell = this->*hook;
    }
    if (tell)
        tell();
}

void DeviceSource::announceChange() { tellLayer(&DeviceSource::_changed); }
void DeviceSource::announceSuspension() { tellLayer(&DeviceSource::_suspensionChanged); }

void plugDevice(const std::shared_ptr<DeviceSource>& device) { DeviceRegistry::shared().plug(device); }
void unplugDevice(const std::shared_ptr<DeviceSource>& device) { DeviceRegistry::shared().unplug(device); }
void setDeviceBackends(DeviceBackends backends) { DeviceRegistry::shared().setBackends(backends); }

} // namespace lumavex

#include <lumavex/LumavexCapture/Classes/LVCaptureDALDevice.h>
#include <lumavex/LumavexCapture/Classes/LVCaptureHALDevice.h>
#include <lumavex/core/LVError.h>
#include <lumavex/core/LVFormatDescription.h>
#include <lumavex/core/LVSampleBuffer.h>
#include <lumavex/core/LVVideoCompressionOptions.h>
#include <lumavex/platform/base/RunLoopSource.h>
#include <lumavex/platform/base/ZKException.h>
#include <lumavex/platform/base/ZKNotificationCenter.h>
#include <lumavex/platform/base/ZKRunLoop.h>
#include <lumavex/platform/base/ZKThread.h>
#include <lumavex/platform/media/PXPixelBuffer.h>

#include <set>
#include <unistd.h>

namespace lumavex {
namespace {

constexpr std::uint64_t ownsDevice = 1, hasExclusiveAccess = 2, inUseElsewhere = 4;

/// In the order in which the devices were first seen.
struct Directory : SystemDeviceDirectory<LVCaptureDALDevice> {
    std::vector<std::string> order;
};

std::recursive_mutex& devicesLock()
{
    static std::recursive_mutex lock;
    return lock;
}

Directory& directory()
{
    static Directory directory;
    return directory;
}

DeviceLayer& layer() { return DeviceLayer::video(); }

bool isInitialized()
{
    std::lock_guard lock(devicesLock());
    return directory().isInitialized;
}

/// The operand of a tape transport command for a speed, by the table of the AV/C tape subunit.
std::uint8_t operandFor(bool play, std::int64_t speed)
{
    static const std::map<std::int64_t, std::pair<std::uint8_t, std::uint8_t>> operands {{1000, {0x32, 0x75}},
        {4000, {0x34, 0x75}}, {7000, {0x36, 0x75}}, {10000, {0x75, 0x75}}, {13000, {0x3A, 0x75}}, {16000, {0x3C, 0x75}},
        {19000, {0x3E, 0x75}}, {-1000, {0x42, 0x65}}, {-4000, {0x44, 0x65}}, {-7000, {0x46, 0x65}},
        {-10000, {0x65, 0x65}}, {-13000, {0x4A, 0x65}}, {-16000, {0x4C, 0x65}}, {-19000, {0x4E, 0x65}}};
    auto found = operands.find(speed);
    if (found == operands.end())
        return play ? 0x7D : 0x60;
    return play ? found->second.first : found->second.second;
}

/// The speed that a playing transport's state byte reports.
std::int64_t speedOfPlayState(std::uint8_t state)
{
    struct Span {
        std::uint8_t low, high;
        std::int64_t speed;
    };
    static constexpr Span spans[] = {{0x31, 0x32, 1000}, {0x33, 0x34, 4000}, {0x35, 0x37, 7000}, {0x38, 0x38, 10000},
        {0x39, 0x3B, 13000}, {0x3C, 0x3E, 16000}, {0x3F, 0x3F, 19000}, {0x41, 0x42, -1000}, {0x43, 0x44, -4000},
        {0x45, 0x47, -7000}, {0x48, 0x48, -10000}, {0x49, 0x4B, -13000}, {0x4C, 0x4E, -16000}, {0x4F, 0x4F, -19000},
        {0x65, 0x65, -19000}, {0x75, 0x75, 10000}};
    for (auto& span : spans)
        if (state >= span.low && state <= span.high)
            return span.speed;
    return 0;
}

} // namespace

std::vector<std::shared_ptr<LVCaptureDevice>> LVCaptureDALDevice::devicesWithIOType(LVCaptureDeviceIOType type)
{
    if (type != LVCaptureDeviceIOType::Input)
        return {};
    std::lock_guard lock(devicesLock());
    if (!directory().isInitialized)
        refreshDevices();
    std::vector<std::shared_ptr<LVCaptureDevice>> devices;
    for (auto& identifier : directory().order)
        if (auto found = directory().connected.find(identifier); found != directory().connected.end())
            devices.push_back(found->second);
    return devices;
}

std::shared_ptr<LVCaptureDevice> LVCaptureDALDevice::defaultInputDeviceWithMediaType(std::string_view mediaType)
{
    auto devices = inputDevicesWithMediaType(mediaType);
    std::erase_if(devices, [](auto& device) { return !std::dynamic_pointer_cast<LVCaptureDALDevice>(device); });
    std::shared_ptr<LVCaptureDevice> preferred, firstReady, fallback;
    for (auto& device : devices) {
        Value transport;
        if (layer().getProperty(device->deviceID(), {fourCC("tran"), kDeviceScopeInput}, transport))
            continue;
        bool isSuspended = device->attributeForKey(LVCaptureDeviceSuspendedAttribute).boolValue();
        if (!isSuspended && !firstReady)
            firstReady = device;
        auto code = Tetrakind(transport.unsignedValue());
        if (code == fourCC("1394")) {
            if (!isSuspended)
                preferred = device;
            else if (!fallback)
                fallback = device;
        } else if (code == fourCC("bltn")) {
            if (!isSuspended) {
                preferred = device;
                break;
            }
            fallback = device;
        }
    }
    if (preferred)
        return preferred;
    if (devices.empty())
        return nullptr;
    return firstReady ? firstReady : fallback ? fallback : devices.front();
}

std::shared_ptr<LVCaptureDevice> LVCaptureDALDevice::deviceWithUniqueID(std::string_view uniqueID)
{
    std::lock_guard lock(devicesLock());
    if (!directory().isInitialized)
        refreshDevices();
    return directory().find(uniqueID);
}

void LVCaptureDALDevice::refreshDevices()
{
    std::lock_guard lock(devicesLock());
    auto& devices = directory();
    devices.refresh(
        layer(),
        [](DeviceObjectID object) -> std::optional<std::string> {
            std::size_t streams = 0;
            Value transport, identifier;
            if (layer().getPropertyDataSize(object, {fourCC("stm#"), kDeviceScopeInput}, streams) || !streams)
                return std::nullopt;
            if (layer().getProperty(object, {fourCC("tran"), kDeviceScopeInput}, transport) == noErr
                && Tetrakind(transport.unsignedValue()) == fourCC("scrn"))
                return std::nullopt;
            if (layer().getProperty(object, {fourCC("uid ")}, identifier) || identifier.stringValue().empty())
                return std::nullopt;
            return identifier.stringValue();
        },
        [&devices](const std::string& uniqueID) {
            devices.order.push_back(uniqueID);
            return std::make_shared<LVCaptureDALDevice>(uniqueID, 0);
        },
        &refreshDevices);
}

LVCaptureDALDevice::LVCaptureDALDevice(std::string uniqueID, DeviceObjectID deviceID)
    : _uniqueID(std::move(uniqueID))
{
    _deviceID = deviceID;
}

LVCaptureDALDevice::~LVCaptureDALDevice()
{
    _deviceListeners.clear();
    _streamListeners.clear();
    if (_transportPoller)
        _transportPoller->invalidate();
}

bool LVCaptureDALDevice::isInUseByAnotherApplication() const
{
    if (!isConnected() || isOpen())
        return false;
    return _flags.load() & inUseElsewhere;
}

Value LVCaptureDALDevice::attributeForKey(std::string_view key) const
{
    if (key == LVCaptureDeviceLinkedDevicesAttribute) {
        auto linked = linkedDevices();
        return linked.empty() ? Value() : Value(linked);
    }
    std::lock_guard lock(_attributesLock);
    return _attributes[key];
}

bool LVCaptureDALDevice::attributeIsReadOnly(std::string_view key) const
{
    if (key != LVCaptureDeviceAVCTransportControlsAttribute)
        return true;
    Value takesCommands;
    return layer().getProperty(deviceID(), {fourCC("pmac")}, takesCommands) || !takesCommands.boolValue();
}

void LVCaptureDALDevice::setAttribute(const Value& value, std::string_view key)
{
    LVCaptureDevice::setAttribute(value, key);
    if (key == LVCaptureDeviceAVCTransportControlsAttribute)
        setTransportControls(value);
}

void LVCaptureDALDevice::setDeviceID(DeviceObjectID deviceID)
{
    if (deviceID == _deviceID.load())
        return;
    willChangeValueForKey("connected");
    deviceConnectionWillChange();
    _deviceListeners.clear();
    _streamListeners.clear();
    _deviceID = deviceID;
    auto self = std::static_pointer_cast<LVCaptureDALDevice>(shared_from_this());
    if (deviceID) {
        std::weak_ptr<LVCaptureDALDevice> weakSelf = self;
        auto onMain = [weakSelf](void (LVCaptureDALDevice::*handler)()) {
            return [weakSelf, handler] {
                ZKThread::mainThread()->perform([weakSelf, handler] {
                    if (auto device = weakSelf.lock())
                        ((*device).*handler)();
                });
            };
        };
        auto listen = [&](DeviceProperty property, std::function<void()> handler) {
            Subscription subscription;
            // A property that can't be observed leaves the subscription empty, so only its changes go unseen.
            // A stream that can't be observed leaves the subscription empty, so only its format changes go unseen.
            (void)layer().addPropertyListener(deviceID, property, std::move(handler), subscription);
            _deviceListeners.push_back(std::move(subscription));
        };
        listen({fourCC("livn")}, [weakSelf, deviceID] {
            Value isAlive;
            bool readable = layer().getProperty(deviceID, {fourCC("livn")}, isAlive) == noErr;
            ZKThread::mainThread()->perform([weakSelf, readable, isAlive = isAlive.boolValue()] {
                if (auto device = weakSelf.lock(); device && readable && !isAlive)
                    device->setDeviceID(0);
            });
        });
        listen({fourCC("oink")}, onMain(&LVCaptureDALDevice::refreshInUse));
        listen({fourCC("stm#"), kDeviceScopeInput}, onMain(&LVCaptureDALDevice::refreshStreams));
        listen({fourCC("plud"), kDeviceScopeInput}, onMain(&LVCaptureDALDevice::refreshLinkedDevices));
        listen({fourCC("sbyu")}, onMain(&LVCaptureDALDevice::refreshSuspended));
        refreshAttributes();
        std::lock_guard lock(devicesLock());
        if (directory().connected.emplace(_uniqueID, self).second && directory().isInitialized)
            postOnMainThread(LVCaptureDeviceWasConnectedNotification);
    } else {
        std::lock_guard lock(devicesLock());
        if (directory().connected.erase(_uniqueID))
            postOnMainThread(LVCaptureDeviceWasDisconnectedNotification);
    }
    deviceConnectionDidChange();
    didChangeValueForKey("connected");
}

std::vector<DeviceObjectID> LVCaptureDALDevice::inputStreams() const
{
    Value streams;
    if (layer().getProperty(deviceID(), {fourCC("stm#"), kDeviceScopeInput}, streams))
        return {};
    std::vector<DeviceObjectID> numbers;
    for (auto& stream : streams.arrayValue())
        numbers.push_back(DeviceObjectID(stream.unsignedValue()));
    return numbers;
}

void LVCaptureDALDevice::refreshAttributes()
{
    refreshStreams();
    refreshLinkedDevices();
    refreshSuspended();
    refreshInUse();
    refreshNameAndModel(layer());
    Value takesCommands;
    if (layer().getProperty(deviceID(), {fourCC("pmac")}, takesCommands) == noErr && takesCommands.boolValue()) {
        {
            std::lock_guard lock(_attributesLock);
            _attributes.set(LVCaptureDeviceAVCTransportControlsAttribute,
                Value(Dictionary {{LVCaptureDeviceAVCTransportControlsPlaybackModeKey, Value(0)},
                    {LVCaptureDeviceAVCTransportControlsSpeedKey, Value(0)}}));
        }
        pollTransport();
    }
}

void LVCaptureDALDevice::refreshStreams()
{
    _streamListeners.clear();
    std::weak_ptr<LVCaptureDALDevice> weakSelf = std::static_pointer_cast<LVCaptureDALDevice>(shared_from_this());
    for (auto stream : inputStreams()) {
        Subscription subscription;
        (void)layer().addPropertyListener(
            stream, {fourCC("pft ")},
            [weakSelf] {
                ZKThread::mainThread()->perform([weakSelf] {
                    if (auto device = weakSelf.lock())
                        device->refreshFormats();
                });
            },
            subscription);
        _streamListeners.push_back(std::move(subscription));
    }
    refreshFormats();
}

void LVCaptureDALDevice::refreshFormats()
{
    std::vector<std::shared_ptr<LVFormatDescription>> formats;
    for (auto stream : inputStreams()) {
        Value current, available;
        if (layer().getProperty(stream, {fourCC("pft ")}, current) == noErr && current.object<GraphFormat>())
            formats.push_back(
                LVFormatDescription::formatDescriptionWithOxilFormatDescription(current.object<GraphFormat>()->format));
        else if (layer().getProperty(stream, {fourCC("pfta")}, available) == noErr)
            for (auto& format : available.arrayValue())
                if (auto boxed = format.object<GraphFormat>())
                    formats.push_back(LVFormatDescription::formatDescriptionWithOxilFormatDescription(boxed->format));
    }
    bool announces = isInitialized();
    changeFormatDescriptions(announces, [&] {
        std::lock_guard lock(_attributesLock);
        _formatDescriptions = std::move(formats);
    });
}

void LVCaptureDALDevice::refreshLinkedDevices()
{
    Value identifier;
    std::vector<std::shared_ptr<LVCaptureDevice>> linked;
    if (layer().getProperty(deviceID(), {fourCC("plud"), kDeviceScopeInput}, identifier) == noErr)
        if (auto device = LVCaptureHALDevice::deviceWithUniqueID(identifier.stringValue()))
            linked.push_back(device);
    setLinkedDevices(linked);
}

void LVCaptureDALDevice::refreshSuspended()
{
    Value suspended;
    Value wanted = layer().getProperty(deviceID(), {fourCC("sbyu")}, suspended) == noErr ? Value(suspended.boolValue())
                                                                                         : Value();
    if (attributeForKey(LVCaptureDeviceSuspendedAttribute) == wanted)
        return;
    bool announces = isInitialized();
    changeAttribute(announces, LVCaptureDeviceSuspendedAttribute, [&] {
        std::lock_guard lock(_attributesLock);
        _attributes.set(LVCaptureDeviceSuspendedAttribute, wanted);
    });
}

void LVCaptureDALDevice::refreshInUse()
{
    if (!isConnected() || isOpen())
        return;
    Value owner;
    bool elsewhere = layer().getProperty(deviceID(), {fourCC("oink")}, owner) || owner.integerValue() != -1;
    bool announces = isInitialized();
    if (announces)
        willChangeValueForKey("inUseByAnotherApplication");
    if (elsewhere)
        _flags |= inUseElsewhere;
    else
        _flags &= ~inUseElsewhere;
    if (announces)
        didChangeValueForKey("inUseByAnotherApplication");
}

bool LVCaptureDALDevice::startUsingDevice(std::shared_ptr<ZKError>* error)
{
    auto self = Value(std::static_pointer_cast<ZKObject>(shared_from_this()));
    if (!isConnected()) {
        if (error)
            *error = lv_localizedErrorWithDomain(
                LumavexErrorDomain, LVErrorDeviceNotConnected, {{LVErrorDeviceKey, self}});
        return false;
    }
    bool settable = false;
    if (auto status = layer().isPropertySettable(deviceID(), {fourCC("oink")}, settable)) {
        if (error)
            *error = lv_localizedUnknownErrorWithUnderlyingErrstat(status);
        return false;
    }
    bool took = settable ? layer().setProperty(deviceID(), {fourCC("oink")}, Value(std::int64_t(getpid()))) == noErr
                         : layer().setProperty(deviceID(), {fourCC("ixna")}, Value(1)) == noErr;
    if (!took) {
        _flags |= inUseElsewhere;
        if (error)
            *error = lv_localizedErrorWithDomain(
                LumavexErrorDomain, LVErrorDeviceInUseByAnotherApplication, {{LVErrorDeviceKey, self}});
        return false;
    }
    _flags |= settable ? ownsDevice : hasExclusiveAccess;
    // Only while the device is still in use: a close straight after this must leave nothing polling.
    std::weak_ptr<LVCaptureDALDevice> weakSelf = std::static_pointer_cast<LVCaptureDALDevice>(shared_from_this());
    ZKThread::mainThread()->perform([weakSelf] {
        if (auto device = weakSelf.lock(); device && device->isOpen() && !device->_transportPoller)
            device->startTransportPoller(1.0);
    });
    return true;
}

void LVCaptureDALDevice::stopUsingDevice()
{
    stopTransportPoller();
    // Giving the device back is done as far as it lets us: our flags are cleared even where it refuses.
    bool settable = false;
    if (_flags & ownsDevice && isConnected() && !layer().isPropertySettable(deviceID(), {fourCC("oink")}, settable)
        && settable)
        (void)layer().setProperty(deviceID(), {fourCC("oink")}, Value(-1));
    _flags &= ~ownsDevice;
    if (_flags & hasExclusiveAccess && isConnected()
        && !layer().isPropertySettable(deviceID(), {fourCC("ixna")}, settable) && settable)
        (void)layer().setProperty(deviceID(), {fourCC("ixna")}, Value(0));
    _flags &= ~hasExclusiveAccess;
}

bool LVCaptureDALDevice::isPollingTransport() const { return bool(_transportPoller); }

bool LVCaptureDALDevice::sendAVCOpcode(std::uint8_t opcode, std::uint8_t operand)
{
    std::uint8_t command[] = {0x00, 0x20, opcode, operand};
    std::vector<std::uint8_t> response;
    return layer().processAVCCommand(deviceID(), command, response, 4) == noErr;
}

void LVCaptureDALDevice::setTransportControls(const Value& value)
{
    auto& controls = value.dictionaryValue();
    const auto& mode = controls[LVCaptureDeviceAVCTransportControlsPlaybackModeKey];
    const auto& speed = controls[LVCaptureDeviceAVCTransportControlsSpeedKey];
    if (!mode.isNumber() || !speed.isNumber())
        throw ZKException(ZKInvalidArgumentException,
            "Cannot not set device attribute because the dictionary given for "
            "LVCaptureDeviceAVCTransportControlsAttribute does not contain proper values for "
            "LVCaptureDeviceAVCTransportControlsPlaybackModeKey and LVCaptureDeviceAVCTransportControlsSpeedKey.");
    bool play = mode.integerValue() != 0;
    if (!sendAVCOpcode(play ? 0xC3 : 0xC4, operandFor(play, speed.integerValue())))
        return;
    if (attributeForKey(LVCaptureDeviceAVCTransportControlsAttribute) == value)
        return;
    bool announces = isInitialized();
    changeAttribute(announces, LVCaptureDeviceAVCTransportControlsAttribute, [&] {
        std::lock_guard lock(_attributesLock);
        _attributes.set(LVCaptureDeviceAVCTransportControlsAttribute, value);
    });
}

void LVCaptureDALDevice::pollTransport()
{
    std::uint8_t command[] = {0x01, 0x20, 0xD0, 0x7F};
    std::vector<std::uint8_t> response;
    if (layer().processAVCCommand(deviceID(), command, response, 512) || response.size() < 4 || response[0] != 0x0C)
        return;
    auto mode = response[2], state = response[3];
    std::optional<Dictionary> controls;
    if (mode == 0xC4)
        controls = Dictionary {{LVCaptureDeviceAVCTransportControlsPlaybackModeKey, Value(0u)},
            {LVCaptureDeviceAVCTransportControlsSpeedKey,
                Value(state == 0x65     ? -19000
                        : state == 0x75 ? 19000
                                        : 0)}};
    else if (mode == 0xC3)
        controls = Dictionary {{LVCaptureDeviceAVCTransportControlsPlaybackModeKey, Value(1u)},
            {LVCaptureDeviceAVCTransportControlsSpeedKey, Value(speedOfPlayState(state))}};
    else if (mode != 0xC1 && mode != 0xC2)
        controls = Dictionary {{LVCaptureDeviceAVCTransportControlsPlaybackModeKey, Value(0u)},
            {LVCaptureDeviceAVCTransportControlsSpeedKey, Value(0)}};
    Value wanted = controls ? Value(*controls) : Value();
    if (attributeForKey(LVCaptureDeviceAVCTransportControlsAttribute) == wanted)
        return;
    bool announces = isInitialized();
    changeAttribute(announces, LVCaptureDeviceAVCTransportControlsAttribute, [&] {
        std::lock_guard lock(_attributesLock);
        _attributes.set(LVCaptureDeviceAVCTransportControlsAttribute, wanted);
    });
    // A moving tape is polled more often.
    auto speed = controls ? (*controls)[LVCaptureDeviceAVCTransportControlsSpeedKey].integerValue() : 0;
    if (_transportPoller && speed != 0 && _pollerInterval >= 1.0)
        startTransportPoller(0.5);
    else if (_transportPoller && speed == 0 && _pollerInterval < 1.0)
        startTransportPoller(1.0);
}

void LVCaptureDALDevice::startTransportPoller(double interval)
{
    Value takesCommands;
    if (layer().getProperty(deviceID(), {fourCC("pmac")}, takesCommands) || !takesCommands.boolValue())
        return;
    stopTransportPoller();
    std::weak_ptr<LVCaptureDALDevice> weakSelf = std::static_pointer_cast<LVCaptureDALDevice>(shared_from_this());
    _pollerInterval = interval;
    _transportPoller = ZKTimer::scheduledTimerWithTimeInterval(interval, true, [weakSelf] {
        if (auto device = weakSelf.lock())
            device->pollTransport();
    });
}

void LVCaptureDALDevice::stopTransportPoller()
{
    if (auto poller = std::exchange(_transportPoller, nullptr))
        poller->invalidate();
}

bool LVCaptureDALDevice::automaticallyAdjustsFeatureControls() const { return _automaticallyAdjustsFeatureControls; }

void LVCaptureDALDevice::setAutomaticallyAdjustsFeatureControls(bool adjusts)
{
    if (adjusts == _automaticallyAdjustsFeatureControls)
        return;
    auto controlsOfClass = [this](const char* kind) {
        Value controls;
        // A device that has no such controls leaves the list empty.
        (void)layer().getProperty(deviceID(), {fourCC("ownd")}, controls, Value(fourCC(kind)));
        return controls.arrayValue();
    };
    auto writeIfSettable = [](const Value& control, const char* selector, int value) {
        bool settable = false;
        auto object = DeviceObjectID(control.unsignedValue());
        if (!layer().isPropertySettable(object, {fourCC(selector)}, settable) && settable)
            // A control that refuses keeps its mode, and the others are written all the same.
            (void)layer().setProperty(object, {fourCC(selector)}, Value(value));
    };
    if (modelUniqueID() == "Hotbus Eyecap") {
        // The maker's own camera keeps focus apart and switches white balance and exposure by a second control.
        for (auto& control : controlsOfClass("fcus"))
            writeIfSettable(control, "fcam", adjusts ? 1 : 0);
        for (auto kind : {"whbu", "xpsr"})
            for (auto& control : controlsOfClass(kind))
                writeIfSettable(control, adjusts ? "fcam" : "fctn", 1);
    } else
        for (auto& control : controlsOfClass("actl"))
            writeIfSettable(control, "fcam", adjusts ? 1 : 0);
    _automaticallyAdjustsFeatureControls = adjusts;
}

bool LVCaptureDALDevice::isHighResolutionCamera() const
{
    if (!hasMediaType("vide"))
        return false;
    auto streams = inputStreams();
    Value available;
    if (streams.empty() || layer().getProperty(streams.front(), {fourCC("pfta")}, available))
        return false;
    for (auto& format : available.arrayValue())
        if (auto boxed = format.object<GraphFormat>(); boxed && boxed->format) {
            auto& video = boxed->format->video;
            auto subtype = boxed->format->mediaSubType;
            bool isUncompressed = subtype == 16 || subtype == 24 || subtype == 32
                || PXPixelBuffer::Layout::of(2, 2, subtype).has_value();
            if (video.width >= 1280 && video.height >= 720 && isUncompressed)
                return true;
        }
    return false;
}

bool LVCaptureDALDevice::nativelySupportsCompressionOptions(const std::shared_ptr<LVCompressionOptions>& options) const
{
    auto video = std::dynamic_pointer_cast<LVVideoCompressionOptions>(options);
    if ((!hasMediaType("vide") && !hasMediaType("muxx")) || !video)
        return true;
    auto streams = inputStreams();
    Value available;
    if (streams.empty() || layer().getProperty(streams.front(), {fourCC("pfta")}, available))
        return false;
    for (auto& format : available.arrayValue())
        if (auto boxed = format.object<GraphFormat>(); boxed && boxed->format
            && boxed->format->video.width >= video->width() && boxed->format->video.height >= video->height())
            return true;
    return false;
}

std::string LVCaptureDALDevice::transportType() const
{
    Value transport;
    if (layer().getProperty(deviceID(), {fourCC("tran"), kDeviceScopeInput}, transport))
        return LVCaptureDevice::transportType();
    return printableFourCC(Tetrakind(transport.unsignedValue()));
}

std::vector<std::shared_ptr<LVFormatDescription>> LVCaptureDALDevice::availableStillImageFormats() const
{
    auto streams = inputStreams();
    Value formats;
    std::vector<std::shared_ptr<LVFormatDescription>> wrapped;
    if (!streams.empty() && layer().getProperty(streams.front(), {fourCC("stft"), kDeviceScopeInput}, formats) == noErr)
        for (auto& format : formats.arrayValue())
            if (auto boxed = format.object<GraphFormat>())
                wrapped.push_back(LVFormatDescription::formatDescriptionWithOxilFormatDescription(boxed->format));
    return wrapped;
}

std::shared_ptr<LVSampleBuffer> LVCaptureDALDevice::stillImageSampleBufferWithFormat(
    const std::shared_ptr<LVFormatDescription>& format, std::shared_ptr<ZKError>* error)
{
    auto streams = inputStreams();
    Value image;
    if (!streams.empty() && format) {
        auto status = layer().getProperty(streams.front(), {fourCC("stmg"), kDeviceScopeInput}, image,
            Value(std::make_shared<GraphFormat>(format->oxilFormatDescription())));
        if (status) {
            if (error)
                *error = lv_localizedErrorWithUnderlyingErrstat(status, {});
            return nullptr;
        }
        if (auto still = image.object<GraphSampleBuffer>()) {
            if (error)
                error->reset();
            return LVSampleBuffer::sampleBufferWithOxilSampleBuffer(still->buffer);
        }
    }
    return LVCaptureDevice::stillImageSampleBufferWithFormat(format, error);
}

} // namespace lumavex

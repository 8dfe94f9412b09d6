#include <lumavex/platform/devices/DeviceRegistry.h>
#include <lumavex/platform/devices/Units.h>

namespace lumavex {
namespace {

/// Brings a device's buffers into the graph on output 0, on the device's own thread. The device is
/// the object of property DeviceObject in the layer that the subtype names. A device that goes away
/// while it runs leaves kGraphDeviceUnavailable in LastRenderError and delivers nothing more.
class DeviceInputUnit final : public MediaUnit {
public:
    explicit DeviceInputUnit(GraphUnitCode code)
        : MediaUnit(code)
        , _layer(code.subtype == graph::AudioDeviceSubtype ? DeviceLayer::Kind::Sound : DeviceLayer::Kind::Video)
    {
        declareProperties({{graph::DeviceObject}});
    }

    ~DeviceInputUnit() override { stop(); }

    Errstat start() override
    {
        auto object = DeviceObjectID(property({graph::DeviceObject}).unsignedValue());
        auto device = DeviceRegistry::shared().device(_layer, object);
        if (!device)
            return kGraphDeviceUnavailable;
        std::weak_ptr<DeviceInputUnit> weakSelf = std::static_pointer_cast<DeviceInputUnit>(self());
        if (auto status = device->startDelivering([weakSelf](const TLSampleBuffer& buffer) {
                if (auto unit = weakSelf.lock())
                    unit->emit(0, buffer);
            }))
            return status;
        _liveness = DeviceRegistry::shared().listen(_layer, object, {fourCC("livn")}, [weakSelf] {
            if (auto unit = weakSelf.lock())
                unit->storeProperty({graph::LastRenderError}, Value(kGraphDeviceUnavailable));
        });
        std::lock_guard lock(_lock);
        _device = std::move(device);
        return noErr;
    }

    void stop() override
    {
        std::shared_ptr<DeviceSource> device;
        {
            std::lock_guard lock(_lock);
            device = std::move(_device);
        }
        _liveness.reset();
        if (device)
            device->stopDelivering();
    }

    void receive(std::uint32_t, const TLSampleBuffer&) override { }

private:
    const DeviceLayer::Kind _layer;
    std::mutex _lock;
    std::shared_ptr<DeviceSource> _device;
    Subscription _liveness;
};

} // namespace

std::shared_ptr<MediaUnit> makeDeviceInputUnit(GraphUnitCode code) { return std::make_shared<DeviceInputUnit>(code); }

} // namespace lumavex

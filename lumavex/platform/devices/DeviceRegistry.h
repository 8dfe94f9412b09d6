#pragma once

#include <lumavex/platform/devices/DeviceSource.h>

#include <map>
#include <mutex>
#include <thread>

namespace lumavex {

/// The objects of both device layers: it numbers the devices that the back ends plug in, answers
/// their properties and calls the listeners. Private to the platform layer.
class DeviceRegistry {
public:
    [[nodiscard]] static DeviceRegistry& shared();

    void plug(const std::shared_ptr<DeviceSource>& device);
    void unplug(const std::shared_ptr<DeviceSource>& device);
    /// The device of an object number of a layer, if it is plugged in.
    [[nodiscard]] std::shared_ptr<DeviceSource> device(DeviceLayer::Kind layer, DeviceObjectID object) const;
    /// Starts the back ends once.
    void startBackends();
    void setBackends(DeviceBackends backends);

    [[nodiscard]] bool hasProperty(DeviceLayer::Kind layer, DeviceObjectID object, DeviceProperty property) const;
    Errstat isSettable(DeviceLayer::Kind layer, DeviceObjectID object, DeviceProperty property, bool& settable) const;
    Errstat get(DeviceLayer::Kind layer, DeviceObjectID object, DeviceProperty property, const Value& qualifier,
        Value& value) const;
    Errstat set(DeviceLayer::Kind layer, DeviceObjectID object, DeviceProperty property, const Value& value);
    Subscription listen(
        DeviceLayer::Kind layer, DeviceObjectID object, DeviceProperty property, std::function<void()> listener);
    /// Calls the listeners of the property, outside the registry's lock.
    void announce(DeviceLayer::Kind layer, DeviceObjectID object, Tetrakind selector);

private:
    struct Entry {
        std::shared_ptr<DeviceSource> device;
        DeviceLayer::Kind layer;
        DeviceObjectID stream = 0;
        std::int64_t owner = -1;
        bool isExclusive = false;
        /// The objects of its feature controls, with their classes.
        std::vector<std::pair<DeviceObjectID, Tetrakind>> controls;
    };
    struct Listener {
        DeviceLayer::Kind layer;
        DeviceObjectID object;
        Tetrakind selector;
        std::shared_ptr<std::function<void()>> call;
    };
    DeviceRegistry() = default;
    [[nodiscard]] const Entry* entryLocked(DeviceLayer::Kind layer, DeviceObjectID object, bool* isStream) const;
    /// The device of a feature control's object, and the control's class.
    [[nodiscard]] std::shared_ptr<DeviceSource> controlLocked(
        DeviceLayer::Kind layer, DeviceObjectID object, Tetrakind& featureClass) const;
    Errstat controlProperty(const DeviceSource& device, Tetrakind featureClass, Tetrakind selector, Value& value) const;
    [[nodiscard]] std::vector<DeviceObjectID> devicesLocked(DeviceLayer::Kind layer, bool outputs) const;
    Errstat systemPropertyLocked(
        DeviceLayer::Kind layer, Tetrakind selector, const Value& qualifier, Value& value) const;
    void watch(const std::shared_ptr<DeviceSource>& device, DeviceLayer::Kind layer, DeviceObjectID object,
        DeviceObjectID stream);

    mutable std::recursive_mutex _lock;
    std::map<DeviceObjectID, Entry> _entries;
    DeviceObjectID _nextObject = 2;
    std::vector<Listener> _listeners;
    DeviceBackends _backends;
    bool _backendsStarted = false;
};

/// Ends a back end's capture thread, taken out under `lock`, and waits for it.
inline void stopCaptureThread(std::mutex& lock, std::jthread& running)
{
    std::jthread thread;
    {
        std::lock_guard guard(lock);
        thread = std::move(running);
    }
    if (thread.joinable()) {
        thread.request_stop();
        thread.join();
    }
}

/// The back ends, which plug their devices in and follow them as they come and go.
void startV4L2Cameras();
void startPulseDevices();

} // namespace lumavex

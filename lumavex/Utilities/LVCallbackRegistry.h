#pragma once

#include <lumavex/platform/base/ZKObject.h>

#include <mutex>

namespace lumavex {

/// Tells a callback that has only an object's address whether that object still wants to be called.
/// It keeps nothing alive, and any thread may use it. A callback that can carry state of its own
/// is better served by `weakly`.
class LVCallbackRegistry {
public:
    [[nodiscard]] static LVCallbackRegistry& sharedCallbackRegistry();

    /// Registrations are counted: two need two removals.
    void registerCallbackObserver(const std::shared_ptr<ZKObject>& observer);
    void unregisterCallbackObserver(const ZKObject* observer);
    /// Null unless an object is registered at that address, and alive.
    [[nodiscard]] std::shared_ptr<ZKObject> callbackObserver(const void* context) const;

private:
    struct Registration {
        std::weak_ptr<ZKObject> observer;
        std::size_t count = 0;
    };

    mutable std::mutex _mutex;
    std::map<const void*, Registration> _observers;
};

} // namespace lumavex

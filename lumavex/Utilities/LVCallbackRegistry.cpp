/*
 * Maps an object's address to a weak reference and a count, under one mutex, so that a lookup by
 * bare address yields a live object or null.
 */
#include <lumavex/Utilities/LVCallbackRegistry.h>

namespace lumavex {

LVCallbackRegistry& LVCallbackRegistry::sharedCallbackRegistry()
{
    // Never destroyed, so callbacks that arrive during process exit still find it.
    static auto& registry = *new LVCallbackRegistry;
    return registry;
}

void LVCallbackRegistry::registerCallbackObserver(const std::shared_ptr<ZKObject>& observer)
{
    std::scoped_lock lock(_mutex);
    Registration& registration = _observers[observer.get()];
    // What an earlier object at this address left behind doesn't count for this one.
    if (registration.observer.expired())
        registration = {observer};
    ++registration.count;
}

void LVCallbackRegistry::unregisterCallbackObserver(const ZKObject* observer)
{
    std::scoped_lock lock(_mutex);
    // An unknown address is ignored, as the count is touched only when found.
    if (auto found = _observers.find(observer); found != _observers.end() && --found->second.count == 0)
        _observers.erase(found);
}

std::shared_ptr<ZKObject> LVCallbackRegistry::callbackObserver(const void* context) const
{
    std::scoped_lock lock(_mutex);
    auto found = _observers.find(context);
    return found == _observers.end() ? nullptr : found->second.observer.lock();
}

} // namespace lumavex

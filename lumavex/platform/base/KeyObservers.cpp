#include <lumavex/platform/base/KeyObservers.h>

#include <algorithm>

namespace lumavex {

KeyObservers& KeyObservers::of(ZKObject& object)
{
    KeyObservers* observers = object._keyObservers;
    if (observers)
        return *observers;
    auto made = std::make_unique<KeyObservers>();
    return object._keyObservers.compare_exchange_strong(observers, made.get()) ? *made.release() : *observers;
}

Subscription KeyObservers::listen(ZKObject& object, std::string_view key, const Listener& listener)
{
    auto dependencies = std::make_shared<std::vector<Subscription>>();
    for (const auto& keyPath : object.keyPathsForValuesAffectingValueForKey(key)) {
        dependencies->push_back(object.observe(
            keyPath, {.prior = true}, [listener](const KeyChange& change) { listener(change.isPrior); }));
    }

    auto entry = std::make_shared<Entry>(std::string(key), listener);
    auto list = of(object)._list;
    std::scoped_lock lock(list->mutex);
    list->entries.push_back(entry);
    return Subscription([list, entry, dependencies] {
        entry->isActive = false;
        std::scoped_lock lock(list->mutex);
        std::erase(list->entries, entry);
    });
}

void KeyObservers::announce(ZKObject& object, std::string_view key, bool isPrior)
{
    KeyObservers* observers = object._keyObservers;
    if (!observers)
        return;
    std::vector<std::shared_ptr<Entry>> listening;
    {
        std::scoped_lock lock(observers->_list->mutex);
        std::ranges::copy_if(observers->_list->entries, std::back_inserter(listening),
            [key](const auto& entry) { return entry->key == key; });
    }
    for (const auto& entry : listening) {
        if (entry->isActive)
            entry->listener(isPrior);
    }
}

} // namespace lumavex

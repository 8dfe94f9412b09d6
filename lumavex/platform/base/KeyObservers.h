#pragma once

#include <lumavex/platform/base/ZKObject.h>

#include <mutex>

namespace lumavex {

/// Who listens for the changes that one object announces. Private to ZKObject, which makes it when
/// the object is first observed.
class KeyObservers {
public:
    /// Called with true before a change and with false after it.
    using Listener = std::function<void(bool isPrior)>;

    /// Listens to the key itself and to the key paths that it depends on.
    static Subscription listen(ZKObject& object, std::string_view key, const Listener& listener);
    static void announce(ZKObject& object, std::string_view key, bool isPrior);

private:
    struct Entry {
        std::string key;
        Listener listener;
        std::atomic<bool> isActive = true;
    };
    /// Apart from the object, because a subscription may outlive it.
    struct List {
        std::mutex mutex;
        std::vector<std::shared_ptr<Entry>> entries;
    };

    static KeyObservers& of(ZKObject& object);

    const std::shared_ptr<List> _list = std::make_shared<List>();
};

} // namespace lumavex

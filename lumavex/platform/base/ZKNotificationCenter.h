#pragma once

#include <lumavex/platform/base/ZKObject.h>

#include <mutex>

namespace lumavex {

struct ZKNotification {
    std::string name;
    /// The sender, which may be null.
    std::shared_ptr<ZKObject> object;
    Dictionary userInfo;
};

/// Hands notifications to their observers: at once, on the posting thread, in the order in which
/// the observers were added. Any thread may use it, handlers included.
class ZKNotificationCenter {
public:
    using Handler = std::function<void(const ZKNotification&)>;

    [[nodiscard]] static ZKNotificationCenter& defaultCenter();

    /// An empty name means every name, and a null object every sender. The object is not kept
    /// alive, and the observer hears nothing more once it is gone.
    Subscription addObserver(std::string_view name, const ZKObject* object, Handler handler);
    Subscription addObserver(std::string_view name, const std::shared_ptr<const ZKObject>& object, Handler handler)
    {
        return addObserver(name, object.get(), std::move(handler));
    }
    Subscription addObserver(std::string_view name, std::nullptr_t, Handler handler)
    {
        return addObserver(name, static_cast<const ZKObject*>(nullptr), std::move(handler));
    }

    void postNotification(const ZKNotification& notification);
    void postNotificationName(std::string_view name, std::shared_ptr<ZKObject> object, Dictionary userInfo = {});

private:
    struct Observer;

    ZKNotificationCenter() = default;
    void remove(const std::shared_ptr<Observer>& observer);

    std::mutex _mutex;
    std::multimap<const ZKObject*, std::shared_ptr<Observer>> _observersBySender;
    std::uint64_t _nextSerial = 0;
};

/// Posts notifications of one thread on a later pass of its run loop, merging those that repeat.
class ZKNotificationQueue {
public:
    enum class PostingStyle { WhenIdle = 1, AsSoonAsPossible = 2, Now = 3 };

    /// The calling thread's queue.
    [[nodiscard]] static ZKNotificationQueue& defaultQueue();

    /// Replaces a waiting notification that has the same name and sender.
    void enqueueNotification(ZKNotification notification, PostingStyle style);

private:
    ZKNotificationQueue() = default;
    void postWaiting();

    std::vector<ZKNotification> _waiting;
};

} // namespace lumavex

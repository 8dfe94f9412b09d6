#include <lumavex/platform/base/ZKNotificationCenter.h>

#include <lumavex/platform/base/ZKRunLoop.h>

#include <algorithm>

namespace lumavex {

struct ZKNotificationCenter::Observer {
    std::string name;
    const ZKObject* sender;
    /// Tells the sender from a later object at its address. An object under construction has no owner yet.
    std::optional<std::weak_ptr<const ZKObject>> senderOwner;
    Handler handler;
    std::uint64_t serial = 0;
    std::atomic<bool> isActive = true;

    bool wants(std::string_view posted) const
    {
        return (name.empty() || name == posted) && !(senderOwner && senderOwner->expired());
    }
};

ZKNotificationCenter& ZKNotificationCenter::defaultCenter()
{
    static auto& center = *new ZKNotificationCenter;
    return center;
}

Subscription ZKNotificationCenter::addObserver(std::string_view name, const ZKObject* object, Handler handler)
{
    auto observer = std::make_shared<Observer>();
    observer->name = name;
    observer->sender = object;
    observer->handler = std::move(handler);
    if (object && !object->weak_from_this().expired())
        observer->senderOwner = object->weak_from_this();

    std::scoped_lock lock(_mutex);
    observer->serial = _nextSerial++;
    _observersBySender.emplace(object, observer);
    return Subscription([this, observer] { remove(observer); });
}

void ZKNotificationCenter::remove(const std::shared_ptr<Observer>& observer)
{
    observer->isActive = false;
    std::scoped_lock lock(_mutex);
    auto [first, last] = _observersBySender.equal_range(observer->sender);
    _observersBySender.erase(std::find_if(first, last, [&](const auto& entry) { return entry.second == observer; }));
}

void ZKNotificationCenter::postNotification(const ZKNotification& notification)
{
    std::vector<std::shared_ptr<Observer>> observers;
    auto collect = [&](const ZKObject* sender) {
        for (auto [entry, last] = _observersBySender.equal_range(sender); entry != last; ++entry) {
            if (entry->second->wants(notification.name))
                observers.push_back(entry->second);
        }
    };
    {
        std::scoped_lock lock(_mutex);
        collect(nullptr);
        if (notification.object)
            collect(notification.object.get());
    }
    std::ranges::sort(observers, {}, &Observer::serial);
    for (const auto& observer : observers) {
        if (observer->isActive)
            observer->handler(notification);
    }
}

void ZKNotificationCenter::postNotificationName(
    std::string_view name, std::shared_ptr<ZKObject> object, Dictionary userInfo)
{
    postNotification({std::string(name), std::move(object), std::move(userInfo)});
}

ZKNotificationQueue& ZKNotificationQueue::defaultQueue()
{
    thread_local ZKNotificationQueue queue;
    return queue;
}

void ZKNotificationQueue::enqueueNotification(ZKNotification notification, PostingStyle style)
{
    std::erase_if(_waiting, [&](const ZKNotification& waiting) {
        return waiting.name == notification.name && waiting.object == notification.object;
    });
    if (style == PostingStyle::Now) {
        ZKNotificationCenter::defaultCenter().postNotification(notification);
        return;
    }
    _waiting.push_back(std::move(notification));
    auto loop = ZKRunLoop::currentRunLoop();
    auto post = [this] { postWaiting(); };
    if (style == PostingStyle::AsSoonAsPossible)
        loop->perform(post);
    else
        loop->add(std::make_shared<RunLoopObserver>(RunLoopObserver::Activity::BeforeWaiting, false, post),
            ZKRunLoopCommonModes);
}

void ZKNotificationQueue::postWaiting()
{
    for (const auto& notification : std::exchange(_waiting, {}))
        ZKNotificationCenter::defaultCenter().postNotification(notification);
}

} // namespace lumavex

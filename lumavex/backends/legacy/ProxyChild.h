#pragma once

#include <lumavex/backends/legacy/RemoteObject.h>

#include <mutex>

namespace lumavex {

/// Lets go of an object that `parent` no longer holds. Each kind of parent has its own.
void forgetChild(LVMovie& parent, const ZKObject* child);
void forgetChild(LVTrack& parent, const ZKObject* child);
void forgetChild(LVNode& parent, const ZKObject* child);

/// What the objects that are found in a movie, a track or a node share: one reference to their
/// object in LumavexServer, one local object for each, and the object that they were found in,
/// which they keep alive. `Self` derives from it.
template <class Self, class Parent>
class ProxyChild : public ZKObject {
public:
    ~ProxyChild() override
    {
        if (_parent)
            forgetChild(*_parent, this);
    }

    [[nodiscard]] LVProxy proxy() const { return _remote.proxy(); }

protected:
    explicit ProxyChild(LVProxy proxy)
        : _remote(proxy)
    {
    }

    /// The one object for that proxy: the one there is, or a new one, which takes over the reference.
    /// Null for 0.
    [[nodiscard]] static std::shared_ptr<Self> withProxy(LVProxy proxy)
    {
        return LumavexServerController::sharedServerController().adoptProxy(proxy, [proxy] {
            std::shared_ptr<Self> object(new Self(proxy));
            object->_remote.setStandIn(object);
            return object;
        });
    }

    [[nodiscard]] std::shared_ptr<Parent> parent() const
    {
        std::scoped_lock lock(_mutex);
        return _parent;
    }
    /// The old parent forgets it; the new one isn't told.
    void setParent(const std::shared_ptr<Parent>& parent)
    {
        std::unique_lock lock(_mutex);
        auto old = std::exchange(_parent, parent);
        lock.unlock();
        if (old && old != parent)
            forgetChild(*old, this);
    }

    RemoteObject _remote;

private:
    mutable std::mutex _mutex;
    std::shared_ptr<Parent> _parent;
};

/// Asks a parent for one child after another, until it has none.
template <class Child>
class ProxyEnumerator {
public:
    /// Null at the end; a later call asks at the next index all the same.
    [[nodiscard]] std::shared_ptr<Child> nextObject() { return _childAt(int(_index++)); }
    [[nodiscard]] std::vector<std::shared_ptr<Child>> allObjects()
    {
        std::vector<std::shared_ptr<Child>> all;
        while (auto child = nextObject())
            all.push_back(std::move(child));
        return all;
    }

protected:
    /// `childAt` keeps the parent alive.
    ProxyEnumerator(std::function<std::shared_ptr<Child>(int index)> childAt, std::uint32_t firstIndex)
        : _childAt(std::move(childAt))
        , _index(firstIndex)
    {
    }

private:
    std::function<std::shared_ptr<Child>(int index)> _childAt;
    std::uint32_t _index;
};

} // namespace lumavex

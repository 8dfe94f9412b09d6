#pragma once

#include <services/server/ServerObject.h>

#include <unordered_map>

namespace lumavex {

/// The objects that the client holds references to. An object keeps its proxy for life, and no
/// other object ever gets it, of this server or of a later one.
class ObjectTable {
public:
    /// Counts on from the last proxy in memory that the client keeps from server to server.
    void shareCounter(std::shared_ptr<SharedMemory> counter) { _counter = std::move(counter); }

    /// The object's proxy, with one more reference for the client. 0 for null, or when proxies have run out.
    [[nodiscard]] wire::Proxy retain(const std::shared_ptr<ServerObject>& object);
    void release(ServerObject& object);

    /// Null for a proxy that is unknown, or names another kind of object.
    template <class T = ServerObject>
    [[nodiscard]] std::shared_ptr<T> find(wire::Proxy proxy) const
    {
        auto entry = _objects.find(proxy);
        return entry == _objects.end() ? nullptr : std::dynamic_pointer_cast<T>(entry->second);
    }
    [[nodiscard]] std::size_t size() const { return _objects.size(); }
    /// Invalidates every object and lets go of it.
    void clear();

private:
    wire::Proxy nextProxy();

    std::unordered_map<wire::Proxy, std::shared_ptr<ServerObject>> _objects;
    std::shared_ptr<SharedMemory> _counter;
    wire::Proxy _lastProxy = 0;
};

} // namespace lumavex

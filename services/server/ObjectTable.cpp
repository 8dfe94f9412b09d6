/*
 * Counts the client's references to objects and numbers the objects. The first retain() gives an
 * object its proxy and puts it in the table; the release() that brings its count to 0 takes it
 * out, but the number stays with the object for a later retain().
 */
#include <services/server/ObjectTable.h>

#include <lumavex/platform/base/SharedMemory.h>

namespace lumavex {

wire::Proxy ObjectTable::nextProxy()
{
    std::atomic_ref last(_counter ? *reinterpret_cast<wire::Proxy*>(_counter->bytes().data()) : _lastProxy);
    // At its greatest value the counter stays put and gives 0, since wrapping round would repeat
    // old proxies.
    return last == std::numeric_limits<wire::Proxy>::max() ? 0 : ++last;
}

wire::Proxy ObjectTable::retain(const std::shared_ptr<ServerObject>& object)
{
    if (object && object->_proxy == 0)
        object->_proxy = nextProxy();
    if (!object || object->_proxy == 0)
        return 0;
    if (object->_references++ == 0)
        _objects[object->_proxy] = object;
    return object->_proxy;
}

void ObjectTable::release(ServerObject& object)
{
    if (object._references == 0)
        return;
    // Taken out first, as its destructor may come back to the table.
    if (--object._references == 0)
        auto node = _objects.extract(object._proxy);
}

void ObjectTable::clear()
{
    auto objects = std::exchange(_objects, {});
    // Counts are zeroed before the first invalidate(), so a release() that comes from one returns
    // early.
    for (const auto& [proxy, object] : objects)
        object->_references = 0;
    for (const auto& [proxy, object] : objects)
        object->invalidate();
}

} // namespace lumavex

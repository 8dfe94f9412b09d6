/*
 * Turns proxies into data references, one local object for each proxy, and has the server compare
 * two different ones.
 */
#include <lumavex/backends/legacy/RemoteDataReference.h>

namespace lumavex {

std::shared_ptr<LVDataReference> RemoteDataReference::withProxy(wire::Proxy proxy)
{
    return LumavexServerController::sharedServerController().adoptProxy(proxy, [proxy] {
        auto reference = std::make_shared<RemoteDataReference>(proxy);
        // This needs the finished shared_ptr, so the constructor can't do it.
        reference->_remote.setStandIn(reference);
        return reference;
    });
}

std::vector<std::shared_ptr<LVDataReference>> RemoteDataReference::withProxies(const wire::Proxies& proxies)
{
    std::vector<std::shared_ptr<LVDataReference>> references;
    for (wire::Proxy proxy : proxies.value_or(std::vector<wire::Proxy>())) {
        // Proxy 0 gives null and is left out: 5, 0, 7 become two references.
        if (auto reference = withProxy(proxy))
            references.push_back(std::move(reference));
    }
    return references;
}

bool RemoteDataReference::isEqual(const ZKObject& other) const
{
    const auto* reference = dynamic_cast<const RemoteDataReference*>(&other);
    // Only two distinct remote references cost a call.
    return reference == this || (reference && _remote.call(routine::isEqualToObject, reference->proxy()));
}

} // namespace lumavex

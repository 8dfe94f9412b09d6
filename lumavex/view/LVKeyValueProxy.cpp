/*
 * Relays reads, writes and change notices between the proxy's observers and its current target.
 * The first observer of a target key makes one registration with the target, whose notices are
 * repeated as the proxy's own, and the last observer to leave ends it. A second path serves target
 * keys that depend on the proxy's own keys: discovery records them in a map, and the will and did
 * overrides announce them too. Exchanging the target tears both paths down and builds them again
 * between the will and the did of each observed key.
 */
#include <lumavex/view/LVKeyValueProxy.h>

#include <lumavex/platform/base/KeyTable.h>
#include <lumavex/platform/base/ZKException.h>

namespace lumavex {
namespace {

std::string_view firstKeyOf(std::string_view keyPath) { return keyPath.substr(0, keyPath.find('.')); }

} // namespace

LVKeyValueProxy::~LVKeyValueProxy() { clearTargetSilently(); }

// Ends the subscriptions before the target is released, so nothing that it announces on its way
// out comes back through them. The entries and counts of the observed keys stay, and a later
// setTarget attaches them to the new target.
void LVKeyValueProxy::clearTargetSilently()
{
    _targetsTarget.reset();
    for (auto& [key, forwarded] : _observedProxiedKeys)
        forwarded.onTarget.reset();
    clearTriggerKeys();
    _target.reset();
}

const KeyTable& LVKeyValueProxy::keyTable() const
{
    static const KeyTable table(&ZKObject::keyTable(), {key("target", &LVKeyValueProxy::target)});
    return table;
}

bool LVKeyValueProxy::shouldProxyValueForKey(std::string_view key) const { return !keyTable().findKey(key); }

std::string LVKeyValueProxy::description() const
{
    return ZKObject::description() + " target = " + (_target ? _target->description() : "(null)");
}

Value LVKeyValueProxy::valueForKey(std::string_view key)
{
    if (!shouldProxyValueForKey(key))
        return ZKObject::valueForKey(key);
    if (!_target)
        throw ZKException(
            ZKUnknownKeyException, std::string(className()) + " has no target to read '" + std::string(key) + "' of");
    return _target->valueForKey(key);
}

void LVKeyValueProxy::setValue(const Value& value, std::string_view key)
{
    if (!shouldProxyValueForKey(key))
        return ZKObject::setValue(value, key);
    if (!_target)
        throw ZKException(
            ZKUnknownKeyException, std::string(className()) + " has no target to write '" + std::string(key) + "' of");
    _target->setValue(value, key);
}

std::vector<std::string> LVKeyValueProxy::keyPathsForValuesAffectingValueForKey(std::string_view key) const
{
    return shouldProxyValueForKey(key) ? std::vector<std::string> {}
                                       : ZKObject::keyPathsForValuesAffectingValueForKey(key);
}

std::vector<std::string> LVKeyValueProxy::targetKeyPathsForValuesAffectingValueForKey(std::string_view key) const
{
    // An inner proxy's own answer is empty for the keys that it passes on, so the question goes
    // down the chain instead.
    if (const auto* proxy = dynamic_cast<const LVKeyValueProxy*>(_target.get()))
        return proxy->targetKeyPathsForValuesAffectingValueForKey(key);
    return _target ? _target->keyPathsForValuesAffectingValueForKey(key) : std::vector<std::string> {};
}

Subscription LVKeyValueProxy::observe(std::string_view keyPath, ObservingOptions options, KeyChangeHandler handler)
{
    if (keyPath.find('.') != keyPath.npos || !shouldProxyValueForKey(keyPath))
        return ZKObject::observe(keyPath, options, std::move(handler));

    std::string key(keyPath);
    startForwarding(key);
    auto own = std::make_shared<Subscription>(ZKObject::observe(keyPath, options, std::move(handler)));
    // The proxy's own registration ends before the forwarding does. Held weakly, the proxy may be
    // gone by then, and there is no count left to lower.
    return Subscription([own, key, held = weak_from_this()] {
        own->reset();
        if (auto self = std::static_pointer_cast<LVKeyValueProxy>(held.lock()))
            self->stopForwarding(key);
    });
}

void LVKeyValueProxy::startForwarding(const std::string& key)
{
    auto& forwarded = _observedProxiedKeys[key];
    // Two observers of one key take the count from 0 to 2, but just the first registers with the
    // target. Without a target the registration is empty, and setTarget fills it in later.
    if (forwarded.observerCount++ == 0) {
        forwarded.onTarget = observeOnTarget(key);
        discoverTriggerKeysForKey(key);
    }
}

void LVKeyValueProxy::stopForwarding(const std::string& key)
{
    auto found = _observedProxiedKeys.find(key);
    if (found != _observedProxiedKeys.end() && --found->second.observerCount <= 0)
        _observedProxiedKeys.erase(found);
}

Subscription LVKeyValueProxy::observeOnTarget(const std::string& key)
{
    if (!_target)
        return {};
    return _target->observe(key, {.prior = true}, [key, held = weak_from_this()](const KeyChange& change) {
        auto self = held.lock();
        if (!self)
            return;
        if (change.isPrior)
            self->willChangeValueForKey(key);
        else
            self->didChangeValueForKey(key);
    });
}

void LVKeyValueProxy::willChangeValueForKey(std::string_view key)
{
    if (auto found = _proxiedKeysTriggeredByNonProxiedKeys.find(key);
        found != _proxiedKeysTriggeredByNonProxiedKeys.end()) {
        // Walks a copy, since an observer that hears the notice may alter the map. Dependents open
        // before the key and close after it, so the notices nest: will dependent, will key, did
        // key, did dependent.
        for (const auto dependents = found->second; const auto& dependent : dependents)
            ZKObject::willChangeValueForKey(dependent);
    }
    ZKObject::willChangeValueForKey(key);
}

void LVKeyValueProxy::didChangeValueForKey(std::string_view key)
{
    ZKObject::didChangeValueForKey(key);
    if (auto found = _proxiedKeysTriggeredByNonProxiedKeys.find(key);
        found != _proxiedKeysTriggeredByNonProxiedKeys.end()) {
        for (const auto dependents = found->second; const auto& dependent : dependents)
            ZKObject::didChangeValueForKey(dependent);
    }
}

void LVKeyValueProxy::discoverTriggerKeysForKey(const std::string& key)
{
    // A key already in the set ends the walk, which also stops keys that depend on each other in a
    // circle.
    if (!_proxiedKeysAnalyzedForTriggers.insert(key).second)
        return;
    for (const auto& keyPath : targetKeyPathsForValuesAffectingValueForKey(key)) {
        std::string component(firstKeyOf(keyPath));
        if (shouldProxyValueForKey(component))
            discoverTriggerKeysForKey(component);
        else
            _proxiedKeysTriggeredByNonProxiedKeys[component].insert(key);
    }
}

void LVKeyValueProxy::clearTriggerKeys()
{
    // Both go together: a key left in the analyzed set would be skipped by the next discovery, and
    // its triggers lost.
    _proxiedKeysAnalyzedForTriggers.clear();
    _proxiedKeysTriggeredByNonProxiedKeys.clear();
}

void LVKeyValueProxy::rediscoverTriggerKeys()
{
    clearTriggerKeys();
    for (const auto& key : observedKeys())
        discoverTriggerKeysForKey(key);
}

std::vector<std::string> LVKeyValueProxy::observedKeys() const
{
    std::vector<std::string> keys;
    keys.reserve(_observedProxiedKeys.size());
    for (const auto& [key, forwarded] : _observedProxiedKeys)
        keys.push_back(key);
    return keys;
}

void LVKeyValueProxy::setTarget(std::shared_ptr<ZKObject> target)
{
    if (target == _target)
        return;
    ChangingKey changingTarget(*this, "target");
    // One list serves both rounds of notices, so observers that come or go meanwhile can't leave a
    // will without its did. The will goes out while the old target still answers, the did once the
    // new one does.
    const auto keys = observedKeys();
    for (const auto& key : keys)
        willChangeValueForKey(key);

    _targetsTarget.reset();
    for (auto& [key, forwarded] : _observedProxiedKeys)
        forwarded.onTarget.reset();
    clearTriggerKeys();
    std::swap(_target, target);
    for (const auto& key : keys)
        discoverTriggerKeysForKey(key);

    if (_target) {
        if (std::dynamic_pointer_cast<LVKeyValueProxy>(_target)) {
            // The dependencies come from the end of the chain, so they are worked out again when
            // the inner proxy gets another target.
            _targetsTarget = _target->observe("target", {}, [held = weak_from_this()](const KeyChange&) {
                if (auto self = std::static_pointer_cast<LVKeyValueProxy>(held.lock()))
                    self->rediscoverTriggerKeys();
            });
        }
        for (auto& [key, forwarded] : _observedProxiedKeys)
            forwarded.onTarget = observeOnTarget(key);
    }
    for (const auto& key : keys)
        didChangeValueForKey(key);
    // The old target goes last, after everything that it might announce on its way out.
    target.reset();
}

} // namespace lumavex

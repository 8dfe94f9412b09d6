#pragma once

#include <lumavex/platform/base/ZKObject.h>

#include <map>
#include <set>

namespace lumavex {

/// Stands in front of a target object for reading, writing and observing keys. The keys of the proxy's own key
/// table are its own; every other key is the target's, and the target's change notices for it reach the proxy's
/// observers as the proxy's. The target may be exchanged while observers stay registered: they hear one change of
/// each key that they observe. A target may itself be a proxy. Main thread only.
class LVKeyValueProxy : public ZKObject {
public:
    LVKeyValueProxy() = default;
    ~LVKeyValueProxy() override;

    /// Whether the key goes to the target: true unless the proxy's own key table has it.
    [[nodiscard]] virtual bool shouldProxyValueForKey(std::string_view key) const;

    [[nodiscard]] const std::shared_ptr<ZKObject>& target() const { return _target; }
    /// Retains the target. Observers of the keys that go to it hear a change of each.
    virtual void setTarget(std::shared_ptr<ZKObject> target);

    /// The key paths on which the target says the key depends; along a chain of proxies, the last object's answer.
    [[nodiscard]] std::vector<std::string> targetKeyPathsForValuesAffectingValueForKey(std::string_view key) const;

    [[nodiscard]] std::string description() const override;
    [[nodiscard]] const KeyTable& keyTable() const override;
    /// A key of the target without a target raises ZKUnknownKeyException.
    [[nodiscard]] Value valueForKey(std::string_view key) override;
    void setValue(const Value& value, std::string_view key) override;
    /// The target's own notices already cover what its keys depend on.
    [[nodiscard]] std::vector<std::string> keyPathsForValuesAffectingValueForKey(std::string_view key) const override;
    Subscription observe(std::string_view keyPath, ObservingOptions options, KeyChangeHandler handler) override;
    /// A change of one of the proxy's own keys is also one of the target's keys that the target computes from it.
    void willChangeValueForKey(std::string_view key) override;
    void didChangeValueForKey(std::string_view key) override;

protected:
    /// The target is let go without notices; a subclass that must hear of it clears the target in its own destructor.
    void clearTargetSilently();

private:
    /// The proxy's registration with the target for one key, and how many observe it through the proxy.
    struct Forwarded {
        int observerCount = 0;
        Subscription onTarget;
    };

    void startForwarding(const std::string& key);
    void stopForwarding(const std::string& key);
    [[nodiscard]] Subscription observeOnTarget(const std::string& key);
    void discoverTriggerKeysForKey(const std::string& key);
    void clearTriggerKeys();
    void rediscoverTriggerKeys();
    [[nodiscard]] std::vector<std::string> observedKeys() const;

    std::shared_ptr<ZKObject> _target;
    /// From a key of the proxy's own to the target's keys that depend on it.
    std::map<std::string, std::set<std::string>, std::less<>> _proxiedKeysTriggeredByNonProxiedKeys;
    std::set<std::string, std::less<>> _proxiedKeysAnalyzedForTriggers;
    std::map<std::string, Forwarded, std::less<>> _observedProxiedKeys;
    /// While the target is a proxy: its changes of target.
    Subscription _targetsTarget;
};

} // namespace lumavex

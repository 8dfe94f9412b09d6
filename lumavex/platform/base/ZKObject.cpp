#include <lumavex/platform/base/ZKObject.h>

#include <lumavex/platform/base/KeyObservers.h>
#include <lumavex/platform/base/KeyTable.h>
#include <lumavex/platform/base/ZKException.h>

#include <cxxabi.h>
#include <fmt/format.h>
#include <thread>

namespace lumavex {
namespace {

/// The first key of a path, and the rest.
std::pair<std::string_view, std::string_view> splitKeyPath(std::string_view keyPath)
{
    auto dot = keyPath.find('.');
    return {keyPath.substr(0, dot), dot == keyPath.npos ? "" : keyPath.substr(dot + 1)};
}

Value valueAlong(const Value& start, std::string_view keyPath)
{
    if (keyPath.empty())
        return start;
    if (auto object = start.objectValue(); object && start != Value::null())
        return object->valueForKeyPath(keyPath);
    auto [key, rest] = splitKeyPath(keyPath);
    return valueAlong(start.dictionaryValue()[key], rest);
}

[[noreturn]] void raiseUnknownKey(const ZKObject& object, std::string_view verb, std::string_view key)
{
    throw ZKException(ZKUnknownKeyException, fmt::format("{} cannot {} the key '{}'", object.className(), verb, key));
}

/// One observer of one key path. It listens to the first key, and observes the rest of the path on
/// whichever object that key holds.
class PathObservation : public std::enable_shared_from_this<PathObservation> {
public:
    PathObservation(ZKObject& root, std::string_view keyPath, ObservingOptions options, KeyChangeHandler handler)
        : _root(root)
        , _rootOwner(root.weak_from_this())
        , _isRootShared(!_rootOwner.expired())
        , _keyPath(keyPath)
        , _options(options)
        , _handler(std::move(handler))
    {
    }

    void start()
    {
        auto [key, rest] = splitKeyPath(_keyPath);
        if (rest.empty())
            _first = KeyObservers::listen(_root, key, listener());
        else // Through `observe`, so that an object that stands in for another learns of the interest.
            _first = _root.observe(key, {.prior = true}, changeHandler());
        attachRest();
        if (_options.initial)
            _handler({.newValue = valueIf(_options.newValue)});
    }

    void end() { _hasEnded = true; }

private:
    struct OpenChange {
        int depth = 0;
        Value oldValue;
    };

    KeyObservers::Listener listener()
    {
        return [held = weak_from_this()](bool isPrior) {
            if (auto self = held.lock())
                self->hear(isPrior);
        };
    }

    KeyChangeHandler changeHandler()
    {
        return [listener = listener()](const KeyChange& change) { listener(change.isPrior); };
    }

    Value valueIf(bool isWanted) { return isWanted ? _root.valueForKeyPath(_keyPath) : Value(); }

    void hear(bool isPrior)
    {
        auto keepAlive = _rootOwner.lock();
        if (_hasEnded || (_isRootShared && !keepAlive))
            return;
        if (isPrior)
            willChange();
        else
            didChange();
    }

    void willChange()
    {
        Value oldValue = valueIf(_options.oldValue);
        {
            std::scoped_lock lock(_mutex);
            OpenChange& change = _openChanges[std::this_thread::get_id()];
            if (change.depth++ > 0)
                return;
            change.oldValue = oldValue;
        }
        if (_options.prior)
            _handler({.oldValue = std::move(oldValue), .isPrior = true});
    }

    void didChange()
    {
        Value oldValue;
        {
            std::scoped_lock lock(_mutex);
            if (auto change = _openChanges.find(std::this_thread::get_id()); change != _openChanges.end()) {
                if (--change->second.depth > 0)
                    return;
                oldValue = std::move(change->second.oldValue);
                _openChanges.erase(change);
            }
        }
        attachRest();
        _handler({.newValue = valueIf(_options.newValue), .oldValue = std::move(oldValue)});
    }

    void attachRest()
    {
        auto [key, rest] = splitKeyPath(_keyPath);
        if (rest.empty())
            return;
        auto next = _root.valueForKey(key).objectValue();
        {
            std::scoped_lock lock(_mutex);
            if (next && _next.lock() == next)
                return;
            _next = next;
        }
        Subscription subscription = next ? next->observe(rest, {.prior = true}, changeHandler()) : Subscription();
        std::scoped_lock lock(_mutex);
        std::swap(_rest, subscription);
    }

    ZKObject& _root;
    const std::weak_ptr<ZKObject> _rootOwner;
    const bool _isRootShared;
    const std::string _keyPath;
    const ObservingOptions _options;
    const KeyChangeHandler _handler;
    std::atomic<bool> _hasEnded = false;

    std::mutex _mutex;
    std::map<std::thread::id, OpenChange> _openChanges;
    std::weak_ptr<ZKObject> _next;
    Subscription _first;
    Subscription _rest;
};

} // namespace

ZKObject::~ZKObject() { delete _keyObservers.load(); }

std::string ZKObject::className() const
{
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, nullptr), std::free);
    std::string_view name = demangled ? demangled.get() : typeid(*this).name();
    auto scope = name.rfind("::", name.find('<'));
    return std::string(scope == name.npos ? name : name.substr(scope + 2));
}

std::string ZKObject::description() const { return fmt::format("<{}: {}>", className(), fmt::ptr(this)); }
bool ZKObject::isEqual(const ZKObject& other) const { return this == &other; }
std::size_t ZKObject::hash() const { return std::hash<const ZKObject*> {}(this); }
std::optional<double> ZKObject::numericValue() const { return std::nullopt; }

void ZKObject::encodeWithCoder(ZKCoder&) const
{
    throw ZKException(ZKInvalidArgumentException, className() + " cannot be archived");
}

const KeyTable& ZKObject::keyTable() const
{
    static const auto& table = *new KeyTable(nullptr, {});
    return table;
}

Value ZKObject::valueForKey(std::string_view key)
{
    const auto* entry = keyTable().findKey(key);
    if (!entry)
        raiseUnknownKey(*this, "read", key);
    return entry->get(*this);
}

void ZKObject::setValue(const Value& value, std::string_view key)
{
    const auto* entry = keyTable().findKey(key);
    if (!entry || !entry->set)
        raiseUnknownKey(*this, "write", key);
    entry->set(*this, value);
}

Value ZKObject::valueForKeyPath(std::string_view keyPath)
{
    auto [key, rest] = splitKeyPath(keyPath);
    return valueAlong(valueForKey(key), rest);
}

void ZKObject::setValueForKeyPath(const Value& value, std::string_view keyPath)
{
    auto [key, rest] = splitKeyPath(keyPath);
    if (rest.empty())
        setValue(value, key);
    else if (auto next = valueForKey(key).objectValue())
        next->setValueForKeyPath(value, rest);
}

std::vector<std::string> ZKObject::keyPathsForValuesAffectingValueForKey(std::string_view key) const
{
    const auto* entry = keyTable().findKey(key);
    return entry ? entry->affectingKeyPaths : std::vector<std::string> {};
}

bool ZKObject::respondsToAction(std::string_view action) const { return keyTable().findAction(action); }

bool ZKObject::performAction(std::string_view action, const std::shared_ptr<ZKObject>& sender)
{
    const auto* entry = keyTable().findAction(action);
    if (entry)
        entry->perform(*this, sender);
    return entry;
}

Subscription ZKObject::observe(std::string_view keyPath, ObservingOptions options, KeyChangeHandler handler)
{
    auto observation = std::make_shared<PathObservation>(*this, keyPath, options, std::move(handler));
    observation->start();
    return Subscription([observation] { observation->end(); });
}

void ZKObject::willChangeValueForKey(std::string_view key) { KeyObservers::announce(*this, key, true); }
void ZKObject::didChangeValueForKey(std::string_view key) { KeyObservers::announce(*this, key, false); }

ChangingKey::ChangingKey(ZKObject& object, std::string_view key)
    : _object(object)
    , _key(key)
{
    _object.willChangeValueForKey(_key);
}

ChangingKey::~ChangingKey()
{
    runCatching([this] { _object.didChangeValueForKey(_key); });
}

} // namespace lumavex

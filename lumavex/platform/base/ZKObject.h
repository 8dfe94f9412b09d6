#pragma once

#include <lumavex/platform/base/Subscription.h>
#include <lumavex/platform/base/Value.h>

#include <atomic>
#include <functional>
#include <memory>

namespace lumavex {

class KeyObservers;
class KeyTable;
class ZKCoder;
class ZKDecoder;

/// What an observer of a key asks for, beyond a call after each change.
struct ObservingOptions {
    bool newValue = false;
    bool oldValue = false;
    /// A call at once, from `observe`.
    bool initial = false;
    /// A call before each change too.
    bool prior = false;
};

struct KeyChange {
    Value newValue;
    Value oldValue;
    bool isPrior = false;
};

using KeyChangeHandler = std::function<void(const KeyChange&)>;

/// The root of the classes whose objects can be held in a Value, post notifications, be archived,
/// and be read, written and observed by key. Objects are owned through std::shared_ptr.
class ZKObject : public std::enable_shared_from_this<ZKObject> {
public:
    ZKObject() = default;
    ZKObject(const ZKObject&) = delete;
    ZKObject& operator=(const ZKObject&) = delete;
    virtual ~ZKObject();

    /// The C++ name of the object's class, without its namespace.
    [[nodiscard]] virtual std::string className() const;
    [[nodiscard]] virtual std::string description() const;
    /// Identity, unless the class says otherwise.
    [[nodiscard]] virtual bool isEqual(const ZKObject& other) const;
    [[nodiscard]] virtual std::size_t hash() const;
    /// An object that stands for a number answers it here, and a Value reads it as that number.
    [[nodiscard]] virtual std::optional<double> numericValue() const;

    /// Classes that can be archived override this; the root raises ZKInvalidArgumentException.
    virtual void encodeWithCoder(ZKCoder& coder) const;

    // Keys and actions. A class lists its own in a KeyTable; an unknown key raises ZKUnknownKeyException.

    [[nodiscard]] virtual const KeyTable& keyTable() const;
    [[nodiscard]] virtual Value valueForKey(std::string_view key);
    virtual void setValue(const Value& value, std::string_view key);
    /// A path is keys joined by dots, through objects and dictionaries. Nil on the way gives nil.
    [[nodiscard]] Value valueForKeyPath(std::string_view keyPath);
    void setValueForKeyPath(const Value& value, std::string_view keyPath);
    [[nodiscard]] virtual std::vector<std::string> keyPathsForValuesAffectingValueForKey(std::string_view key) const;
    [[nodiscard]] virtual bool respondsToAction(std::string_view action) const;
    /// False when the class has no such action.
    virtual bool performAction(std::string_view action, const std::shared_ptr<ZKObject>& sender);

    // Observing. Any thread may observe and announce; handlers run on the thread that announces.

    /// Follows the path as the objects along it are replaced, and the keys that it depends on.
    virtual Subscription observe(std::string_view keyPath, ObservingOptions options, KeyChangeHandler handler);
    /// Setters announce their own changes, in pairs; a ChangingKey does both. Pairs may nest, and
    /// observers hear of the outermost.
    virtual void willChangeValueForKey(std::string_view key);
    virtual void didChangeValueForKey(std::string_view key);

private:
    friend class KeyObservers;
    std::atomic<KeyObservers*> _keyObservers = nullptr;
};

/// Announces that a key changes during this object's scope.
class [[nodiscard]] ChangingKey {
public:
    ChangingKey(ZKObject& object, std::string_view key);
    ChangingKey(const ChangingKey&) = delete;
    ~ChangingKey();

private:
    ZKObject& _object;
    std::string_view _key;
};

/// Stores a value that differs from the field's, announcing the change of the key around it. False when they were
/// equal, and nothing was announced.
template <class T>
bool storeIfChanged(ZKObject& object, T& field, T value, std::string_view key)
{
    if (value == field)
        return false;
    ChangingKey change(object, key);
    field = std::move(value);
    return true;
}

/// The owner of `object`, with its type: `shared(this)`. Null during construction and destruction.
template <class T>
[[nodiscard]] std::shared_ptr<T> shared(T* object)
{
    auto owner = object ? object->weak_from_this().lock() : nullptr;
    return owner ? std::shared_ptr<T>(std::move(owner), object) : nullptr;
}

template <class T>
[[nodiscard]] std::weak_ptr<T> weak(T* object)
{
    return shared(object);
}

namespace detail {

template <class Function, class T, class... Arguments>
void invokeWithArgumentsIfTaken(const Function& function, T& object, Arguments&&... arguments)
{
    if constexpr (std::is_invocable_v<const Function&, T&, Arguments...>)
        std::invoke(function, object, std::forward<Arguments>(arguments)...);
    else
        std::invoke(function, object);
}

} // namespace detail

/// A callback that holds `object` weakly: it calls `function(*object, arguments...)`, or nothing once
/// the object is gone. `function` may be a member pointer. Not for use during construction.
template <class T, class Function>
[[nodiscard]] auto weakly(T* object, Function function)
{
    return [held = weak(object), function = std::move(function)](auto&&... arguments) {
        if (auto strong = held.lock())
            detail::invokeWithArgumentsIfTaken(function, *strong, std::forward<decltype(arguments)>(arguments)...);
    };
}

/// Lets any C++ value, a callback for instance, travel in a Value.
template <class T>
struct Boxed final : ZKObject {
    explicit Boxed(T boxed)
        : value(std::move(boxed))
    {
    }
    const T value;
};

} // namespace lumavex

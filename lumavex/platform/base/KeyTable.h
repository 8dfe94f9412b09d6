#pragma once

#include <lumavex/platform/base/ZKObject.h>

namespace lumavex {

/// The keys and actions of one class:
///
///     const KeyTable& Dial::keyTable() const
///     {
///         static const KeyTable table(&ZKControl::keyTable(),
///             {key("angle", &Dial::angle, &Dial::setAngle), key("isUpright",
///             &Dial::isUpright).dependingOn({"angle"})}, {action("reset:", &Dial::reset)});
///         return table;
///     }
class KeyTable {
public:
    struct Key {
        std::string_view name;
        std::function<Value(ZKObject&)> get;
        /// Unset for a key that can only be read.
        std::function<void(ZKObject&, const Value&)> set;
        std::vector<std::string> affectingKeyPaths;

        /// Observers of this key also hear of changes to those key paths.
        [[nodiscard]] Key dependingOn(std::vector<std::string> keyPaths) &&;
    };

    struct Action {
        std::string_view name;
        std::function<void(ZKObject&, const std::shared_ptr<ZKObject>& sender)> perform;
    };

    KeyTable(const KeyTable* inherited, std::vector<Key> keys, std::vector<Action> actions = {});

    /// These search the inherited tables too.
    [[nodiscard]] const Key* findKey(std::string_view name) const;
    [[nodiscard]] const Action* findAction(std::string_view name) const;

private:
    const KeyTable* _inherited;
    std::vector<Key> _keys;
    std::vector<Action> _actions;
};

/// A key that is read by a member function.
template <class T, class Getter>
[[nodiscard]] KeyTable::Key key(std::string_view name, Getter T::* getter)
{
    return {name, [getter](ZKObject& object) { return Value(std::invoke(getter, static_cast<T&>(object))); }};
}

/// A key that is also written. The setter's argument is converted by `Value::to`.
template <class T, class Getter, class S, class Argument>
[[nodiscard]] KeyTable::Key key(std::string_view name, Getter T::* getter, void (S::*setter)(Argument))
{
    auto entry = key(name, getter);
    entry.set = [setter](ZKObject& object, const Value& value) {
        (static_cast<S&>(object).*setter)(value.to<std::remove_cvref_t<Argument>>());
    };
    return entry;
}

/// An action that is a member function, which may take the sender.
template <class T, class Method>
[[nodiscard]] KeyTable::Action action(std::string_view name, Method T::* method)
{
    return {name, [method](ZKObject& object, [[maybe_unused]] const std::shared_ptr<ZKObject>& sender) {
                if constexpr (std::is_invocable_v<Method T::*, T&>)
                    (static_cast<T&>(object).*method)();
                else
                    (static_cast<T&>(object).*method)(sender);
            }};
}

} // namespace lumavex

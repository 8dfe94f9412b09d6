#include <lumavex/platform/base/KeyTable.h>

#include <algorithm>

namespace lumavex {

KeyTable::Key KeyTable::Key::dependingOn(std::vector<std::string> keyPaths) &&
{
    affectingKeyPaths = std::move(keyPaths);
    return std::move(*this);
}

KeyTable::KeyTable(const KeyTable* inherited, std::vector<Key> keys, std::vector<Action> actions)
    : _inherited(inherited)
    , _keys(std::move(keys))
    , _actions(std::move(actions))
{
}

const KeyTable::Key* KeyTable::findKey(std::string_view name) const
{
    if (auto found = std::ranges::find(_keys, name, &Key::name); found != _keys.end())
        return &*found;
    return _inherited ? _inherited->findKey(name) : nullptr;
}

const KeyTable::Action* KeyTable::findAction(std::string_view name) const
{
    if (auto found = std::ranges::find(_actions, name, &Action::name); found != _actions.end())
        return &*found;
    return _inherited ? _inherited->findAction(name) : nullptr;
}

} // namespace lumavex

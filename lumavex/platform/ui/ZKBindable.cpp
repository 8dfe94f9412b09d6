/*
 * Keeps keys of one object in step with key paths of others. Binding starts an observation and
 * pulls the value at once, each change pulls it again, and committing writes the other way. Nil
 * and markers are swapped for a placeholder when pulled.
 */
#include <lumavex/platform/ui/ZKBindable.h>

namespace lumavex {
namespace {

class Marker final : public ZKObject {
public:
    explicit Marker(std::string_view name)
        : _name(name)
    {
    }

    std::string description() const override { return std::string(_name); }
    Value valueForKey(std::string_view) override { return shared(this); }
    // Ignores writes, so committing a value to a marker changes nothing.
    void setValue(const Value&, std::string_view) override { }

private:
    // Not owned, so the name must outlive the marker; a string literal does.
    const std::string_view _name;
};

} // namespace

Value ZKNoSelectionMarker()
{
    static const auto marker = std::make_shared<Marker>("<no selection>");
    return marker;
}

bool ZKIsControllerMarker(const Value& value) { return value.object<Marker>() != nullptr; }

void ZKBindable::bind(std::string_view binding, std::shared_ptr<ZKObject> observed, std::string_view keyPath)
{
    // Comes before the null check, so binding to null removes the earlier binding.
    unbind(binding);
    if (!observed)
        return;
    // The callback outlives this call, so it needs its own copy of the name.
    const std::string name(binding);
    auto observation
        = observed->observe(keyPath, {}, weakly(this, [name](ZKBindable& self) { self.pullBinding(name); }));
    // Must be stored before the pull below, which looks the binding up by name.
    _bindings[name] = {std::move(observed), std::string(keyPath), std::move(observation)};
    pullBinding(name);
}

void ZKBindable::unbind(std::string_view binding) { _bindings.erase(std::string(binding)); }

Dictionary ZKBindable::infoForBinding(std::string_view binding) const
{
    const auto found = _bindings.find(binding);
    if (found == _bindings.end())
        return {};
    return {{ZKObservedObjectKey, found->second.observed}, {ZKObservedKeyPathKey, found->second.keyPath}};
}

void ZKBindable::commitBinding(std::string_view binding)
{
    const Dictionary info = infoForBinding(binding);
    // Without a binding the dictionary is empty and nothing is written.
    if (const auto observed = info[ZKObservedObjectKey].objectValue())
        observed->setValueForKeyPath(valueForKey(binding), info[ZKObservedKeyPathKey].stringValue());
}

void ZKBindable::pullBinding(const std::string& name)
{
    const auto found = _bindings.find(name);
    if (found == _bindings.end())
        return;
    const Value value = found->second.observed->valueForKeyPath(found->second.keyPath);
    setValue(value.isNil() || ZKIsControllerMarker(value) ? defaultPlaceholderForMarker(value, name) : value, name);
}

} // namespace lumavex

/*
 * Carries sample buffers from unit to unit and keeps each unit's properties. A buffer enters
 * through accept, which drops it unless the unit runs, and goes on to receive; emit then calls
 * accept on the connected units, on the same thread. Both store a changed format as StreamFormat,
 * so listeners hear of it before the buffer moves on. Properties, listeners and last formats share
 * _propertiesLock, connections have _downstreamLock, and neither is held here while listeners, the
 * render notification or other units are called.
 */
#include <lumavex/platform/devices/MediaUnit.h>

namespace lumavex {
namespace {

constexpr std::uint32_t scopeBit(std::uint32_t scope) { return 1u << scope; }

bool sameFormat(const TLFormatDescriptionRef& a, const TLFormatDescriptionRef& b)
{
    // Two nulls count as the same, a null and a format as different. Equal contents in a new
    // object are no change, which spares the listeners a call.
    return a == b || (a && b && *a == *b);
}

} // namespace

MediaUnit::MediaUnit(GraphUnitCode code)
    : _code(code)
{
    _rules = {
        {graph::StreamFormat, scopeBit(kGraphInputScope) | scopeBit(kGraphOutputScope), true},
        {graph::LastRenderError, scopeBit(kGraphGlobalScope), true},
        {graph::RenderNotification, scopeBit(kGraphGlobalScope)},
        {graph::WantsRenderNotifications, scopeBit(kGraphGlobalScope)},
    };
}

MediaUnit::~MediaUnit() = default;

void MediaUnit::declareProperties(std::initializer_list<PropertyRule> rules)
{
    // ruleFor takes the first match, so a rule added here can't override a base rule for the same
    // number and scope. It also reads the list without a lock, so declare in the constructor, as
    // MixerUnit does.
    _rules.insert(_rules.end(), rules.begin(), rules.end());
}

const MediaUnit::PropertyRule* MediaUnit::ruleFor(GraphProperty property) const
{
    // Must come before scopeBit, whose shift is undefined for a scope of 32 or more. The element
    // isn't checked at all.
    if (property.scope > kGraphOutputScope)
        return nullptr;
    for (auto& rule : _rules)
        if (rule.number == property.number && (rule.scopes & scopeBit(property.scope)))
            return &rule;
    return nullptr;
}

Errstat MediaUnit::hasProperty(GraphProperty property) const
{
    return ruleFor(property) ? noErr : kGraphUnknownPropertyError;
}

Errstat MediaUnit::getProperty(GraphProperty property, Value& value) const
{
    if (!ruleFor(property))
        return kGraphUnknownPropertyError;
    // A declared property that was never stored reads as an empty Value, still with noErr.
    value = this->property(property);
    return noErr;
}

Errstat MediaUnit::setProperty(GraphProperty property, const Value& value)
{
    auto* rule = ruleFor(property);
    if (!rule)
        return kGraphUnknownPropertyError;
    if (rule->isReadOnly)
        return kGraphPropertyNotWritable;
    if (property.number == graph::RenderNotification) {
        auto notification = value.object<GraphRenderNotification>();
        if (!value.isNil() && !notification)
            return kGraphInvalidPropertyValue;
        std::lock_guard lock(_propertiesLock);
        _renderNotification = notification;
    }
    if (auto status = propertyWillChange(property, value))
        return status;
    // Listeners run in here, before propertyDidChange. A unit that stores an adjusted value from
    // there, as the mixer does with its merged volumes, makes them run a second time.
    storeProperty(property, value);
    propertyDidChange(property, value);
    return noErr;
}

void MediaUnit::storeProperty(GraphProperty property, Value value)
{
    {
        std::lock_guard lock(_propertiesLock);
        _properties[{property.number, property.scope, property.element}] = std::move(value);
    }
    notifyListeners(property);
}

Value MediaUnit::property(GraphProperty property) const
{
    std::lock_guard lock(_propertiesLock);
    auto found = _properties.find({property.number, property.scope, property.element});
    return found == _properties.end() ? Value() : found->second;
}

Subscription MediaUnit::addPropertyListener(GraphProperty property, std::function<void()> listener)
{
    auto shared = std::make_shared<std::function<void()>>(std::move(listener));
    {
        std::lock_guard lock(_propertiesLock);
        _listeners.push_back({property, shared});
    }
    // Weak, so that a subscription doesn't keep the unit alive. The raw pointer is only compared,
    // never called, because std::function objects can't be compared with each other.
    std::weak_ptr<MediaUnit> weakSelf = self();
    return Subscription([weakSelf, raw = shared.get()] {
        if (auto unit = weakSelf.lock()) {
            std::lock_guard lock(unit->_propertiesLock);
            std::erase_if(unit->_listeners, [raw](const Listener& listener) { return listener.listener.get() == raw; });
        }
    });
}

void MediaUnit::notifyListeners(GraphProperty property)
{
    // Shared pointers keep a function alive through its call even when it ends its own
    // subscription.
    std::vector<std::shared_ptr<std::function<void()>>> due;
    {
        std::lock_guard lock(_propertiesLock);
        for (auto& listener : _listeners)
            if (listener.property.number == property.number && listener.property.scope == property.scope
                && listener.property.element == property.element)
                due.push_back(listener.listener);
    }
    // Called with no lock held, so that a listener may read the property or remove itself.
    for (auto& listener : due)
        (*listener)();
}

void MediaUnit::accept(std::uint32_t input, const TLSampleBuffer& buffer)
{
    if (!_running.load())
        return;
    bool changed = false;
    {
        std::lock_guard lock(_propertiesLock);
        // An input's first buffer finds null here, so any format it has counts as a change. A
        // buffer without a format leaves the last one in place.
        auto& format = _formats[{kGraphInputScope, input}];
        if (buffer.format && !sameFormat(format, buffer.format)) {
            format = buffer.format;
            changed = true;
        }
    }
    if (changed)
        storeProperty(
            {graph::StreamFormat, kGraphInputScope, input}, Value(std::make_shared<GraphFormat>(buffer.format)));
    receive(input, buffer);
}

void MediaUnit::emit(std::uint32_t output, const TLSampleBuffer& buffer)
{
    bool changed = false;
    std::shared_ptr<const GraphRenderNotification> notification;
    {
        std::lock_guard lock(_propertiesLock);
        auto& format = _formats[{kGraphOutputScope, output}];
        if (buffer.format && !sameFormat(format, buffer.format)) {
            format = buffer.format;
            changed = true;
        }
        notification = _renderNotification;
    }
    if (changed)
        storeProperty(
            {graph::StreamFormat, kGraphOutputScope, output}, Value(std::make_shared<GraphFormat>(buffer.format)));
    if (notification && notification->notify)
        notification->notify(buffer);

    // Strong pointers keep the targets alive once the lock is released. Each target carries the
    // buffer as far as this thread goes before the next one gets it.
    std::vector<std::pair<std::shared_ptr<MediaUnit>, std::uint32_t>> targets;
    {
        std::lock_guard lock(_downstreamLock);
        for (auto& downstream : _downstream)
            if (downstream.output == output)
                if (auto unit = downstream.unit.lock())
                    targets.emplace_back(std::move(unit), downstream.input);
    }
    for (auto& [unit, input] : targets)
        unit->accept(input, buffer);
}

std::shared_ptr<MediaUnit> MediaUnit::upstream(std::uint32_t input) const
{
    std::lock_guard lock(_downstreamLock);
    auto found = _upstream.find(input);
    // Null means either that nothing is connected or that the unit is gone.
    return found == _upstream.end() ? nullptr : found->second.lock();
}

} // namespace lumavex

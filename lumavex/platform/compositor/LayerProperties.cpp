/*
 * Works out where a layer lies in its superlayer and how it looks while animations run. A table
 * pairs each key that can be animated with a getter and a setter that go through Value, and both
 * animatableValue and animatedBy look their keys up there. The stored properties are left alone:
 * animatedBy changes and returns a copy.
 */
#include <lumavex/platform/compositor/LayerProperties.h>

#include <algorithm>

namespace lumavex {
namespace {

struct AnimatableProperty {
    std::string_view key;
    Value (*get)(const LayerProperties&);
    void (*set)(LayerProperties&, const Value&);
};

template <auto member>
constexpr AnimatableProperty animatable(std::string_view key)
{
    return {key, [](const LayerProperties& properties) { return Value(properties.*member); },
        [](LayerProperties& properties, const Value& value) {
            // A value of the wrong type leaves the property as it was. The member is a template
            // argument, so the lambdas capture nothing and can become plain function pointers.
            auto& property = properties.*member;
            property = value.as<std::remove_reference_t<decltype(property)>>().value_or(property);
        }};
}

constexpr AnimatableProperty animatableProperties[] {
    animatable<&LayerProperties::position>("position"),
    animatable<&LayerProperties::bounds>("bounds"),
    animatable<&LayerProperties::transform>("transform"),
    animatable<&LayerProperties::opacity>("opacity"),
    animatable<&LayerProperties::cornerRadius>("cornerRadius"),
    animatable<&LayerProperties::backgroundColor>("backgroundColor"),
};

const AnimatableProperty* findProperty(std::string_view key)
{
    const auto* found = std::ranges::find(animatableProperties, key, &AnimatableProperty::key);
    return found == std::end(animatableProperties) ? nullptr : found;
}

} // namespace

DWAffineTransform LayerProperties::placement() const
{
    // The anchor is the point that lands on position and that transform turns about: with bounds
    // of 100 by 50 at the origin and an anchor of 0.5, 0.5, it is (50, 25).
    const DWPoint anchor = bounds.origin + DWPoint {anchorPoint.x * bounds.width(), anchorPoint.y * bounds.height()};
    const DWAffineTransform flip
        = isGeometryFlipped ? DWAffineTransform {1, 0, 0, -1, 0, bounds.minY() + bounds.maxY()} : DWAffineTransform {};
    return flip.then(DWAffineTransform::translation(-anchor.x, -anchor.y))
        .then(transform)
        .then(DWAffineTransform::translation(position.x, position.y));
}

Value LayerProperties::animatableValue(std::string_view key) const
{
    const AnimatableProperty* property = findProperty(key);
    return property ? property->get(*this) : Value();
}

LayerProperties LayerProperties::animatedBy(const std::vector<RunningAnimation>& animations, HostTime time) const
{
    LayerProperties seen = *this;
    for (const RunningAnimation& running : animations) {
        const AnimatableProperty* property = findProperty(running.animation.keyPath);
        if (!property || running.isOverAt(time))
            continue;
        RZBasicAnimation animation = running.animation;
        // A nil end is read from the stored properties, not from seen, so animations of one key
        // don't build on each other; the last in the list that is still running wins.
        for (Value* end : {&animation.fromValue, &animation.toValue}) {
            if (end->isNil())
                *end = property->get(*this);
        }
        property->set(seen, animation.valueAfter(running.secondsAt(time)));
    }
    return seen;
}

} // namespace lumavex

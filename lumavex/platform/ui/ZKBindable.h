#pragma once

#include <lumavex/platform/base/ZKObject.h>

#include <map>

namespace lumavex {

inline constexpr std::string_view ZKValueBinding = "value";
inline constexpr std::string_view ZKMinValueBinding = "minValue";
inline constexpr std::string_view ZKMaxValueBinding = "maxValue";
inline constexpr std::string_view ZKEnabledBinding = "enabled";
inline constexpr std::string_view ZKHiddenBinding = "hidden";

// The keys of `infoForBinding`.
inline constexpr std::string_view ZKObservedObjectKey = "ZKObservedObject";
inline constexpr std::string_view ZKObservedKeyPathKey = "ZKObservedKeyPath";

// What a controller answers for a key that has no single value. Every key of a marker gives the marker.
[[nodiscard]] Value ZKNoSelectionMarker();
[[nodiscard]] bool ZKIsControllerMarker(const Value& value);

/// An object whose keys can be made to follow key paths of other objects. A binding has the name of its key.
class ZKBindable : public ZKObject {
public:
    /// Sets the key now and after each change, and keeps `observed` alive meanwhile. It replaces an earlier
    /// binding of that name. Not for use during construction.
    void bind(std::string_view binding, std::shared_ptr<ZKObject> observed, std::string_view keyPath);
    void unbind(std::string_view binding);
    /// Empty when that binding isn't in place.
    [[nodiscard]] Dictionary infoForBinding(std::string_view binding) const;
    /// Writes the key's value back along its binding, after the user has changed it.
    void commitBinding(std::string_view binding);

    /// The bindings that the class recommends.
    [[nodiscard]] virtual std::vector<std::string> exposedBindings() const { return {}; }
    /// The kind of value that a binding takes; Nil for any.
    [[nodiscard]] virtual Value::Kind valueClassForBinding(std::string_view /*binding*/) const
    {
        return Value::Kind::Nil;
    }
    /// What the key is set to in place of a marker, or of nil.
    [[nodiscard]] virtual Value defaultPlaceholderForMarker(const Value& /*marker*/, std::string_view /*binding*/) const
    {
        return {};
    }

private:
    struct Binding {
        std::shared_ptr<ZKObject> observed;
        std::string keyPath;
        Subscription observation;
    };

    void pullBinding(const std::string& name);

    std::map<std::string, Binding, std::less<>> _bindings;
};

} // namespace lumavex

/*
 * Defines the words for attributes, roles and actions, and an interface through which an object is
 * asked about them by name. A caller can list the names, then read, set or perform by the same
 * strings, so overrides of these methods have to agree with each other.
 */
#pragma once

#include <lumavex/platform/base/Value.h>

namespace lumavex {

inline constexpr std::string_view ZKAccessibilityRoleAttribute = "role";
inline constexpr std::string_view ZKAccessibilityTitleAttribute = "title";
inline constexpr std::string_view ZKAccessibilityEnabledAttribute = "enabled";
inline constexpr std::string_view ZKAccessibilityFocusedAttribute = "focused";
inline constexpr std::string_view ZKAccessibilityValueAttribute = "value";
inline constexpr std::string_view ZKAccessibilityMinValueAttribute = "minValue";
inline constexpr std::string_view ZKAccessibilityMaxValueAttribute = "maxValue";
inline constexpr std::string_view ZKAccessibilityOrientationAttribute = "orientation";
// A value for the orientation attribute, not the name of an attribute like those above.
inline constexpr std::string_view ZKAccessibilityHorizontalOrientationValue = "horizontal";

// Roles and actions are named in words that also serve as their descriptions.
inline constexpr std::string_view ZKAccessibilityUnknownRole = "unknown";
inline constexpr std::string_view ZKAccessibilityButtonRole = "button";
inline constexpr std::string_view ZKAccessibilityPopUpButtonRole = "pop-up button";
inline constexpr std::string_view ZKAccessibilityImageRole = "image";
inline constexpr std::string_view ZKAccessibilitySliderRole = "slider";
inline constexpr std::string_view ZKAccessibilityPressAction = "press";
inline constexpr std::string_view ZKAccessibilityIncrementAction = "increment";
inline constexpr std::string_view ZKAccessibilityDecrementAction = "decrement";

/// What a view or a cell tells assistive software about itself. The defaults describe something of no interest.
class ZKAccessibility {
public:
    virtual ~ZKAccessibility() = default;

    // Has to be overridden along with the rest, since an object that only supplies attributes
    // still reports itself as ignored.
    [[nodiscard]] virtual bool accessibilityIsIgnored() const { return true; }
    // The views don't own their text, so the names must outlive the returned vector, as the
    // constants above do.
    [[nodiscard]] virtual std::vector<std::string_view> accessibilityAttributeNames() const { return {}; }
    [[nodiscard]] virtual Value accessibilityAttributeValue(std::string_view /*attribute*/) const { return {}; }
    [[nodiscard]] virtual bool accessibilityIsAttributeSettable(std::string_view /*attribute*/) const { return false; }
    // Does nothing, in keeping with the default above that no attribute is settable; override the
    // two together.
    virtual void accessibilitySetValue(const Value& /*value*/, std::string_view /*attribute*/) { }
    // Each name listed here needs a matching case in accessibilityPerformAction, which ignores
    // everything by default.
    [[nodiscard]] virtual std::vector<std::string_view> accessibilityActionNames() const { return {}; }
    virtual void accessibilityPerformAction(std::string_view /*action*/) { }
};

} // namespace lumavex

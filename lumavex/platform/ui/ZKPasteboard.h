#pragma once

#include <lumavex/platform/base/ZKObject.h>

namespace lumavex {

/// An array of paths.
inline constexpr std::string_view ZKFilenamesPboardType = "ZKFilenamesPboardType";
inline constexpr std::string_view ZKStringPboardType = "ZKStringPboardType";
inline constexpr std::string_view ZKURLPboardType = "ZKURLPboardType";

/// One thing that is copied or dragged, in each of the forms that its owner offers. For the main thread.
class ZKPasteboard : public ZKObject {
public:
    /// In the order in which they were set, the most faithful first.
    [[nodiscard]] std::vector<std::string> types() const;
    [[nodiscard]] bool offers(std::string_view type) const { return !propertyListForType(type).isNil(); }
    /// The first of `wanted` that it offers.
    [[nodiscard]] std::optional<std::string> availableTypeFromArray(const std::vector<std::string>& wanted) const;

    /// Nil or empty for a type that it doesn't offer. What another program put there may be of any kind.
    [[nodiscard]] Value propertyListForType(std::string_view type) const;
    [[nodiscard]] Data dataForType(std::string_view type) const { return propertyListForType(type).dataValue(); }
    [[nodiscard]] std::optional<ZKURL> URL() const { return propertyListForType(ZKURLPboardType).as<ZKURL>(); }

    void clearContents() { _forms.clear(); }
    void setPropertyList(Value value, std::string_view type);

private:
    std::vector<std::pair<std::string, Value>> _forms;
};

} // namespace lumavex

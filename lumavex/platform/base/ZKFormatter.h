#pragma once

#include <lumavex/platform/base/ZKObject.h>

namespace lumavex {

/// Turns the values that a control shows into text, and text that is typed back into values.
class ZKFormatter : public ZKObject {
public:
    [[nodiscard]] virtual std::string stringForObjectValue(const Value& value) const = 0;
    /// The text that editing begins with.
    [[nodiscard]] virtual std::string editingStringForObjectValue(const Value& value) const
    {
        return stringForObjectValue(value);
    }
    /// False, with `value` as it was, for text that stands for no value.
    virtual bool getObjectValue(Value* value, std::string_view text, std::string* errorDescription = nullptr) const = 0;
    /// Whether text that is still being typed may stand.
    [[nodiscard]] virtual bool isPartialStringValid(std::string_view) const { return true; }
};

} // namespace lumavex

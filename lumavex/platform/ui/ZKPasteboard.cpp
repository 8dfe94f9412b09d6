#include <lumavex/platform/ui/ZKPasteboard.h>

namespace lumavex {

std::vector<std::string> ZKPasteboard::types() const
{
    std::vector<std::string> types;
    for (const auto& form : _forms)
        types.push_back(form.first);
    return types;
}

std::optional<std::string> ZKPasteboard::availableTypeFromArray(const std::vector<std::string>& wanted) const
{
    for (const auto& type : wanted) {
        if (offers(type))
            return type;
    }
    return std::nullopt;
}

Value ZKPasteboard::propertyListForType(std::string_view type) const
{
    for (const auto& [offered, value] : _forms) {
        if (offered == type)
            return value;
    }
    return {};
}

void ZKPasteboard::setPropertyList(Value value, std::string_view type)
{
    std::erase_if(_forms, [type](const auto& form) { return form.first == type; });
    _forms.emplace_back(type, std::move(value));
}

} // namespace lumavex

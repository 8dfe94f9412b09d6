#include <lumavex/render/TextRendererBase.h>

namespace lumavex {

void TextRendererBase::SetProperties(const Dictionary& properties)
{
    // A renderer takes the properties that it knows and leaves the others.
    for (const auto& [key, value] : properties)
        std::ignore = SetProperty(key, value);
}

Errstat TextRendererBase::SetProperty(std::string_view key, const Value& value)
{
    if (key != kTextRendererPropertyKey_DoDisplay)
        return errUnknownProperty;
    _doesDisplay = value.boolValue();
    return noErr;
}

} // namespace lumavex

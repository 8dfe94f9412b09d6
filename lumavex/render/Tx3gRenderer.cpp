/*
 * Marks the display dirty when another string arrives or a property is set.
 */
#include <lumavex/render/Tx3gRenderer.h>

#include <lumavex/core/LVSubtitleAttributes.h>

namespace lumavex {

void Tx3gRenderer::SetAttributedString(ZKAttributedStringRef string)
{
    // Compared before the move; the or-assignment keeps an earlier dirty mark when the string is
    // the same.
    _isDirty |= string != _string;
    _string = std::move(string);
}

Errstat Tx3gRenderer::SetProperty(std::string_view key, const Value& value)
{
    _isDirty = true;
    return TextRendererBase::SetProperty(key, value);
}

bool Tx3gRenderer::shouldShowString() const
{
    return doesDisplay() || (_string && _string->attributesAtIndex(0)[kLVSubtitleAttributeForcedKey].boolValue());
}

} // namespace lumavex

/*
 * Translates styled subtitle text run by run, keeping the text and the order of the runs and
 * replacing the attributes of each. Many values only move to another key; the display flags, the
 * colour and the font name are converted one by one, since their form differs.
 */
#include <lumavex/backends/modern/PelloroSubtitles.h>

#include <lumavex/core/LVSubtitleAttributes.h>

namespace lumavex {
namespace {

using Engine = OxilSubtitleSample;

constexpr std::pair<std::string_view, std::string_view> renamedKeys[] = {
    {Engine::horizontalJustification, kLVSubtitleAttributeHorizontalJustificationKey},
    {Engine::verticalJustification, kLVSubtitleAttributeVerticalJustificationKey},
    {Engine::bold, kLVSubtitleAttributeFaceStyleBoldKey},
    {Engine::italic, kLVSubtitleAttributeFaceStyleItalicKey},
    {Engine::underline, kLVSubtitleAttributeFaceStyleUnderlineKey},
    {Engine::fontSize, kLVSubtitleAttributeFontSizeKey},
    {Engine::textWrap, kLVSubtitleAttributeTextWrapKey},
};

/// From red, green, blue and alpha.
Dictionary componentsOf(const Array& color)
{
    // In the order of the engine's components, since both are read with the same index.
    constexpr std::string_view keys[]
        = {kLVSubtitleAttributeColorRedComponentKey, kLVSubtitleAttributeColorGreenComponentKey,
            kLVSubtitleAttributeColorBlueComponentKey, kLVSubtitleAttributeColorAlphaComponentKey};
    Dictionary components;
    // Needs four components, which the caller has checked. They are scaled, clamped and truncated:
    // 1 becomes 255 and 0.5 becomes 127.
    for (std::size_t index = 0; index < std::size(keys); ++index)
        components.set(keys[index], saturatingCast<std::uint8_t>(color[index].doubleValue() * 255));
    return components;
}

Dictionary convertedAttributes(const Dictionary& source)
{
    Dictionary attributes;
    for (auto [engineKey, key] : renamedKeys)
        attributes.set(key, source[engineKey]);

    std::uint64_t flags = source[Engine::displayFlags].unsignedValue();
    // Text counts as forced even if only some of its samples are. The key is left out, not set to
    // false, when neither flag is there.
    if (flags & (Engine::AllSamplesAreForced | Engine::SomeSamplesAreForced))
        attributes.set(kLVSubtitleAttributeForcedKey, true);
    if (flags & Engine::WritesVertically)
        attributes.set(kLVSubtitleAttributeDisplayTextVerticallyKey, true);
    // A colour that doesn't have exactly four components is left out.
    if (auto color = source[Engine::foreColor].as<Array>(); color && color->size() == 4)
        attributes.set(kLVSubtitleAttributeTextColorKey, componentsOf(*color));
    // The key takes a list, so the one name is wrapped. The test avoids a list whose only entry
    // names no font.
    if (source.contains(Engine::fontName))
        attributes.set(kLVSubtitleAttributeFontListKey, Array {source[Engine::fontName]});
    return attributes;
}

} // namespace

ZKAttributedStringRef createPelloroSubtitlesFromOxilAttributes(const OxilSubtitleSample::Text& subtitle)
{
    auto result = std::make_shared<ZKAttributedString>();
    for (const auto& run : subtitle.runs)
        result->append(run.text, convertedAttributes(run.attributes));
    return result;
}

} // namespace lumavex

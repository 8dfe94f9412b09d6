#include <lumavex/backends/modern/PelloroSubtitles.h>

#include <lumavex/core/LVSubtitleAttributes.h>
#include <lumavex/platform/graphics/DWColor.h>
#include <lumavex/platform/oxil/OxilSubtitleSample.h>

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

Dictionary componentsOf(DWColor color)
{
    auto byte = [](double component) { return saturatingCast<std::uint8_t>(component * 255); };
    return {{kLVSubtitleAttributeColorRedComponentKey, byte(color.red)},
        {kLVSubtitleAttributeColorGreenComponentKey, byte(color.green)},
        {kLVSubtitleAttributeColorBlueComponentKey, byte(color.blue)},
        {kLVSubtitleAttributeColorAlphaComponentKey, byte(color.alpha)}};
}

Dictionary convertedAttributes(const Dictionary& source)
{
    Dictionary attributes;
    for (auto [engineKey, key] : renamedKeys)
        attributes.set(key, source[engineKey]);

    std::uint64_t flags = source[Engine::displayFlags].unsignedValue();
    if (flags & (Engine::AllSamplesAreForced | Engine::SomeSamplesAreForced))
        attributes.set(kLVSubtitleAttributeForcedKey, true);
    if (flags & Engine::WritesVertically)
        attributes.set(kLVSubtitleAttributeDisplayTextVerticallyKey, true);
    if (auto color = source[Engine::foreColor].as<DWColor>())
        attributes.set(kLVSubtitleAttributeTextColorKey, componentsOf(*color));
    if (source.contains(Engine::fontName))
        attributes.set(kLVSubtitleAttributeFontListKey, Array {source[Engine::fontName]});
    return attributes;
}

} // namespace

ZKAttributedStringRef createPelloroSubtitlesFromOxilAttributes(const ZKAttributedString& subtitle)
{
    auto result = std::make_shared<ZKAttributedString>();
    for (const auto& run : subtitle.runs())
        result->append(subtitle.string().substr(run.start, run.end - run.start), convertedAttributes(run.attributes));
    return result;
}

} // namespace lumavex

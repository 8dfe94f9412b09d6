#include <lumavex/platform/graphics/ZKFont.h>

#include <lumavex/platform/base/Text.h>
#include <lumavex/platform/graphics/Pango.h>

#include <algorithm>

namespace lumavex {
namespace {

constexpr std::string_view systemFamily = "sans-serif";
constexpr double smallestSize = 0.1, largestSize = 4096;

} // namespace

ZKFont::ZKFont(std::string_view familyName, double pointSize, Traits traits)
    : _familyName(textFromCodePoints(codePoints(familyName)))
    , _pointSize(pointSize > 0 ? std::clamp(pointSize, smallestSize, largestSize) : systemFontSize)
    , _traits(traits)
{
}

ZKFontRef ZKFont::fontWithName(std::string_view familyName, double size)
{
    return std::make_shared<ZKFont>(familyName, size, Traits {});
}

ZKFontRef ZKFont::systemFontOfSize(double size) { return fontWithName(systemFamily, size); }
ZKFontRef ZKFont::boldSystemFontOfSize(double size) { return systemFontOfSize(size)->withTraits({.isBold = true}); }
ZKFontRef ZKFont::monospacedSystemFontOfSize(double size) { return fontWithName("monospace", size); }
ZKFontRef ZKFont::withSize(double size) const { return std::make_shared<ZKFont>(_familyName, size, _traits); }
ZKFontRef ZKFont::withTraits(Traits traits) const { return std::make_shared<ZKFont>(_familyName, _pointSize, traits); }

ZKFont::Metrics ZKFont::metrics() const
{
    const PangoLayoutHandle layout = createPangoLayout();
    const PangoFontHandle description = pangoFontOf(*this);
    pango_layout_set_font_description(layout.get(), description.get());
    pango_layout_set_text(layout.get(), "x", 1);
    PangoRectangle ink, logical;
    pango_layout_line_get_extents(pango_layout_get_line_readonly(layout.get(), 0), &ink, &logical);
    int spacing = 0;
    pango_layout_line_get_height(pango_layout_get_line_readonly(layout.get(), 0), &spacing);

    constexpr auto points = pango_units_to_double;
    return {points(-logical.y), points(logical.y + logical.height), points(std::max(0, spacing - logical.height)),
        points(ink.height), points(logical.width)};
}

bool ZKFont::isEqual(const ZKObject& other) const
{
    const auto* font = dynamic_cast<const ZKFont*>(&other);
    return font && font->_familyName == _familyName && font->_pointSize == _pointSize && font->_traits == _traits;
}

std::size_t ZKFont::hash() const { return std::hash<std::string>()(_familyName); }

void ZKFont::encodeWithCoder(ZKCoder& coder) const
{
    coder.encode(_familyName, "family");
    coder.encode(_pointSize, "size");
    coder.encode(_traits.isBold, "bold");
    coder.encode(_traits.isItalic, "italic");
}

std::shared_ptr<ZKFont> ZKFont::initWithCoder(ZKDecoder& coder)
{
    const Value family = coder.decode("family");
    const double size = coder.decode("size").doubleValue();
    const Traits traits {coder.decode("bold").boolValue(), coder.decode("italic").boolValue()};
    return family.isString() ? std::make_shared<ZKFont>(family.stringValue(), size, traits) : nullptr;
}

} // namespace lumavex

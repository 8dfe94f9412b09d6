/*
 * Lays out attributed text with Pango and draws it line by line. The constructor sets the text,
 * the attributes and the breaking, then records each line's byte range, width and baseline, with y
 * measured down from the top of the text. drawInRect() places those baselines in a rectangle, and
 * drawLine() turns one line into a shape and a paint function for the canvas. The Pango layout is
 * kept as long as the object, since drawing reads its lines again.
 */
#include <lumavex/platform/graphics/TextLayout.h>

#include <lumavex/platform/graphics/Canvas.h>
#include <lumavex/platform/graphics/Pango.h>

#include <algorithm>

namespace lumavex {
namespace {

constexpr double defaultFontSize = 12;

ZKFontRef fontIn(const Dictionary& attributes)
{
    const ZKFontRef font = attributes[ZKFontAttributeName].object<ZKFont>();
    return font ? font : ZKFont::systemFontOfSize(defaultFontSize);
}

void applyRuns(PangoLayout* layout, const ZKAttributedString& text)
{
    const std::unique_ptr<PangoAttrList, Releaser<pango_attr_list_unref>> list(pango_attr_list_new());
    for (const ZKAttributedString::Run& run : text.runs()) {
        // The list takes ownership of the attribute, whose indices count bytes of the UTF-8 text.
        auto add = [&](PangoAttribute* attribute) {
            attribute->start_index = unsigned(run.start);
            attribute->end_index = unsigned(run.end);
            pango_attr_list_insert(list.get(), attribute);
        };
        auto wide = [](double component) { return saturatingCast<std::uint16_t>(component * 65535); };
        const auto color = run.attributes[ZKForegroundColorAttributeName].to<DWColor>();
        add(pango_attr_font_desc_new(pangoFontOf(*fontIn(run.attributes)).get()));
        add(pango_attr_foreground_new(wide(color.red), wide(color.green), wide(color.blue)));
        // To Pango an alpha of 0 means opaque.
        add(pango_attr_foreground_alpha_new(std::max<std::uint16_t>(1, wide(color.alpha))));
        if (run.attributes[ZKUnderlineStyleAttributeName].boolValue())
            add(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    }
    pango_layout_set_attributes(layout, list.get());
}

PangoEllipsizeMode truncationOf(ZKLineBreakMode mode)
{
    switch (mode) {
    case ZKLineBreakMode::TruncatingHead:
        return PANGO_ELLIPSIZE_START;
    case ZKLineBreakMode::TruncatingMiddle:
        return PANGO_ELLIPSIZE_MIDDLE;
    case ZKLineBreakMode::TruncatingTail:
        return PANGO_ELLIPSIZE_END;
    default:
        return PANGO_ELLIPSIZE_NONE;
    }
}

void applyBreaking(PangoLayout* layout, const ZKParagraphStyle& style, double width)
{
    // The extra unit keeps rounding from breaking text that is laid out at its own measured width:
    // 100.5 points become 102913 units. Zero is the floor because Pango takes -1 as no width at
    // all.
    pango_layout_set_width(layout, std::max(0, saturatingCast<int>(width * PANGO_SCALE + 1)));
    pango_layout_set_wrap(
        layout, style.lineBreakMode == ZKLineBreakMode::CharWrapping ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
    pango_layout_set_ellipsize(layout, truncationOf(style.lineBreakMode));
    pango_layout_set_justify(layout, style.alignment == ZKTextAlignment::Justified);
}

/// How much of a line's spare width lies to its left.
double leftShareOf(ZKTextAlignment alignment, const PangoLayoutLine& line)
{
    if (alignment == ZKTextAlignment::Center)
        return 0.5;
    if (alignment == ZKTextAlignment::Left || alignment == ZKTextAlignment::Right)
        return alignment == ZKTextAlignment::Right;
    // Other alignments follow the line's direction: 0 for left to right, 1 for right to left.
    return line.resolved_dir == PANGO_DIRECTION_RTL;
}

DWRect rectOf(const PangoRectangle& rect)
{
    constexpr auto points = pango_units_to_double;
    return {points(rect.x), points(rect.y), points(rect.width), points(rect.height)};
}

} // namespace

struct TextLayout::Handle {
    PangoLayoutHandle layout = createPangoLayout();
};

TextLayout::TextLayout(const ZKAttributedString& text, std::optional<double> width)
    : _handle(std::make_unique<Handle>())
{
    PangoLayout* layout = _handle->layout.get();
    // The first character's paragraph style governs the whole layout.
    const Dictionary leading = text.attributesAtIndex(0);
    const auto style = leading[ZKParagraphStyleAttributeName].to<ZKParagraphStyle>();

    std::string characters = text.string();
    // With length -1 Pango stops at the first null byte. One byte replaces one byte, so the runs'
    // offsets still hold.
    std::ranges::replace(characters, '\0', ' ');
    pango_layout_set_text(layout, characters.c_str(), -1);
    pango_layout_set_font_description(layout, pangoFontOf(*fontIn(leading)).get());
    applyRuns(layout, text);
    // Clipped text gets no width, so only the breaks in the text itself end its lines.
    if (width && style.lineBreakMode != ZKLineBreakMode::Clipping)
        applyBreaking(layout, style, *width);

    std::vector<double> leftShares;
    for (GSList* entry = pango_layout_get_lines_readonly(layout); entry; entry = entry->next) {
        auto* line = static_cast<PangoLayoutLine*>(entry->data);
        PangoRectangle logical;
        pango_layout_line_get_extents(line, nullptr, &logical);
        const DWRect box = rectOf(logical);
        // The logical box starts above the baseline, so minY is negative. With boxes that start at
        // -12 and are 15 high, the baselines lie at 12 and 27. _size.height must not yet include
        // this line.
        _lines.push_back({std::size_t(line->start_index), std::size_t(line->start_index + line->length), box.width(),
            {0, _size.height - box.minY()}});
        leftShares.push_back(leftShareOf(style.alignment, *line));
        _size = {std::max(_size.width, box.width()), _size.height + box.height()};
    }
    // Without a given width the widest line sets it, so this waits until all are measured. A
    // centred line of 60 in a width of 100 starts at 20.
    for (std::size_t i = 0; i < _lines.size(); ++i)
        _lines[i].origin.x = (width.value_or(_size.width) - _lines[i].width) * leftShares[i];
}

TextLayout::~TextLayout() = default;

void TextLayout::drawInRect(const ZKGraphicsContext& context, const DWRect& rect) const
{
    for (std::size_t i = 0; i < _lines.size(); ++i) {
        const DWPoint offset = _lines[i].origin;
        // In a rectangle from 0 to 50, a baseline offset of 12 gives 12 when flipped and 38
        // otherwise.
        const double y = context.isFlipped() ? rect.minY() + offset.y : rect.maxY() - offset.y;
        drawLine(i, context.graphicsPort(), {rect.minX() + offset.x, y}, context.isFlipped());
    }
}

void TextLayout::drawLine(std::size_t index, DWContext& context, DWPoint origin, bool isFlipped) const
{
    if (index >= _lines.size())
        return;
    PangoLayoutLine* line = pango_layout_get_line_readonly(_handle->layout.get(), int(index));
    PangoRectangle ink;
    pango_layout_line_get_extents(line, &ink, nullptr);
    // Pango's y grows downwards, so an unflipped context needs it mirrored.
    const DWAffineTransform placement
        = DWAffineTransform {1, 0, 0, isFlipped ? 1.0 : -1.0, origin.x, origin.y}.then(context.userToCanvas());
    const DWRect extent = placement.apply(rectOf(ink));

    // Beyond this the font engine fails, and Pango says so on standard error.
    constexpr double tallestLine = 20000;
    // A line of spaces has no ink to draw. The unit square gives the vertical scale: ink 15 high
    // at a scale of 2000 comes to 30000 and is skipped.
    if (extent.isEmpty() || !placement.inverted()
        || placement.apply(DWRect(0, 0, 1, 1)).height() * rectOf(ink).height() > tallestLine)
        return;
    auto paint = [&](cairo_t* cairo) {
        concatenate(cairo, placement);
        cairo_move_to(cairo, 0, 0);
        pango_cairo_show_layout_line(cairo, line);
    };
    // The shape has to cover what paint() touches, and the margin of one pixel takes in
    // antialiased edges.
    context.draw({.shape = DWPath::withRect(extent.integral().insetBy(-1, -1)), .paint = paint});
}

} // namespace lumavex

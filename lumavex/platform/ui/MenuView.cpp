/*
 * Lays out a menu's items as rows once, in the constructor, then draws, highlights and scrolls
 * that fixed layout. Row positions stay put and scrolling only moves the bounds origin, so hit
 * testing and the scroll marks compare rows with bounds(). The highlight is a raw pointer into the
 * row vector, which holds because the vector doesn't change after construction.
 */
#include <lumavex/platform/ui/MenuView.h>

#include <lumavex/platform/base/Text.h>
#include <lumavex/platform/graphics/DWContext.h>
#include <lumavex/platform/graphics/TextLayout.h>
#include <lumavex/platform/graphics/ZKImage.h>
#include <lumavex/platform/ui/ControlStyle.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace lumavex {
namespace {

constexpr double padding = 4;
constexpr double separatorHeight = 9;
constexpr double cornerRadius = 5;
constexpr double imageGap = 5;

std::string shortcutOf(const ZKMenuItem& item)
{
    const std::string& key = item.keyEquivalent();
    // An empty key, a space or a multi-byte character has no text here. The cast matters because
    // isgraph is undefined for negative char values.
    if (key.size() != 1 || !std::isgraph(static_cast<unsigned char>(key[0])))
        return {};
    // An uppercase key implies Shift: "S" with the Command mask gives "Ctrl+Shift+S", the same as
    // "s" with both masks.
    const std::uint32_t modifiers = item.keyEquivalentModifierMask() | (lowercased(key) != key ? ZKShiftKeyMask : 0);
    std::string text;
    for (const auto& [flag, name] :
        {std::pair(ZKCommandKeyMask, "Ctrl+"), {ZKAlternateKeyMask, "Alt+"}, {ZKShiftKeyMask, "Shift+"}})
        text += modifiers & flag ? name : "";
    return text + char(std::toupper(key[0]));
}

} // namespace

MenuView::MenuView(std::vector<std::shared_ptr<ZKMenuItem>> items, ZKFontRef font)
    : _font(std::move(font))
    , _rowHeight(std::ceil(_font->pointSize() * 1.75))
{
    double top = padding;
    double widest = 0;
    for (auto& item : items) {
        const double shortcut = TextLayout(*styledText(shortcutOf(*item), _font, {})).size().width;
        const double image = item->image() ? _rowHeight + imageGap : 0;
        // A shortcut brings a gap of one row height with it. At 12 points rows are 21 high, so an
        // image, a title 80 wide and a shortcut 40 wide need 26 + 80 + 61 = 167.
        widest = std::max(
            widest, image + TextLayout(*titleOf(*item, {})).size().width + (shortcut > 0 ? _rowHeight + shortcut : 0));
        // Has to be read before the item is moved into its row.
        const double height = item->isSeparatorItem() ? separatorHeight : _rowHeight;
        _rows.push_back({std::move(item), top, height});
        top += height;
    }
    // One row height on each side is the margin that drawRow insets by; the left one holds the
    // state mark. The top already includes the upper padding, so only the lower is added.
    _naturalSize = {std::ceil(widest) + 2 * _rowHeight + padding, top + padding};
}

ZKAttributedStringRef MenuView::titleOf(const ZKMenuItem& item, const DWColor& color) const
{
    return item.attributedTitle() ? item.attributedTitle() : styledText(item.title(), _font, color);
}

DWRect MenuView::rectOfItem(const ZKMenuItem* item) const
{
    const auto found = std::ranges::find_if(_rows, [item](const Row& row) { return row.item.get() == item; });
    return found == _rows.end() ? DWRect() : rectOf(*found);
}

std::shared_ptr<ZKMenuItem> MenuView::highlightedItem() const { return _highlighted ? _highlighted->item : nullptr; }

void MenuView::highlightItemAt(DWPoint point)
{
    // Clipping to the bounds keeps rows that are scrolled out of sight from being hit. A disabled
    // row or a point outside clears the highlight.
    const auto found = std::ranges::find_if(_rows,
        [&](const Row& row) { return row.item->isEnabled() && rectOf(row).intersection(bounds()).contains(point); });
    const Row* row = found == _rows.end() ? nullptr : &*found;
    if (std::exchange(_highlighted, row) != row)
        setNeedsDisplay();
}

void MenuView::moveHighlight(int direction)
{
    const auto count = std::ssize(_rows);
    // With no highlight the search starts just outside the rows, so the first step lands on the
    // first row going down or the last going up.
    auto index = _highlighted ? _highlighted - _rows.data() : direction > 0 ? -1 : count;
    // At most one full round: if no item is enabled the highlight stays as it was, and an empty
    // menu never reaches the division by count.
    for (auto tries = count; tries > 0; --tries) {
        // Adding count keeps the operand from being negative: from row 0 of 5 going up, (0 − 1 +
        // 5) % 5 is 4.
        index = (index + direction + count) % count;
        const Row& row = _rows[index];
        if (!row.item->isEnabled())
            continue;
        _highlighted = &row;
        // Leaves one row height in sight beyond the highlighted row. With a view 80 high at the
        // top, a row at 100 that is 21 high scrolls to 100 + 42 − 80 = 62.
        scrollTo(
            std::min(std::max(bounds().minY(), row.top + 2 * row.height - bounds().height()), row.top - row.height));
        return setNeedsDisplay();
    }
}

void MenuView::scrollByRows(double rows) { scrollTo(bounds().minY() + rows * _rowHeight); }

void MenuView::scrollTo(double top)
{
    // The outer max wins when the menu is shorter than the view, so the origin then stays at 0
    // instead of going negative.
    setBoundsOrigin({0, std::max(0.0, std::min(top, _naturalSize.height - bounds().height()))});
}

void MenuView::drawRect(const DWRect& dirtyRect)
{
    drawPlate(bounds(), cornerRadius, ControlStyle::menuFill);
    for (const Row& row : _rows) {
        if (rectOf(row).intersects(dirtyRect))
            drawRow(row);
    }
    // Drawn last, because the marks cover the rows beneath them.
    drawScrollMarks();
}

void MenuView::drawRow(const Row& row) const
{
    DWContext& port = currentGraphicsPort();
    const ZKMenuItem& item = *row.item;
    const DWRect rect = rectOf(row);
    if (item.isSeparatorItem()) {
        port.setFillColor(ControlStyle::separator);
        return port.fillRect({2 * padding, std::floor(rect.midY()), rect.width() - 4 * padding, 1});
    }
    const bool isHighlighted = &row == _highlighted;
    if (isHighlighted) {
        port.setFillColor(ControlStyle::accent);
        port.fill(DWPath::withRoundedRect(rect.insetBy(padding, 0), cornerRadius - 1));
    }
    const DWColor color = isHighlighted ? DWColor::white() : ControlStyle::textColor(item.isEnabled());
    if (item.state()) {
        const DWPoint foot {0.52 * _rowHeight, rect.midY() + 0.15 * _rowHeight};
        const double unit = _rowHeight / 8;
        drawGlyphLine({foot - DWPoint {unit, unit}, foot, foot + DWPoint {1.9 * unit, -2.3 * unit}}, color);
    }
    DWRect text = rect.insetBy(_rowHeight, 0).offsetBy(2, 0);
    if (const auto& image = item.image()) {
        const DWRect square = DWRect(text.origin, {_rowHeight, _rowHeight}).insetBy(2, 2);
        image->drawInRect(
            currentGraphicsContext(), scaledImageRect(image->size(), square, ZKImageScaling::ProportionallyDown));
        text = {text.minX() + _rowHeight + imageGap, text.minY(), text.width() - _rowHeight - imageGap, text.height()};
    }
    drawTextLine(*titleOf(item, color), text);
    // Shifted 8 to the right of the title's area, so that the shortcut ends closer to the edge
    // than a title may.
    drawTextLine(*styledText(shortcutOf(item), _font, color.withAlpha(0.6 * color.alpha), ZKTextAlignment::Right),
        text.offsetBy(2 * padding, 0));
}

void MenuView::drawScrollMarks() const
{
    const DWRect area = bounds();
    // The second argument is 1 at the top edge and −1 at the bottom, which mirrors the whole mark.
    // At the bottom the strip's height is −10, hence standardized().
    auto mark = [&](double edge, double inwards) {
        currentGraphicsPort().setFillColor(ControlStyle::menuFill);
        currentGraphicsPort().fillRect(
            DWRect(padding, edge + inwards, area.width() - 2 * padding, 10 * inwards).standardized());
        const DWPoint tip {area.midX(), edge + 4 * inwards};
        drawGlyphLine(
            {tip + DWPoint {-4, 4 * inwards}, tip, tip + DWPoint {4, 4 * inwards}}, ControlStyle::textColor(true));
    };
    if (area.minY() > 0)
        mark(area.minY(), 1);
    if (area.maxY() < _naturalSize.height)
        mark(area.maxY(), -1);
}

} // namespace lumavex

#pragma once

#include <lumavex/platform/graphics/ZKFont.h>
#include <lumavex/platform/ui/ZKMenuItem.h>
#include <lumavex/platform/ui/ZKView.h>

namespace lumavex {

/// The picture of an open menu. One that is taller than its window scrolls.
class MenuView final : public ZKView {
public:
    MenuView(std::vector<std::shared_ptr<ZKMenuItem>> items, ZKFontRef font);

    /// The size that shows everything.
    [[nodiscard]] DWSize naturalSize() const { return _naturalSize; }
    /// Empty for an item that isn't in the menu.
    [[nodiscard]] DWRect rectOfItem(const ZKMenuItem* item) const;

    /// Null or an enabled item.
    [[nodiscard]] std::shared_ptr<ZKMenuItem> highlightedItem() const;
    void highlightItemAt(DWPoint point);
    /// Moves the highlight to the next enabled item below, or with −1 above, and brings that into sight.
    void moveHighlight(int direction);
    void scrollByRows(double rows);

    [[nodiscard]] bool isFlipped() const override { return true; }
    void drawRect(const DWRect& dirtyRect) override;

private:
    struct Row {
        std::shared_ptr<ZKMenuItem> item;
        double top;
        double height;
    };

    [[nodiscard]] DWRect rectOf(const Row& row) const { return {0, row.top, bounds().width(), row.height}; }
    [[nodiscard]] ZKAttributedStringRef titleOf(const ZKMenuItem& item, const DWColor& color) const;
    void scrollTo(double top);
    void drawRow(const Row& row) const;
    void drawScrollMarks() const;

    const ZKFontRef _font;
    const double _rowHeight;
    std::vector<Row> _rows;
    DWSize _naturalSize;
    const Row* _highlighted = nullptr;
};

} // namespace lumavex

#pragma once

#include <lumavex/platform/ui/ZKButtonCell.h>
#include <lumavex/platform/ui/ZKMenu.h>

namespace lumavex {

enum class ZKPopUpArrowPosition : unsigned { NoArrow, AtCenter, AtBottom };

/// A button that shows one item of a menu, and the whole menu when it is pressed. Its value is the index of
/// the selected item, or −1. Choosing an item sends that item's action if it has one, and else the cell's.
class ZKPopUpButtonCell : public ZKButtonCell {
public:
    ZKPopUpButtonCell();
    [[nodiscard]] std::shared_ptr<ZKCell> copy() const override;

    [[nodiscard]] const std::shared_ptr<ZKMenu>& menu() const { return _menu; }
    /// Selects its first item. Null gives an empty menu.
    void setMenu(std::shared_ptr<ZKMenu> menu);
    /// The first item to be added is selected.
    std::shared_ptr<ZKMenuItem> addItemWithTitle(std::string title);

    [[nodiscard]] const std::shared_ptr<ZKMenuItem>& selectedItem() const { return _selectedItem; }
    [[nodiscard]] int indexOfSelectedItem() const;
    /// An index outside the menu selects nothing.
    void selectItemAtIndex(int index);
    [[nodiscard]] Value objectValue() const override { return indexOfSelectedItem(); }
    void setObjectValue(const Value& value) override { selectItemAtIndex(value.isNil() ? -1 : value.intValue()); }

    /// The item that the button shows, or null.
    [[nodiscard]] const std::shared_ptr<ZKMenuItem>& menuItem() const { return _shownItem; }
    virtual void setMenuItem(const std::shared_ptr<ZKMenuItem>& item);
    [[nodiscard]] ZKPopUpArrowPosition arrowPosition() const { return _arrowPosition; }
    virtual void setArrowPosition(ZKPopUpArrowPosition position) { change(_arrowPosition, position); }

    [[nodiscard]] DWRect drawingRectForBounds(const DWRect& bounds) const override;
    void drawInteriorWithFrame(const DWRect& frame, ZKView* view) override;
    bool trackMouse(const ZKEvent& event, const DWRect& frame, ZKView& view, bool untilMouseUp) override;
    void performClick() override;

    [[nodiscard]] Value accessibilityAttributeValue(std::string_view attribute) const override;

    [[nodiscard]] static std::shared_ptr<ZKPopUpButtonCell> initWithCoder(ZKDecoder& coder);
    void encodeWithCoder(ZKCoder& coder) const override;
    [[nodiscard]] bool decodeWithCoder(ZKDecoder& coder) override;

protected:
    void copyStateFrom(const ZKCell& other) override;

private:
    void selectItem(const std::shared_ptr<ZKMenuItem>& item);
    void showMenu(const DWRect& frame, ZKView& view);

    std::shared_ptr<ZKMenu> _menu = std::make_shared<ZKMenu>();
    std::shared_ptr<ZKMenuItem> _selectedItem;
    std::shared_ptr<ZKMenuItem> _shownItem;
    ZKPopUpArrowPosition _arrowPosition = ZKPopUpArrowPosition::AtCenter;
    /// A pull-down button always shows its first item, and lists the others below itself. Only an
    /// archive makes one.
    bool _pullsDown = false;
};

} // namespace lumavex

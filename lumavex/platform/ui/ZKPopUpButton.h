/*
 * Puts a pop-up cell into a control and hands the item calls on to it, so the cell alone holds the
 * menu and the selection.
 */
#pragma once

#include <lumavex/platform/ui/ZKButton.h>
#include <lumavex/platform/ui/ZKPopUpButtonCell.h>

namespace lumavex {

/// A button for choosing one of several items. The rest of its interface is that of `popUpCell`.
class ZKPopUpButton : public ZKButton {
public:
    // A cell given here takes the place of the default one, which starts with an empty menu.
    explicit ZKPopUpButton(
        const DWRect& frame = {}, std::shared_ptr<ZKPopUpButtonCell> cell = std::make_shared<ZKPopUpButtonCell>())
        : ZKButton(frame, std::move(cell))
    {
    }

    [[nodiscard]] ZKPopUpButtonCell& popUpCell() const { return cellAs<ZKPopUpButtonCell>(); }

    std::shared_ptr<ZKMenuItem> addItemWithTitle(std::string title)
    {
        return popUpCell().addItemWithTitle(std::move(title));
    }
    // This refers to the cell's own pointer, so it follows later selections; copy the pointer to
    // hold on to one item.
    [[nodiscard]] const std::shared_ptr<ZKMenuItem>& selectedItem() const { return popUpCell().selectedItem(); }
    [[nodiscard]] int indexOfSelectedItem() const { return popUpCell().indexOfSelectedItem(); }
    void selectItemAtIndex(int index) { popUpCell().selectItemAtIndex(index); }

    [[nodiscard]] static std::shared_ptr<ZKPopUpButton> initWithCoder(ZKDecoder& coder);

protected:
    [[nodiscard]] std::shared_ptr<ZKCell> decodeCell(ZKDecoder& coder) const override;
};

} // namespace lumavex

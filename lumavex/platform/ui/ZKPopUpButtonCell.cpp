/*
 * Keeps a menu, one selected item and the item shown on the button in step, and runs the menu when
 * the button is pressed. Each change of selection ends in `selectItem`, which moves the check mark
 * and passes the item to show to `setMenuItem`. A press or `performClick` leads to `showMenu`,
 * which waits for a choice, selects it and then sends an action. Copying and decoding carry the
 * selection as an index into the menu.
 */
#include <lumavex/platform/ui/ZKPopUpButtonCell.h>

#include <algorithm>

namespace lumavex {
namespace {

constexpr double arrowWidth = 14;

} // namespace

ZKPopUpButtonCell::ZKPopUpButtonCell()
{
    setAlignment(ZKTextAlignment::Left);
    ZKButtonCell::setImagePosition(ZKCellImagePosition::ImageLeft);
}

void ZKPopUpButtonCell::copyStateFrom(const ZKCell& other)
{
    ZKButtonCell::copyStateFrom(other);
    const auto& original = static_cast<const ZKPopUpButtonCell&>(other);
    _menu = original._menu->copy();
    _arrowPosition = original._arrowPosition;
    _pullsDown = original._pullsDown;
    // The index is carried over, not the pointer, because the selected item has to be one of this
    // cell's own menu. It comes last, since `selectItem` reads `_menu` and `_pullsDown`.
    selectItemAtIndex(original.indexOfSelectedItem());
}

void ZKPopUpButtonCell::setMenu(std::shared_ptr<ZKMenu> menu)
{
    // The other methods use `_menu` without a null check, so it must point to a menu.
    _menu = menu ? std::move(menu) : std::make_shared<ZKMenu>();
    selectItemAtIndex(0);
}

std::shared_ptr<ZKMenuItem> ZKPopUpButtonCell::addItemWithTitle(std::string title)
{
    auto item = _menu->addItemWithTitle(std::move(title));
    // The size is taken after the adding, so 1 means that the menu was empty. Adding a fourth item
    // while nothing is selected leaves the index at −1.
    if (_menu->itemArray().size() == 1)
        selectItem(item);
    return item;
}

int ZKPopUpButtonCell::indexOfSelectedItem() const
{
    const auto& items = _menu->itemArray();
    // Items are compared by pointer, so two with the same title stay distinct.
    const auto found = std::ranges::find(items, _selectedItem);
    return found == items.end() ? -1 : int(found - items.begin());
}

void ZKPopUpButtonCell::selectItemAtIndex(int index)
{
    const auto& items = _menu->itemArray();
    selectItem(index >= 0 && index < std::ssize(items) ? items[index] : nullptr);
}

void ZKPopUpButtonCell::selectItem(const std::shared_ptr<ZKMenuItem>& item)
{
    // The old mark goes before the new one is set; the other way round, selecting the same item
    // again would leave it unmarked.
    if (_selectedItem)
        _selectedItem->setState(false);
    _selectedItem = item;
    if (item)
        item->setState(!_pullsDown);
    // In a pull-down with the items Actions, Copy and Delete, choosing Delete makes the index 2,
    // while the button still shows Actions.
    setMenuItem(_pullsDown && !_menu->itemArray().empty() ? _menu->itemArray().front() : item);
}

void ZKPopUpButtonCell::setMenuItem(const std::shared_ptr<ZKMenuItem>& item)
{
    _shownItem = item;
    if (item && item->attributedTitle())
        setAttributedTitle(item->attributedTitle());
    else
        setTitle(item ? item->title() : "");
    // Restored below, so that setting or removing the image can't alter the position.
    const ZKCellImagePosition position = imagePosition();
    setImage(item ? item->image() : nullptr);
    setImagePosition(position);
}

DWRect ZKPopUpButtonCell::drawingRectForBounds(const DWRect& bounds) const
{
    DWRect content = ZKButtonCell::drawingRectForBounds(bounds);
    // Leaves the arrow its strip on the right: content 100 wide becomes 86.
    content.size.width -= _arrowPosition == ZKPopUpArrowPosition::NoArrow ? 0 : arrowWidth;
    return content;
}

void ZKPopUpButtonCell::drawInteriorWithFrame(const DWRect& frame, ZKView* view)
{
    ZKButtonCell::drawInteriorWithFrame(frame, view);
    if (_arrowPosition == ZKPopUpArrowPosition::NoArrow)
        return;
    // The base's rectangle still includes the strip that our own override cuts off, and the arrow
    // belongs in it.
    const DWRect content = ZKButtonCell::drawingRectForBounds(frame);
    const double down = currentGraphicsContext().isFlipped() ? 1 : -1;
    // `drop` is how far the tip lies below the middle. With content 20 high, AtBottom gives 9,
    // which is 1 above the lower edge; otherwise it is 2, and as the arms rise by 4, the arrow is
    // centred.
    const double drop = _arrowPosition == ZKPopUpArrowPosition::AtBottom ? content.height() / 2 - 1 : 2;
    const DWPoint tip {content.maxX() - 4, content.midY() + down * drop};
    drawGlyphLine(
        {tip - DWPoint {4, 4 * down}, tip, tip - DWPoint {-4, 4 * down}}, ControlStyle::textColor(isEnabled()));
}

bool ZKPopUpButtonCell::trackMouse(const ZKEvent&, const DWRect& frame, ZKView& view, bool)
{
    // Returns only when the menu is done with, and the result is true even if nothing was chosen.
    showMenu(frame, view);
    return true;
}

void ZKPopUpButtonCell::performClick()
{
    // There is no event to give a frame, so the menu opens from the view's bounds. Without a view
    // nothing happens.
    if (const auto view = shared(controlView()); view && isEnabled())
        showMenu(view->bounds(), *view);
}

void ZKPopUpButtonCell::showMenu(const DWRect& frame, ZKView& view)
{
    // Items without an action of their own stand for the cell's, so nothing else can judge them.
    ZKMenu listed;
    // Holds the same items as `listed`, but only those with an action, so that `update` can judge
    // these by the menu's own setting. `listed` then shows them without judging again.
    ZKMenu withActions;
    listed.setAutoenablesItems(false);
    withActions.setAutoenablesItems(_menu->autoenablesItems());
    for (const auto& item : _menu->itemArray()) {
        // The shown item of a pull-down is the face of the button, so it isn't listed again.
        if (!_pullsDown || item != _shownItem)
            listed.addItem(item);
        if (!item->action().empty())
            withActions.addItem(item);
    }
    withActions.update(&view);

    // Keeps the cell alive to the end, since an action may release its last owner.
    const auto self = shared(this);
    const auto chosen = listed.chooseItem(_pullsDown ? nullptr : _selectedItem.get(), frame, view, font());
    if (!chosen)
        return;
    // Selecting comes first, so that the receiver of the action already finds the new selection.
    selectItem(chosen);
    if (!ZKMenu::performActionForItem(chosen, &view))
        sendAction();
}

Value ZKPopUpButtonCell::accessibilityAttributeValue(std::string_view attribute) const
{
    return attribute == ZKAccessibilityRoleAttribute ? ZKAccessibilityPopUpButtonRole
                                                     : ZKButtonCell::accessibilityAttributeValue(attribute);
}

void ZKPopUpButtonCell::encodeWithCoder(ZKCoder& coder) const
{
    ZKButtonCell::encodeWithCoder(coder);
    coder.encode(_arrowPosition, "arrowPosition");
    coder.encode(_pullsDown, "pullsDown");
    coder.encode(_menu, "menu");
    coder.encode(indexOfSelectedItem(), "selectedIndex");
}

bool ZKPopUpButtonCell::decodeWithCoder(ZKDecoder& coder)
{
    if (!ZKButtonCell::decodeWithCoder(coder))
        return false;
    decodeField(coder, _arrowPosition, "arrowPosition");
    decodeField(coder, _pullsDown, "pullsDown");
    // `_pullsDown` must be decoded by now, because selecting reads it. `setMenu` selects the first
    // item, and the stored index then replaces that choice; −1 selects nothing.
    setMenu(coder.decode("menu", {ArchivedClass::of<ZKMenu>("ZKMenu")}).object<ZKMenu>());
    selectItemAtIndex(coder.decode("selectedIndex").intValue());
    return true;
}

std::shared_ptr<ZKCell> ZKPopUpButtonCell::copy() const { return copyAs<ZKPopUpButtonCell>(); }

std::shared_ptr<ZKPopUpButtonCell> ZKPopUpButtonCell::initWithCoder(ZKDecoder& coder)
{
    return decodeNew<ZKPopUpButtonCell>(coder);
}

} // namespace lumavex

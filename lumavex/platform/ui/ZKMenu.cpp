/*
 * Holds menu items and turns a choice or a key press into an action. Both ways first run update,
 * which finds each item's receiver and enables the item accordingly, and then
 * performActionForItem, which looks the receiver up again and sends the action. The starting
 * responder is passed along so that both searches begin at the same place.
 */
#include <lumavex/platform/ui/ZKMenu.h>

#include <lumavex/platform/ui/MenuTracker.h>
#include <lumavex/platform/ui/ZKWindow.h>

namespace lumavex {

ZKMenu::ZKMenu(std::string title)
    : _title(std::move(title))
{
}

std::shared_ptr<ZKMenu> ZKMenu::copy() const
{
    auto menu = std::make_shared<ZKMenu>(_title);
    menu->_autoenablesItems = _autoenablesItems;
    for (const auto& item : _items)
        menu->addItem(item->copy());
    return menu;
}

std::shared_ptr<ZKMenuItem> ZKMenu::addItemWithTitle(std::string title, std::string action, std::string keyEquivalent)
{
    return _items.emplace_back(
        std::make_shared<ZKMenuItem>(std::move(title), std::move(action), std::move(keyEquivalent)));
}

void ZKMenu::update(ZKResponder* start)
{
    if (!_autoenablesItems)
        return;
    // Goes through a copy, since a validator is free to add items to this menu while the loop
    // runs.
    for (const auto& item : std::vector(_items)) {
        const auto receiver = item->targetAction().receiver(start);
        auto* validator = dynamic_cast<ZKUserInterfaceValidations*>(receiver.get());
        // A receiver that doesn't validate is enough to enable the item; no receiver disables it.
        item->setEnabled(validator ? validator->validateMenuItem(*item) : receiver != nullptr);
    }
}

bool ZKMenu::performActionForItem(const std::shared_ptr<ZKMenuItem>& item, ZKResponder* start)
{
    const auto receiver = item && item->isEnabled() ? item->targetAction().receiver(start) : nullptr;
    return receiver && receiver->performAction(item->action(), item);
}

bool ZKMenu::performKeyEquivalent(const ZKEvent& event, ZKResponder* start)
{
    for (const auto& item : std::vector(_items)) {
        if (matchesKeyEquivalent(event, item->keyEquivalent(), item->keyEquivalentModifierMask())) {
            // Enabling may be out of date, so it is refreshed before the item is used. The first
            // match settles the result: if it is disabled, the answer is false and later items
            // with the same key aren't tried.
            update(start);
            return performActionForItem(item, start);
        }
    }
    return false;
}

void ZKMenu::popUpContextMenu(const ZKEvent& event, ZKView& view, const ZKFontRef& font)
{
    // Keeps the view alive while the menu is open, as it is still needed afterwards as the start
    // of the search for a receiver.
    const auto keptView = shared(&view);
    performActionForItem(chooseItem(nullptr, {view.locationOfEvent(event), {}}, view, font), &view);
}

std::shared_ptr<ZKMenuItem> ZKMenu::chooseItem(
    const ZKMenuItem* item, const DWRect& rect, ZKView& view, const ZKFontRef& font)
{
    const auto window = shared(view.window());
    if (!window || !window->isVisible() || _items.empty())
        return nullptr;
    update(&view);
    // Goes by way of window coordinates to the screen. A context menu passes a rectangle without a
    // size, so there only the position counts.
    const DWRect base = view.convertToView(rect, nullptr);
    auto menuView = std::make_shared<MenuView>(_items, font ? font : ZKFont::menuFontOfSize(0));
    return MenuTracker(window, std::move(menuView)).run(item, {window->convertBaseToScreen(base.origin), base.size});
}

void ZKMenu::encodeWithCoder(ZKCoder& coder) const
{
    coder.encode(_title, "title");
    coder.encode(_autoenablesItems, "autoenables");
    coder.encode(_items, "items");
}

std::shared_ptr<ZKMenu> ZKMenu::initWithCoder(ZKDecoder& coder)
{
    auto menu = std::make_shared<ZKMenu>(coder.decode("title").stringValue());
    decodeField(coder, menu->_autoenablesItems, "autoenables");
    decodeField(coder, menu->_items, "items", {ArchivedClass::of<ZKMenuItem>("ZKMenuItem")});
    return menu;
}

} // namespace lumavex

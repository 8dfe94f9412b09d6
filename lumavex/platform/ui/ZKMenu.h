#pragma once

#include <lumavex/platform/graphics/ZKFont.h>
#include <lumavex/platform/ui/ZKMenuItem.h>

namespace lumavex {

class ZKView;

/// A list of commands that pops up under the pointer.
class ZKMenu final : public ZKObject {
public:
    explicit ZKMenu(std::string title = {});
    /// With copies of the items.
    [[nodiscard]] std::shared_ptr<ZKMenu> copy() const;

    [[nodiscard]] const std::string& title() const { return _title; }
    [[nodiscard]] const std::vector<std::shared_ptr<ZKMenuItem>>& itemArray() const { return _items; }
    void addItem(std::shared_ptr<ZKMenuItem> item) { _items.push_back(std::move(item)); }
    std::shared_ptr<ZKMenuItem> addItemWithTitle(
        std::string title, std::string action = {}, std::string keyEquivalent = {});

    /// True at first: `update` enables an item when something has its action, and doesn't object.
    [[nodiscard]] bool autoenablesItems() const { return _autoenablesItems; }
    void setAutoenablesItems(bool autoenables) { _autoenablesItems = autoenables; }

    // Items without a target look for one from `start`, or from the key window's first responder.
    void update(ZKResponder* start = nullptr);
    /// False when the item is disabled, or nothing has its action.
    static bool performActionForItem(const std::shared_ptr<ZKMenuItem>& item, ZKResponder* start = nullptr);
    bool performKeyEquivalent(const ZKEvent& event, ZKResponder* start = nullptr);

    /// Shows the menu at the event until the user is done, and then sends the chosen item's action.
    void popUpContextMenu(const ZKEvent& event, ZKView& view, const ZKFontRef& font = nullptr);
    /// Shows it with `item`, or else its top, at the top left of a rectangle of the view, and at least as wide.
    /// Answers the chosen item, or null, without sending its action.
    [[nodiscard]] std::shared_ptr<ZKMenuItem> chooseItem(
        const ZKMenuItem* item, const DWRect& rect, ZKView& view, const ZKFontRef& font = nullptr);

    [[nodiscard]] static std::shared_ptr<ZKMenu> initWithCoder(ZKDecoder& coder);
    void encodeWithCoder(ZKCoder& coder) const override;

private:
    std::string _title;
    std::vector<std::shared_ptr<ZKMenuItem>> _items;
    bool _autoenablesItems = true;
};

} // namespace lumavex

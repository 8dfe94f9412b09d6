/*
 * Describes one place in a group's row: a view, its size limits and whether it is hidden. The
 * setters store through storeIfChanged under a key name, and the group observes four of those
 * names to swap views or lay out again. The group pointer is set by the group and doesn't own it.
 * An archive carries all of these, but decoding leaves the group to be set when the item is
 * attached.
 */
#include <lumavex/hud/layout/LVHUDGroupViewItem.h>

#include <lumavex/hud/LVHUDButton.h>
#include <lumavex/hud/LVHUDPopUpButton.h>
#include <lumavex/hud/LVHUDSlider.h>
#include <lumavex/hud/LVHUDTimeline.h>
#include <lumavex/hud/layout/LVHUDGroupView.h>
#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/base/KeyTable.h>
#include <lumavex/platform/base/ZKCoder.h>
#include <lumavex/platform/ui/ZKButton.h>
#include <lumavex/platform/ui/ZKPopUpButton.h>
#include <lumavex/platform/ui/ZKSlider.h>

#include <cmath>

namespace lumavex {
namespace {

using Item = LVHUDGroupViewItem;

constexpr std::string_view viewKey = "LVHUDGroupViewItemViewKey";
constexpr std::string_view groupViewKey = "LVHUDGroupViewItemGroupViewKey";
constexpr std::string_view minWidthKey = "LVHUDGroupViewItemMinWidthKey";
constexpr std::string_view minHeightKey = "LVHUDGroupViewItemMinHeightKey";
constexpr std::string_view maxWidthKey = "LVHUDGroupViewItemMaxWidthKey";
constexpr std::string_view maxHeightKey = "LVHUDGroupViewItemMaxHeightKey";
constexpr std::string_view isHiddenKey = "LVHUDGroupViewItemIsHiddenKey";

// Six significant digits at most, so 22.5 prints in full and 1234567 as 1.23457e+06.
std::string sizeString(DWSize size) { return formatString("{%g, %g}", size.width, size.height); }

} // namespace

const KeyTable& Item::keyTable() const
{
    // Built once, on the first call, and shared by all items. The names have to match those that
    // the group observes in attach.
    static const KeyTable table(&ZKObject::keyTable(),
        {
            {"view", [](ZKObject& item) { return Value(static_cast<Item&>(item).view()); },
                [](ZKObject& item, const Value& view) { static_cast<Item&>(item).setView(view.object<ZKView>()); }},
            key("minSize", &Item::minSize, &Item::setMinSize),
            key("maxSize", &Item::maxSize, &Item::setMaxSize),
            key("hidden", &Item::isHidden, &Item::setHidden),
        });
    return table;
}

void Item::setView(std::shared_ptr<ZKView> view) { storeIfChanged(*this, _view, std::move(view), "view"); }

// A plain pointer: the group clears it when it detaches the item, at the latest in its destructor.
void Item::setGroupView(LVHUDGroupView* group) { storeIfChanged(*this, _groupView, group, "groupView"); }

// Nothing here holds the minimum to the maximum; where they conflict, the group's layout lets the
// minimum win.
void Item::setMinSize(DWSize size) { storeIfChanged(*this, _minSize, size, "minSize"); }

void Item::setMaxSize(DWSize size) { storeIfChanged(*this, _maxSize, size, "maxSize"); }

void Item::setHidden(bool isHidden) { storeIfChanged(*this, _isHidden, isHidden, "hidden"); }

std::string Item::description() const
{
    return ZKObject::description() + "{minSize = " + sizeString(_minSize) + ", maxSize = " + sizeString(_maxSize)
        + ", hidden = " + (_isHidden ? "YES" : "NO") + ", view = " + (_view ? _view->description() : "(null)") + "}";
}

void Item::encodeWithCoder(ZKCoder& coder) const
{
    coder.setVersionForClassName("LVHUDGroupViewItem", 2);
    coder.encode(Value(_view), viewKey);
    // Written only as a reference to a group that the archive holds anyway.
    coder.encodeConditionalObject(shared(static_cast<ZKView*>(_groupView)), groupViewKey);
    coder.encode(_minSize.width, minWidthKey);
    coder.encode(_minSize.height, minHeightKey);
    coder.encode(_maxSize.width, maxWidthKey);
    coder.encode(_maxSize.height, maxHeightKey);
    coder.encode(_isHidden, isHiddenKey);
}

std::shared_ptr<Item> Item::initWithCoder(ZKDecoder& coder)
{
    auto item = std::make_shared<Item>();
    // Comes before the view is decoded, in case something inside the view refers back to this
    // item.
    coder.willDecodeContentsOf(item);
    const Value view = coder.decode(viewKey,
        {ArchivedClass::of<ZKView>("ZKView"), ArchivedClass::of<ZKButton>("ZKButton"),
            ArchivedClass::of<ZKSlider>("ZKSlider"), ArchivedClass::of<ZKPopUpButton>("ZKPopUpButton"),
            ArchivedClass::of<LVHUDButton>("LVHUDButton"), ArchivedClass::of<LVHUDSlider>("LVHUDSlider"),
            ArchivedClass::of<LVHUDPopUpButton>("LVHUDPopUpButton"),
            ArchivedClass::of<LVHUDTimeline>("LVHUDTimeline")});
    // An item without a view is valid, but an object that isn't a view fails the whole item.
    if (!view.isNil() && !view.object<ZKView>())
        return nullptr;
    // The fields are written directly, as nobody can be observing an item that is still being
    // made.
    item->_view = view.object<ZKView>();
    // The group is whatever decodes the item; an archive has no say in it.
    auto length = [&](std::string_view key, double otherwise) {
        return coder.containsValueForKey(key) ? coder.decode(key).doubleValue() : otherwise;
    };
    item->_minSize = {length(minWidthKey, 0), length(minHeightKey, 0)};
    // An absent maximum width becomes 0, not unlimited: with a minimum of 50 the item has no room
    // to grow, and stays 50 wide.
    item->_maxSize = {length(maxWidthKey, 0), length(maxHeightKey, 0)};
    item->_isHidden = coder.decode(isHiddenKey).boolValue();
    return item;
}

} // namespace lumavex

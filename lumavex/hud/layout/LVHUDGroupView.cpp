/*
 * Keeps a list of items, watches each for changes and places their views in a row. setItems
 * attaches and detaches items; attaching observes the item and records its view in two maps, which
 * itemViewDidChange and replaceSubview keep in step. Changes that affect the row end in
 * setNeedsLayout, which raises one flag and queues a pass. That pass, or drawing if it comes
 * first, runs layoutSubviews with the frames from allRects. Views join the group there, not when
 * their item is attached.
 */
#include <lumavex/hud/layout/LVHUDGroupView.h>

#include <lumavex/platform/base/ZKCoder.h>
#include <lumavex/platform/base/ZKException.h>
#include <lumavex/platform/base/ZKRunLoop.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace lumavex {
namespace {

using Group = LVHUDGroupView;
using Item = LVHUDGroupViewItem;

constexpr std::string_view itemsKey = "LVHUDGroupViewItemsKey";

/// The larger, or the smaller, of two lengths, where one that is not a number yields to the other.
double larger(double a, double b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::max(a, b); }
double smaller(double a, double b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::min(a, b); }

} // namespace

Group::LVHUDGroupView(const DWRect& frame)
    : ZKView(frame)
{
}

Group::~LVHUDGroupView()
{
    // Items can outlive the group, so their plain pointers to it and the observations that capture
    // it have to end here.
    for (const auto& item : std::vector(_items))
        detach(item);
}

void Group::setItems(std::vector<std::shared_ptr<Item>> items)
{
    std::erase(items, nullptr);
    if (items.empty() && _items.empty())
        return;
    // Compared by identity, without order or repeats: going from a, b to b, c, b removes a, adds c
    // and stores b, c.
    const std::set<std::shared_ptr<Item>> old(_items.begin(), _items.end()), given(items.begin(), items.end());
    std::vector<std::shared_ptr<Item>> removed, added;
    std::ranges::set_difference(old, given, std::back_inserter(removed));
    std::ranges::set_difference(given, old, std::back_inserter(added));
    if (removed.empty() && added.empty())
        return;
    {
        ChangingKey change(*this, "items");
        _items.clear();
        for (const auto& item : items) {
            if (!std::ranges::count(_items, item))
                _items.push_back(item);
        }
        for (const auto& item : removed) {
            detach(item);
            // A view that has since moved to another parent is left there.
            if (const auto& view = item->view(); view && view->superview() == this)
                view->removeFromSuperview();
        }
        for (const auto& item : added)
            attach(item);
    }
    setNeedsLayout();
}

void Group::attach(const std::shared_ptr<Item>& item)
{
    item->setGroupView(this);
    auto& attached = _attached[item.get()];
    // Detaching, which the destructor does too, ends these before the group goes.
    auto layOut = [this](const KeyChange&) { setNeedsLayout(); };
    auto viewChanged = [this, weakItem = std::weak_ptr<Item>(item)](const KeyChange&) {
        if (auto strong = weakItem.lock())
            itemViewDidChange(strong);
    };
    attached.observations.push_back(item->observe("hidden", {}, layOut));
    attached.observations.push_back(item->observe("view", {}, viewChanged));
    attached.observations.push_back(item->observe("minSize", {}, layOut));
    attached.observations.push_back(item->observe("maxSize", {}, layOut));
    // The item may already have a view, which no later change would announce.
    itemViewDidChange(item);
}

void Group::detach(const std::shared_ptr<Item>& item)
{
    if (auto found = _attached.find(item.get()); found != _attached.end()) {
        // The map forgets the view, so that a later replacement of it can't reach an item that has gone.
        if (found->second.view) {
            // Two items can share a view, and the entry then belongs to the one recorded last;
            // only the owner may erase it.
            if (auto entry = _viewMap.find(found->second.view.get()); entry != _viewMap.end() && entry->second == item)
                _viewMap.erase(entry);
        }
        _attached.erase(found);
    }
    // An item that another group has taken over in the meantime keeps its pointer to that group.
    if (item->groupView() == this)
        item->setGroupView(nullptr);
}

void Group::itemViewDidChange(const std::shared_ptr<Item>& item)
{
    auto& attached = _attached[item.get()];
    // The item already holds the new view by now, so this record is the only way to find the one
    // to take out.
    const auto old = attached.view;
    const auto& view = item->view();
    if (old == view)
        return;
    if (old) {
        if (auto entry = _viewMap.find(old.get()); entry != _viewMap.end() && entry->second == item)
            _viewMap.erase(entry);
        if (old->superview() == this)
            old->removeFromSuperview();
    }
    if (view)
        _viewMap[view.get()] = item;
    // This reference also keeps the view alive while the map uses its address as a key.
    attached.view = view;
    setNeedsLayout();
}

DWSize Group::minSize() const
{
    // Starting from negative infinity lets the first visible item set the height: 50 by 20 and 70
    // by 30 give 120 by 30.
    DWSize size {0, -LVHUDGroupViewItem::unlimited};
    for (const auto& item : _items) {
        if (item->isHidden())
            continue;
        size.width += item->minSize().width;
        size.height = larger(size.height, item->minSize().height);
    }
    return size;
}

DWSize Group::maxSize() const
{
    DWSize size {0, LVHUDGroupViewItem::unlimited};
    for (const auto& item : _items) {
        if (item->isHidden())
            continue;
        size.width += item->maxSize().width;
        size.height = smaller(size.height, item->maxSize().height);
    }
    return size;
}

std::vector<DWRect> Group::allRects() const
{
    const DWRect b = bounds();
    const std::size_t count = _items.size();
    std::vector<DWRect> rects(count);
    std::vector<double> maximumWidths(count);
    double x = b.minX(), remaining = b.width();
    for (std::size_t i = 0; i < count; ++i) {
        const Item& item = *_items[i];
        const bool isHidden = item.isHidden();
        const double width = isHidden ? 0 : item.minSize().width;
        maximumWidths[i] = isHidden ? 0 : item.maxSize().width;
        // The minimum wins over both the maximum and the bounds. In bounds 30 high, a maximum of
        // 20 gives a height of 20 at y 5, while a minimum of 40 gives 40 at y -5, overflowing
        // evenly.
        const double height = larger(item.minSize().height, smaller(b.height(), item.maxSize().height));
        rects[i] = {x, b.minY() + b.height() / 2 - height / 2, width, height};
        x += width;
        remaining -= width;
    }

    // Rounds of equal shares, where a full item drops out. In 100 points, take A from 20 to 30
    // wide and B from 20 to 100: 60 are left, so the share is 30, A takes 10 and B 30. The next
    // round gives B the last 20, ending at 30 and 70. Hidden items have no room and drop out in
    // the first round.
    std::vector<bool> isGrowable(count, true);
    std::size_t growable = count;
    while (remaining >= 1 && growable > 0) {
        const double share = std::floor(remaining / double(growable));
        // With less than a whole point for each, the rest stays unused at the right: 5 points
        // among 3 items add 1 to each and leave 2.
        if (!(share >= 1))
            break;
        double shift = 0;
        for (std::size_t i = 0; i < count; ++i) {
            // Applied before the test below, because a full item still has to move when those to
            // its left grow.
            rects[i].origin.x += shift;
            if (!isGrowable[i])
                continue;
            double room = maximumWidths[i] - rects[i].width();
            // A maximum below the minimum, or one that is not a number, leaves the item at its
            // minimum width.
            if (!(room > 0))
                room = 0;
            const double growth = room > share ? share : room;
            if (room <= share) {
                isGrowable[i] = false;
                --growable;
            }
            rects[i].size.width += growth;
            shift += growth;
            remaining -= growth;
        }
    }
    if (!isRotatedOrScaledFromBase()) {
        for (DWRect& rect : rects)
            rect = centerScanRect(rect);
    }
    return rects;
}

void Group::getRectsForItemsAtIndexes(std::span<DWRect> rects, const std::vector<std::size_t>& indexes) const
{
    // The set sorts the indexes and drops repeats, so 2, 0, 2 fills two places: item 0, then item
    // 2.
    const std::set<std::size_t> requested(indexes.begin(), indexes.end());
    if (!requested.empty() && *requested.rbegin() >= _items.size())
        throw ZKException(ZKRangeException, "No item is at that index");
    if (rects.size() < requested.size())
        throw ZKException(ZKRangeException, "Too few places for the rectangles asked for");
    const auto all = allRects();
    std::size_t place = 0;
    for (std::size_t index : requested)
        rects[place++] = all[index];
}

DWRect Group::rectForItemAtIndex(std::size_t index) const
{
    DWRect rect;
    getRectsForItemsAtIndexes({&rect, 1}, {index});
    return rect;
}

void Group::layoutSubviews()
{
    const auto rects = allRects();
    for (std::size_t i = 0; i < _items.size(); ++i) {
        const auto& view = _items[i]->view();
        if (!view)
            continue;
        if (!_items[i]->isHidden()) {
            view->setFrame(rects[i]);
            if (view->superview() != this)
                addSubview(view);
        } else if (view->superview() == this) {
            view->removeFromSuperview();
        }
    }
}

void Group::setNeedsLayout()
{
    // While the flag is up a layout is already due, so a burst of changes queues a single pass.
    if (std::exchange(_needsLayout, true))
        return;
    // The pending layout keeps the group alive until it has run. One that nothing owns yet waits for drawing.
    if (auto self = std::static_pointer_cast<Group>(shared(static_cast<ZKView*>(this))))
        ZKRunLoop::mainRunLoop()->perform([self] { self->layoutIfNeeded(); });
}

void Group::layoutIfNeeded()
{
    // Lowered before the layout runs, so a change made during it can ask for another. A queued
    // pass that drawing has overtaken finds it down and does nothing.
    if (!std::exchange(_needsLayout, false))
        return;
    layoutSubviews();
}

void Group::viewWillDraw()
{
    layoutIfNeeded();
    ZKView::viewWillDraw();
}

void Group::setFrameSize(DWSize size)
{
    if (size == frame().size)
        return;
    // Only marks the layout as due; the frames are worked out later, from the new size.
    setNeedsLayout();
    ZKView::setFrameSize(size);
}

void Group::setBoundsOrigin(DWPoint origin)
{
    if (origin == bounds().origin)
        return;
    setNeedsLayout();
    ZKView::setBoundsOrigin(origin);
}

void Group::setBoundsSize(DWSize size)
{
    if (size == bounds().size)
        return;
    setNeedsLayout();
    ZKView::setBoundsSize(size);
}

void Group::replaceSubview(const std::shared_ptr<ZKView>& oldView, const std::shared_ptr<ZKView>& newView)
{
    ZKView::replaceSubview(oldView, newView);
    auto entry = _viewMap.find(oldView.get());
    if (entry == _viewMap.end())
        return;
    const auto item = entry->second;
    _viewMap.erase(entry);
    // The item's observers hear of this, and itemViewDidChange then records the new view.
    item->setView(newView);
}

void Group::resizeSubviewsWithOldSize(DWSize oldSize)
{
    for (const auto& subview : std::vector(subviews())) {
        // The layout alone places the items' views; resizing them here as well would disturb their
        // frames.
        if (!_viewMap.contains(subview.get()))
            subview->resizeWithOldSuperviewSize(oldSize);
    }
}

void Group::encodeWithCoder(ZKCoder& coder) const
{
    ZKView::encodeWithCoder(coder);
    coder.setVersionForClassName("LVHUDGroupView", 1);
    coder.encode(Value(_items), itemsKey);
}

bool Group::decodeWithCoder(ZKDecoder& coder)
{
    if (!ZKView::decodeWithCoder(coder))
        return false;
    const Value items = coder.decode(itemsKey, {ArchivedClass::of<Item>("LVHUDGroupViewItem")});
    setItems(items.to<std::vector<std::shared_ptr<Item>>>());
    // Needed for an archive without items, where setItems returns before asking for a layout.
    setNeedsLayout();
    return true;
}

} // namespace lumavex

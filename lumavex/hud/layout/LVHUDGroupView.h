#pragma once

#include <lumavex/hud/layout/LVHUDGroupViewItem.h>

#include <map>
#include <span>

namespace lumavex {

/// Lays out a row of controls on a panel: each item's view gets its minimum width, then the width left over is
/// shared out in whole points up to the maximum widths, and each is centred vertically and snapped to pixels. Hidden
/// items take no room and their views leave the group. It lays itself out once after any change to its items, on a
/// later pass of the main run loop or before it draws. Main thread only.
class LVHUDGroupView final : public ZKView {
public:
    explicit LVHUDGroupView(const DWRect& frame = {});
    ~LVHUDGroupView() override;

    [[nodiscard]] const std::vector<std::shared_ptr<LVHUDGroupViewItem>>& items() const { return _items; }
    /// The same items in another order change nothing.
    void setItems(std::vector<std::shared_ptr<LVHUDGroupViewItem>> items);

    /// Of the visible items: the sum of their widths, and the largest of their heights (negative infinity for none).
    [[nodiscard]] DWSize minSize() const;
    /// The sum of the widths, and the smallest of the heights (infinity for none).
    [[nodiscard]] DWSize maxSize() const;
    /// The frame that the layout gives each of those items, in ascending order of index. Raises ZKRangeException,
    /// writing nothing, for an index past the end or too few places for the answers.
    void getRectsForItemsAtIndexes(std::span<DWRect> rects, const std::vector<std::size_t>& indexes) const;
    [[nodiscard]] DWRect rectForItemAtIndex(std::size_t index) const;

    void layoutSubviews();
    [[nodiscard]] bool needsLayout() const { return _needsLayout; }
    void setNeedsLayout();
    void layoutIfNeeded();

    void viewWillDraw() override;
    void setFrameSize(DWSize size) override;
    void setBoundsOrigin(DWPoint origin) override;
    void setBoundsSize(DWSize size) override;
    void replaceSubview(const std::shared_ptr<ZKView>& oldView, const std::shared_ptr<ZKView>& newView) override;
    void resizeSubviewsWithOldSize(DWSize oldSize) override;

    [[nodiscard]] static std::shared_ptr<LVHUDGroupView> initWithCoder(ZKDecoder& coder)
    {
        return decodeNew<LVHUDGroupView>(coder);
    }
    void encodeWithCoder(ZKCoder& coder) const override;
    [[nodiscard]] bool decodeWithCoder(ZKDecoder& coder) override;

private:
    struct Attached {
        std::vector<Subscription> observations;
        std::shared_ptr<ZKView> view;
    };

    void attach(const std::shared_ptr<LVHUDGroupViewItem>& item);
    void detach(const std::shared_ptr<LVHUDGroupViewItem>& item);
    void itemViewDidChange(const std::shared_ptr<LVHUDGroupViewItem>& item);
    [[nodiscard]] std::vector<DWRect> allRects() const;

    std::vector<std::shared_ptr<LVHUDGroupViewItem>> _items;
    /// From each item's view to its item.
    std::map<const ZKView*, std::shared_ptr<LVHUDGroupViewItem>> _viewMap;
    std::map<const LVHUDGroupViewItem*, Attached> _attached;
    bool _needsLayout = false;
};

} // namespace lumavex

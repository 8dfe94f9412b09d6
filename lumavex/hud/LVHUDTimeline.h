#pragma once

#include <lumavex/hud/LVHUDSlider.h>
#include <lumavex/hud/LVHUDTimelineCell.h>

namespace lumavex {

class LVHUDTimeline;

/// For an object that has a say in the times that the user chooses.
class LVHUDTimelineDelegate {
public:
    virtual ~LVHUDTimelineDelegate() = default;
    /// Answers the time to use instead.
    [[nodiscard]] virtual LVTime timeline(LVHUDTimeline& timeline, LVTime willChangeTimeValue) = 0;
};

/// The time slider of a heads-up panel.
class LVHUDTimeline : public LVHUDSlider, public LVHUDTimelineCellDelegate {
public:
    explicit LVHUDTimeline(const DWRect& frame = {});

    /// It isn't kept alive. Unless it is an LVHUDTimelineDelegate, the object that the value is bound to is asked in
    /// its place, if that is an LVHUDTimelineCellDelegate.
    [[nodiscard]] std::shared_ptr<ZKObject> delegate() const { return _delegate.lock(); }
    void setDelegate(const std::shared_ptr<ZKObject>& delegate);
    void setCell(std::shared_ptr<ZKCell> cell) override;

    // These are the cell's.
    [[nodiscard]] LVTime LVTimeValue() const { return lumavex::LVTimeValue(*this); }
    void setLVTimeValue(LVTime time) { setObjectValue(time); }
    [[nodiscard]] LVTimeRange timeRange() const { return cellAs<LVHUDTimelineCell>().timeRange(); }
    void setTimeRange(LVTimeRange range) { cellAs<LVHUDTimelineCell>().setTimeRange(range); }
    [[nodiscard]] const std::optional<Array>& highlightedTimeRanges() const;
    void setHighlightedTimeRanges(const std::optional<Array>& ranges);

    [[nodiscard]] static std::shared_ptr<LVHUDTimeline> initWithCoder(ZKDecoder& coder);
    void encodeWithCoder(ZKCoder& coder) const override;
    [[nodiscard]] bool decodeWithCoder(ZKDecoder& coder) override;
    [[nodiscard]] const KeyTable& keyTable() const override;
    [[nodiscard]] std::vector<std::string> exposedBindings() const override;
    [[nodiscard]] Value defaultPlaceholderForMarker(const Value& marker, std::string_view binding) const override;

protected:
    [[nodiscard]] std::shared_ptr<ZKCell> decodeCell(ZKDecoder& coder) const override;

private:
    [[nodiscard]] LVTime timelineCell(LVHUDTimelineCell& cell, LVTime time) override;
    void setCellDelegate(const std::shared_ptr<ZKObject>& delegate);

    std::weak_ptr<ZKObject> _delegate;
};

} // namespace lumavex

#pragma once

#include <lumavex/core/LVTimeRange.h>
#include <lumavex/hud/LVHUDSliderCell.h>

namespace lumavex {

class LVHUDTimelineCell;

inline constexpr std::string_view LVHUDTimeRangeBinding = "timeRange";
inline constexpr std::string_view LVHUDHighlightedTimeRangesBinding = "highlightedTimeRanges";

/// For an object that has a say in the times that the user chooses.
class LVHUDTimelineCellDelegate {
public:
    virtual ~LVHUDTimelineCellDelegate() = default;
    /// Answers the time to use instead. The indefinite time gives the end of the range.
    [[nodiscard]] virtual LVTime timelineCell(LVHUDTimelineCell& cell, LVTime willChangeTimeValue) = 0;
};

/// A slider cell whose value and limits are a movie's times, in seconds. The arrow keys move it by a second.
class LVHUDTimelineCell : public LVHUDSliderCell {
public:
    [[nodiscard]] std::shared_ptr<ZKCell> copy() const override;

    /// It isn't kept alive. Unless it is an LVHUDTimelineCellDelegate, the object that the value of the cell, or else
    /// of its control, is bound to is asked in its place.
    [[nodiscard]] std::shared_ptr<ZKObject> delegate() const { return _delegate.lock(); }
    void setDelegate(const std::shared_ptr<ZKObject>& delegate) { _delegate = delegate; }
    /// What becomes of a time that the user proposes.
    [[nodiscard]] LVTime validatedTime(LVTime time);

    [[nodiscard]] LVTimeRange timeRange() const;
    void setTimeRange(LVTimeRange range);
    /// LVTimeRanges or TLTimeRanges, in order. Nothing highlights the whole track.
    [[nodiscard]] const std::optional<Array>& highlightedTimeRanges() const { return _highlightedTimeRanges; }
    void setHighlightedTimeRanges(const std::optional<Array>& ranges) { change(_highlightedTimeRanges, ranges); }
    /// Takes an LVTime, a TLTime or seconds. Nil gives the end of the range.
    void setObjectValue(const Value& value) override;

    [[nodiscard]] LVTime timeAtPoint(DWPoint point, const DWRect& frame, const ZKView* view) const;
    [[nodiscard]] DWPoint pointAtTime(LVTime time, const DWRect& frame, const ZKView* view) const;

    [[nodiscard]] static std::shared_ptr<LVHUDTimelineCell> initWithCoder(ZKDecoder& coder);
    void encodeWithCoder(ZKCoder& coder) const override;
    [[nodiscard]] bool decodeWithCoder(ZKDecoder& coder) override;
    [[nodiscard]] const KeyTable& keyTable() const override;
    [[nodiscard]] std::vector<std::string> exposedBindings() const override;
    [[nodiscard]] Value defaultPlaceholderForMarker(const Value& marker, std::string_view binding) const override;

    /// A slider's bindings with those of a timeline. The time range and the limits are never offered together once
    /// one of them is bound.
    [[nodiscard]] static std::vector<std::string> withTimelineBindings(
        std::vector<std::string> bindings, const ZKBindable& bindable);

protected:
    [[nodiscard]] double validateUserValue(double seconds) override;
    [[nodiscard]] Value highlightedRanges() const override;
    [[nodiscard]] double keyStep() const override { return 1; }
    void copyStateFrom(const ZKCell& other) override;

private:
    [[nodiscard]] std::shared_ptr<LVHUDTimelineCellDelegate> validator() const;

    std::optional<Array> _highlightedTimeRanges;
    std::weak_ptr<ZKObject> _delegate;
};

} // namespace lumavex

/*
 * A widget that keeps just its value and ranges, and works out its geometry afresh from the bounds
 * passed to each call.
 */
#pragma once

#include <lumavex/hud/widgets/LVUIClass.h>

namespace lumavex {

class DWPath;

inline constexpr std::string_view LVUIWidgetTimelineSlider = "LVUIWidgetTimelineSlider";
inline constexpr std::string_view LVUIWidgetTimelineSliderHighlightedRangesKey
    = "LVUIWidgetTimelineSliderHighlightedRangesKey";

/// The track of a time slider, shaded outside its highlighted ranges.
class LVUITimelineSlider {
public:
    explicit LVUITimelineSlider(const Dictionary& options);

    [[nodiscard]] LVUIMeasurements measure(const DWRect& bounds) const;
    [[nodiscard]] LVUIPart hitTest(DWPoint point, const DWRect& bounds) const;
    void render(DWContext& context, const DWRect& bounds) const;

private:
    void highlightUnhighlightedRanges(DWContext& context, const DWRect& bounds, const DWPath& shape) const;

    // 0 is the left end of the thumb's travel and 1 the right; NaN when the options give no
    // number.
    double _value;
    // Alternating starts and lengths on the same scale.
    Value _ranges;
};

} // namespace lumavex

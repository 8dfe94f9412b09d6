/*
 * The thumb keeps nothing but its state; its size is fixed, and its place comes from the bounds.
 */
#pragma once

#include <lumavex/hud/widgets/LVUIClass.h>

namespace lumavex {

inline constexpr std::string_view LVUIWidgetTimelineSliderThumb = "LVUIWidgetTimelineSliderThumb";

/// The diamond on a time slider.
class LVUITimelineSliderThumb {
public:
    explicit LVUITimelineSliderThumb(const Dictionary& options);

    [[nodiscard]] LVUIMeasurements measure(const DWRect& bounds) const;
    [[nodiscard]] LVUIPart hitTest(DWPoint point, const DWRect& bounds) const;
    void render(DWContext& context, const DWRect& bounds) const;

private:
    // Being pressed changes the gradient, and being focused adds a ring.
    LVUIState _state;
};

} // namespace lumavex

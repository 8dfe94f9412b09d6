/*
 * The knob takes its state and size from the options at construction, and its place from the
 * bounds of each call.
 */
#pragma once

#include <lumavex/hud/widgets/LVUIClass.h>

namespace lumavex {

inline constexpr std::string_view LVUIWidgetVolumeSliderThumb = "LVUIWidgetVolumeSliderThumb";

/// The round knob on a volume slider.
class LVUIVolumeSliderThumb {
public:
    explicit LVUIVolumeSliderThumb(const Dictionary& options);

    [[nodiscard]] LVUIMeasurements measure(const DWRect& bounds) const;
    [[nodiscard]] LVUIPart hitTest(DWPoint point, const DWRect& bounds) const;
    void render(DWContext& context, const DWRect& bounds) const;

private:
    LVUIState _state;
    // 4 for a standing slider and 5 for a lying one.
    double _radius;
};

} // namespace lumavex

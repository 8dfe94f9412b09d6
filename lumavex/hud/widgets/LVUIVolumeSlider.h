#pragma once

#include <lumavex/hud/widgets/LVUIClass.h>

namespace lumavex {

inline constexpr std::string_view LVUIWidgetVolumeSlider = "LVUIWidgetVolumeSlider";

/// The groove of a volume slider, lying or standing.
class LVUIVolumeSlider {
public:
    explicit LVUIVolumeSlider(const Dictionary& options);

    [[nodiscard]] LVUIMeasurements measure(const DWRect& bounds) const;
    [[nodiscard]] LVUIPart hitTest(DWPoint point, const DWRect& bounds) const;
    void render(DWContext& context, const DWRect& bounds) const;

private:
    double _value;
    bool _isVertical;
};

} // namespace lumavex

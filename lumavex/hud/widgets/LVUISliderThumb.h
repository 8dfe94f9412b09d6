#pragma once

#include <lumavex/hud/widgets/LVUIClass.h>

namespace lumavex {

/// A thumb by itself: a timeline's when it is given highlighted ranges, and else a lying volume slider's.
class LVUISliderThumb {
public:
    explicit LVUISliderThumb(const Dictionary& options);

    [[nodiscard]] LVUIMeasurements measure(const DWRect& bounds) const;
    [[nodiscard]] LVUIPart hitTest(DWPoint point, const DWRect& bounds) const;
    void render(DWContext& context, const DWRect& bounds) const;

private:
    /// The options of the widget that it stands for.
    Dictionary _thumb;
};

} // namespace lumavex

#pragma once

#include <lumavex/hud/widgets/LVUIClass.h>

namespace lumavex {

/// A track with its thumb: those of a timeline when it is given ranges, and else those of a volume slider.
class LVUISlider {
public:
    explicit LVUISlider(const Dictionary& options);

    [[nodiscard]] LVUIMeasurements measure(const DWRect& bounds) const;
    [[nodiscard]] LVUIPart hitTest(DWPoint point, const DWRect& bounds) const;
    void render(DWContext& context, const DWRect& bounds) const;

private:
    /// The options of the two widgets that it is made of.
    Dictionary _track;
    Dictionary _thumb;
    bool _drawsTrack;
    bool _drawsThumb;
};

} // namespace lumavex

#pragma once

#include <lumavex/hud/widgets/LVUIClass.h>

namespace lumavex {

/// A dark, rounded panel with a light upper edge.
class LVUIPopUpBackground {
public:
    explicit LVUIPopUpBackground(const Dictionary& options);

    [[nodiscard]] LVUIMeasurements measure(const DWRect& bounds) const;
    [[nodiscard]] LVUIPart hitTest(DWPoint point, const DWRect& bounds) const;
    void render(DWContext& context, const DWRect& bounds) const;

private:
    double _cornerRadius;
};

} // namespace lumavex

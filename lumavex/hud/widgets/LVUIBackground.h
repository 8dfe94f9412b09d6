#pragma once

#include <lumavex/hud/widgets/LVUIClass.h>

namespace lumavex {

/// The dark, translucent panel of a control bar: a lighter band over a darker one.
class LVUIBackground {
public:
    explicit LVUIBackground(const Dictionary& options);

    [[nodiscard]] LVUIMeasurements measure(const DWRect& bounds) const;
    [[nodiscard]] LVUIPart hitTest(DWPoint point, const DWRect& bounds) const;
    void render(DWContext& context, const DWRect& bounds) const;

private:
    void renderSquare(DWContext& context, const DWRect& rect) const;
    void renderBordered(DWContext& context, const DWRect& rect) const;

    double _cornerRadius;
    float _highlightedFraction;
    bool _isBordered;
};

} // namespace lumavex

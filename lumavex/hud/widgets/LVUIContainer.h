#pragma once

#include <lumavex/hud/widgets/LVUIClass.h>

namespace lumavex {

/// A white capsule of a fixed height, filled or outlined, whose ends are square or round.
class LVUIContainer {
public:
    explicit LVUIContainer(const Dictionary& options);

    [[nodiscard]] LVUIMeasurements measure(const DWRect& bounds) const;
    [[nodiscard]] LVUIPart hitTest(DWPoint point, const DWRect& bounds) const;
    void render(DWContext& context, const DWRect& bounds) const;

private:
    bool _roundsLeftEdge;
    bool _roundsRightEdge;
    bool _isOutline;
};

} // namespace lumavex

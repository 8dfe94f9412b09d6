#pragma once

#include <lumavex/hud/widgets/LVUIClass.h>

namespace lumavex {

/// The bevelled face of a push button.
class LVUIButton {
public:
    explicit LVUIButton(const Dictionary& options);

    [[nodiscard]] LVUIMeasurements measure(const DWRect& bounds) const;
    [[nodiscard]] LVUIPart hitTest(DWPoint point, const DWRect& bounds) const;
    void render(DWContext& context, const DWRect& bounds) const;

private:
    LVUIState _state;
    Value _variant;
};

} // namespace lumavex

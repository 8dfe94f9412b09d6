#pragma once

#include <lumavex/hud/widgets/LVUIClass.h>

namespace lumavex {

/// An image, a layer or a glyph, as it is or embossed in light gray. It glows while it is pressed.
class LVUIImage {
public:
    explicit LVUIImage(const Dictionary& options);

    [[nodiscard]] LVUIMeasurements measure(const DWRect& bounds) const;
    [[nodiscard]] LVUIPart hitTest(DWPoint point, const DWRect& bounds) const;
    void render(DWContext& context, const DWRect& bounds) const;

private:
    LVUIState _state;
    bool _isEmbossed;
    std::shared_ptr<const ZKObject> _object;
};

} // namespace lumavex

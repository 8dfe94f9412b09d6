#pragma once

#include <lumavex/platform/base/Value.h>

namespace lumavex {

/// Moves one property from one value to another. A layer can animate "position", "bounds", "transform",
/// "opacity", "cornerRadius" and "backgroundColor"; that changes what is seen, never the property itself.
struct RZBasicAnimation {
    enum class Timing { Linear, EaseInEaseOut };
    static constexpr double defaultDuration = 0.25;

    std::string keyPath;
    /// On a layer, nil stands for the property's own value.
    Value fromValue;
    Value toValue;
    /// In seconds.
    double duration = defaultDuration;
    Timing timing = Timing::EaseInEaseOut;

    /// The value that many seconds after the start. Numbers, points, sizes, rectangles, transforms and
    /// colours move gradually; anything else is at its end at once.
    [[nodiscard]] Value valueAfter(double seconds) const;
};

} // namespace lumavex

#pragma once

#include <cstdint>

namespace lumavex {

/// How many frames a layer renderer keeps in the compositor's queue.
struct ImageQueueSettings {
    std::uint32_t depth = 0;
    /// The queue is topped up when no more frames than this are left in it.
    std::uint32_t lowWaterLevel = 0;
    /// Topping up ends here, or at the depth if that is less.
    std::uint32_t highWaterLevel = 0;
    /// Frames reach the screen through the quick conversion rather than the accurate one.
    bool usesLowQualityColor = true;

    /// Those of the library's defaults, completed. They are read once. The colour setting is a debug one.
    [[nodiscard]] static const ImageQueueSettings& shared();
    /// With the usual values in place of zeros, and the levels in order.
    [[nodiscard]] ImageQueueSettings completed() const;

    bool operator==(const ImageQueueSettings&) const = default;
};

} // namespace lumavex

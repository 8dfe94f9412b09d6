#pragma once

#include <lumavex/platform/base/Geometry.h>

#include <array>
#include <cstdint>

namespace lumavex {

/// A 3 × 3 matrix as movie files store it, row by row: 16.16 fixed point, but 2.30 in the last column.
struct MovieMatrix {
    std::array<std::int32_t, 9> values {0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x40000000};

    [[nodiscard]] static MovieMatrix withTransform(const DWAffineTransform& transform);
    /// Without any perspective.
    [[nodiscard]] DWAffineTransform transform() const;

    bool operator==(const MovieMatrix&) const = default;
};

} // namespace lumavex

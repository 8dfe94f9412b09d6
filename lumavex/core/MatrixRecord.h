#pragma once

#include <lumavex/platform/graphics/ZKAffineTransform.h>

#include <array>

namespace lumavex {

/// The legacy engine's 3 × 3 matrix, row by row. Columns 0 and 1 are 16.16 fixed point, and column 2 is 2.30.
/// The default is the identity.
struct MatrixRecord {
    static constexpr std::string_view recordName = "MatrixRecord";
    std::array<std::array<std::int32_t, 3>, 3> matrix {{{0x10000, 0, 0}, {0, 0x10000, 0}, {0, 0, 0x40000000}}};

    bool operator==(const MatrixRecord&) const = default;
};

inline constexpr MatrixRecord LumavexIdentityMatrix;

// Terms are truncated toward zero, and saturate at both ends.
[[nodiscard]] MatrixRecord MatrixRecordFromDWAffineTransform(const DWAffineTransform& transform);
[[nodiscard]] MatrixRecord MatrixRecordFromZKAffineTransformStruct(const ZKAffineTransformStruct& transform);
/// The identity for null.
[[nodiscard]] MatrixRecord MatrixRecordFromZKAffineTransform(const std::shared_ptr<const ZKAffineTransform>& transform);
/// From nine numbers, row by row, read in single precision. The identity for fewer.
[[nodiscard]] MatrixRecord MatrixRecordFromMatrixArray(const Array& numbers);

// These ignore the third column, and work in single precision.
[[nodiscard]] DWAffineTransform DWAffineTransformFromMatrixRecord(const MatrixRecord& record);
[[nodiscard]] ZKAffineTransformStruct ZKAffineTransformStructFromMatrixRecord(const MatrixRecord& record);
[[nodiscard]] std::shared_ptr<ZKAffineTransform> ZKAffineTransformFromMatrixRecord(const MatrixRecord& record);

[[nodiscard]] DWAffineTransform DWAffineTransformFromZKAffineTransformStruct(const ZKAffineTransformStruct& transform);
[[nodiscard]] ZKAffineTransformStruct ZKAffineTransformStructFromDWAffineTransform(const DWAffineTransform& transform);
/// False for null.
[[nodiscard]] bool ZKAffineTransformIsIdentity(const std::shared_ptr<const ZKAffineTransform>& transform);

} // namespace lumavex

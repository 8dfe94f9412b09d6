/*
 * Converts affine transforms between the fixed-point matrix record and the floating-point forms, a
 * plain struct and a shared object. DWAffineTransform is the hub through which these conversions
 * pass; an array of nine numbers fills a record directly instead. Going back from a record drops
 * its third column.
 */
#include <lumavex/core/MatrixRecord.h>

namespace lumavex {
namespace {

constexpr double fixedOne = 1 << 16;
constexpr double fractionOne = 1 << 30;

// 1.5 becomes 98304, or 0x18000. Terms from 32768 up don't fit 16.16 and end at the largest 32-bit
// value.
std::int32_t fixed(double term) { return saturatingCast<std::int32_t>(term * fixedOne); }
// A float holds 24 significant bits, so large terms lose their lowest ones: 0x01000001 comes back
// as exactly 256.
double real(std::int32_t term) { return float(term) / float(fixedOne); }

} // namespace

MatrixRecord MatrixRecordFromDWAffineTransform(const DWAffineTransform& t)
{
    // The translation goes in the last row, and the third column is always 0, 0, 1, with that 1 in
    // 2.30.
    return {{{{fixed(t.a), fixed(t.b), 0}, {fixed(t.c), fixed(t.d), 0},
        {fixed(t.tx), fixed(t.ty), std::int32_t(fractionOne)}}}};
}

MatrixRecord MatrixRecordFromZKAffineTransformStruct(const ZKAffineTransformStruct& transform)
{
    return MatrixRecordFromDWAffineTransform(DWAffineTransformFromZKAffineTransformStruct(transform));
}

MatrixRecord MatrixRecordFromZKAffineTransform(const std::shared_ptr<const ZKAffineTransform>& transform)
{
    return transform ? MatrixRecordFromDWAffineTransform(transform->transform()) : MatrixRecord();
}

MatrixRecord MatrixRecordFromMatrixArray(const Array& numbers)
{
    constexpr std::size_t termCount = 9;
    MatrixRecord record;
    if (numbers.size() < termCount)
        return record;
    // Every third number belongs to column 2 and takes the 2.30 scale, so a 1 at index 8 is stored
    // as 0x40000000. Numbers past the ninth are ignored.
    for (std::size_t i = 0; i < termCount; ++i)
        record.matrix[i / 3][i % 3]
            = saturatingCast<std::int32_t>(numbers[i].floatValue() * (i % 3 == 2 ? fractionOne : fixedOne));
    return record;
}

DWAffineTransform DWAffineTransformFromMatrixRecord(const MatrixRecord& record)
{
    const auto& m = record.matrix;
    return {real(m[0][0]), real(m[0][1]), real(m[1][0]), real(m[1][1]), real(m[2][0]), real(m[2][1])};
}

ZKAffineTransformStruct ZKAffineTransformStructFromMatrixRecord(const MatrixRecord& record)
{
    return ZKAffineTransformStructFromDWAffineTransform(DWAffineTransformFromMatrixRecord(record));
}

std::shared_ptr<ZKAffineTransform> ZKAffineTransformFromMatrixRecord(const MatrixRecord& record)
{
    return std::make_shared<ZKAffineTransform>(DWAffineTransformFromMatrixRecord(record));
}

DWAffineTransform DWAffineTransformFromZKAffineTransformStruct(const ZKAffineTransformStruct& t)
{
    return {t.m11, t.m12, t.m21, t.m22, t.tX, t.tY};
}

ZKAffineTransformStruct ZKAffineTransformStructFromDWAffineTransform(const DWAffineTransform& transform)
{
    return ZKAffineTransform(transform).transformStruct();
}

bool ZKAffineTransformIsIdentity(const std::shared_ptr<const ZKAffineTransform>& transform)
{
    return transform && transform->transform().isIdentity();
}

} // namespace lumavex

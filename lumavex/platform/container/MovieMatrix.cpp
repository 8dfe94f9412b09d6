/*
 * Converts between an affine transform and a movie matrix, whose third column has no counterpart:
 * writing fills it with the identity's values, and reading skips it.
 */
#include <lumavex/platform/container/MovieMatrix.h>

#include <lumavex/platform/container/Box.h>

namespace lumavex {

MovieMatrix MovieMatrix::withTransform(const DWAffineTransform& t)
{
    return {{toFixed(t.a), toFixed(t.b), 0, toFixed(t.c), toFixed(t.d), 0, toFixed(t.tx), toFixed(t.ty),
        MovieMatrix().values[8]}};
}

DWAffineTransform MovieMatrix::transform() const
{
    auto at = [&](int index) { return fromFixed(values[index]); };
    return {at(0), at(1), at(3), at(4), at(6), at(7)};
}

} // namespace lumavex

/*
 * Solves for the affine transforms that carry one rectangle or triangle onto another, finding the
 * linear part first and then the translation that puts a known corner in place.
 */
#include <lumavex/render/AffineTransforms.h>

namespace lumavex {

DWAffineTransform LVDWAffineTransformMakeRectToRect(const DWRect& from, const DWRect& to)
{
    double a = to.width() / from.width();
    double d = to.height() / from.height();
    // The scale moves the corner too, so the translation makes up for that: x from 10..30 to 0..40
    // gives a = 2 and 0 - 10 * 2 = -20, and 30 lands on 40.
    return {a, 0, 0, d, to.minX() - from.minX() * a, to.minY() - from.minY() * d};
}

DWAffineTransform LVDWAffineTransformMakeTriangleToTriangle(
    DWPoint p1, DWPoint p2, DWPoint p3, DWPoint q1, DWPoint q2, DWPoint q3)
{
    // Cramer's rule, on the two sides that meet at the first corner.
    DWPoint from2 = p2 - p1, from3 = p3 - p1, to2 = q2 - q1, to3 = q3 - q1;
    double determinant = from2.x * from3.y - from3.x * from2.y;
    double a = (to2.x * from3.y - to3.x * from2.y) / determinant;
    double b = (to2.y * from3.y - to3.y * from2.y) / determinant;
    double c = (to3.x * from2.x - to2.x * from3.x) / determinant;
    double d = (to3.y * from2.x - to2.y * from3.x) / determinant;
    return {a, b, c, d, q1.x - a * p1.x - c * p1.y, q1.y - b * p1.x - d * p1.y};
}

} // namespace lumavex

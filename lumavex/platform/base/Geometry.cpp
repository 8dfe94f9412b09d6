/*
 * Does the arithmetic of rectangles and affine transforms, and turns points, sizes and rectangles
 * into text and back. Rectangle operations mostly work on edges and rebuild origin and size from
 * them, with empty or null operands handled first. Transforms map points with the translation and
 * sizes without it, and both composing transforms and mapping rectangles rest on that difference.
 */
#include <lumavex/platform/base/Geometry.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <fmt/format.h>

namespace lumavex {
namespace {

DWRect withEdges(double minX, double minY, double maxX, double maxY) { return {minX, minY, maxX - minX, maxY - minY}; }

std::array<double, 4> numbersIn(std::string_view text)
{
    // Numbers start at zero and from_chars leaves one alone when it can't parse it. The text then
    // stays put, so the rest are zero too: "{1, x, 3}" gives 1, 0, 0, 0.
    std::array<double, 4> numbers {};
    for (double& number : numbers) {
        text.remove_prefix(std::min(text.find_first_not_of("{}, \t"), text.size()));
        text.remove_prefix(std::from_chars(text.data(), text.data() + text.size(), number).ptr - text.data());
    }
    return numbers;
}

} // namespace

bool DWRect::contains(DWPoint point) const
{
    // The far edges are excluded, so a point on the border between two adjoining rectangles
    // belongs to just one.
    return point.x >= minX() && point.x < maxX() && point.y >= minY() && point.y < maxY();
}

bool DWRect::contains(const DWRect& other) const
{
    return other.minX() >= minX() && other.maxX() <= maxX() && other.minY() >= minY() && other.maxY() <= maxY();
}

DWRect DWRect::intersection(const DWRect& other) const
{
    // Rectangles that lie apart give a negative extent: spans 0 to 2 and 5 to 7 give a width of 2
    // - 5 = -3.
    DWRect common = withEdges(std::max(minX(), other.minX()), std::max(minY(), other.minY()),
        std::min(maxX(), other.maxX()), std::min(maxY(), other.maxY()));
    return isEmpty() || other.isEmpty() || common.isEmpty() ? DWRect {} : common;
}

DWRect DWRect::unionWith(const DWRect& other) const
{
    // An empty rectangle adds nothing; its origin would otherwise stretch the result.
    if (other.isEmpty())
        return *this;
    if (isEmpty())
        return other;
    return withEdges(std::min(minX(), other.minX()), std::min(minY(), other.minY()), std::max(maxX(), other.maxX()),
        std::max(maxY(), other.maxY()));
}

DWRect DWRect::integral() const
{
    if (isNull())
        return *this;
    // Rounds outwards, so the result covers the original: 0.5 to 2.2 becomes 0 to 3.
    return withEdges(std::floor(minX()), std::floor(minY()), std::ceil(maxX()), std::ceil(maxY()));
}

DWRect DWRect::standardized() const
{
    return {std::min(minX(), maxX()), std::min(minY(), maxY()), std::abs(width()), std::abs(height())};
}

DWRect DWRect::fitting(DWSize shape) const
{
    if (shape.isEmpty() || isEmpty())
        return {center(), {}};
    // Compares the aspect ratios by cross-multiplying. A 16 by 9 shape in a 100 by 100 rectangle
    // has 1600 > 900, so it takes the full width, a height of 56.25 and a vertical offset of
    // 21.875.
    bool isWider = shape.width * height() > shape.height * width();
    DWSize fitted = isWider ? DWSize {width(), width() * shape.height / shape.width}
                            : DWSize {height() * shape.width / shape.height, height()};
    return {origin + DWPoint {(width() - fitted.width) / 2, (height() - fitted.height) / 2}, fitted};
}

DWAffineTransform DWAffineTransform::rotation(double radians)
{
    // Quarter turns come out exact, so that turned rectangles keep whole edges.
    auto snapped = [](double value) { return std::abs(value) < 1e-15 ? 0 : value; };
    double sine = snapped(std::sin(radians));
    double cosine = snapped(std::cos(radians));
    return {cosine, sine, -sine, cosine, 0, 0};
}

DWAffineTransform DWAffineTransform::then(const DWAffineTransform& next) const
{
    // The axes go through as sizes, so that the translation of `next` enters once, with the
    // origin. The result applies this transform first, then `next`.
    DWSize xAxis = next.apply(DWSize {a, b});
    DWSize yAxis = next.apply(DWSize {c, d});
    DWPoint origin = next.apply(DWPoint {tx, ty});
    return {xAxis.width, xAxis.height, yAxis.width, yAxis.height, origin.x, origin.y};
}

std::optional<DWAffineTransform> DWAffineTransform::inverted() const
{
    double determinant = a * d - b * c;
    // Refuses zero, subnormal, infinite and NaN determinants, so the divisions below never use
    // one.
    if (!std::isnormal(determinant))
        return std::nullopt;
    return DWAffineTransform {d / determinant, -b / determinant, -c / determinant, a / determinant,
        (c * ty - d * tx) / determinant, (b * tx - a * ty) / determinant};
}

DWPoint DWAffineTransform::apply(DWPoint point) const
{
    return {a * point.x + c * point.y + tx, b * point.x + d * point.y + ty};
}

DWSize DWAffineTransform::apply(DWSize size) const
{
    return {a * size.width + c * size.height, b * size.width + d * size.height};
}

DWRect DWAffineTransform::apply(const DWRect& rect) const
{
    if (rect.isNull())
        return rect;
    DWSize across = apply(DWSize {rect.width(), 0});
    DWSize up = apply(DWSize {0, rect.height()});
    // The turned sides may point to negative coordinates, and the origin moves by those parts to
    // the low corner of the bounding box. For a 4 by 2 rectangle turned by a quarter, the sides
    // are (0, 4) and (-2, 0), so it moves by (-2, 0) and the size is 2 by 4.
    DWPoint toLowCorner {
        std::min(across.width, 0.0) + std::min(up.width, 0.0), std::min(across.height, 0.0) + std::min(up.height, 0.0)};
    return {apply(rect.origin) + toLowCorner,
        {std::abs(across.width) + std::abs(up.width), std::abs(across.height) + std::abs(up.height)}};
}

std::string ZKStringFromPoint(DWPoint point) { return fmt::format("{{{}, {}}}", point.x, point.y); }
std::string ZKStringFromSize(DWSize size) { return ZKStringFromPoint({size.width, size.height}); }

std::string ZKStringFromRect(const DWRect& rect)
{
    // Doubled braces print as single ones, giving text such as "{{1, 2}, {3, 4}}".
    return fmt::format("{{{}, {}}}", ZKStringFromPoint(rect.origin), ZKStringFromSize(rect.size));
}

DWPoint ZKPointFromString(std::string_view text) { return ZKRectFromString(text).origin; }

DWSize ZKSizeFromString(std::string_view text)
{
    auto [width, height] = ZKPointFromString(text);
    return {width, height};
}

DWRect ZKRectFromString(std::string_view text)
{
    auto [x, y, width, height] = numbersIn(text);
    return {x, y, width, height};
}

} // namespace lumavex

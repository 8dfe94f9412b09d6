#pragma once

#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace lumavex {

struct DWPoint {
    static constexpr std::string_view recordName = "DWPoint";
    double x = 0;
    double y = 0;

    constexpr DWPoint operator+(DWPoint other) const { return {x + other.x, y + other.y}; }
    constexpr DWPoint operator-(DWPoint other) const { return {x - other.x, y - other.y}; }
    bool operator==(const DWPoint&) const = default;
};

struct DWSize {
    static constexpr std::string_view recordName = "DWSize";
    double width = 0;
    double height = 0;

    /// Also true of negative and NaN sizes.
    [[nodiscard]] constexpr bool isEmpty() const { return !(width > 0 && height > 0); }
    bool operator==(const DWSize&) const = default;
};

struct DWRect {
    static constexpr std::string_view recordName = "DWRect";
    DWPoint origin;
    DWSize size;

    constexpr DWRect() = default;
    constexpr DWRect(DWPoint at, DWSize extent)
        : origin(at)
        , size(extent)
    {
    }
    constexpr DWRect(double x, double y, double width, double height)
        : DWRect({x, y}, {width, height})
    {
    }

    [[nodiscard]] constexpr double width() const { return size.width; }
    [[nodiscard]] constexpr double height() const { return size.height; }
    [[nodiscard]] constexpr double minX() const { return origin.x; }
    [[nodiscard]] constexpr double minY() const { return origin.y; }
    [[nodiscard]] constexpr double midX() const { return origin.x + size.width / 2; }
    [[nodiscard]] constexpr double midY() const { return origin.y + size.height / 2; }
    [[nodiscard]] constexpr double maxX() const { return origin.x + size.width; }
    [[nodiscard]] constexpr double maxY() const { return origin.y + size.height; }
    [[nodiscard]] constexpr DWPoint center() const { return {midX(), midY()}; }
    [[nodiscard]] constexpr bool isEmpty() const { return size.isEmpty(); }
    [[nodiscard]] constexpr bool isNull() const { return origin.x == std::numeric_limits<double>::infinity(); }

    /// The low edges belong to the rectangle, the high edges don't.
    [[nodiscard]] bool contains(DWPoint point) const;
    [[nodiscard]] bool contains(const DWRect& other) const;
    [[nodiscard]] bool intersects(const DWRect& other) const { return !intersection(other).isEmpty(); }
    /// The zero rectangle when the two share no area.
    [[nodiscard]] DWRect intersection(const DWRect& other) const;
    /// An empty rectangle adds nothing.
    [[nodiscard]] DWRect unionWith(const DWRect& other) const;
    [[nodiscard]] constexpr DWRect insetBy(double dx, double dy) const
    {
        return {origin.x + dx, origin.y + dy, size.width - 2 * dx, size.height - 2 * dy};
    }
    [[nodiscard]] constexpr DWRect offsetBy(double dx, double dy) const { return {origin + DWPoint {dx, dy}, size}; }
    /// The smallest rectangle with whole edges that holds this one.
    [[nodiscard]] DWRect integral() const;
    /// The same area with no negative width or height.
    [[nodiscard]] DWRect standardized() const;
    /// The largest rectangle of that shape that fits in this one, centred.
    [[nodiscard]] DWRect fitting(DWSize shape) const;

    bool operator==(const DWRect&) const = default;
};

/// "No rectangle", as distinct from an empty one somewhere.
inline constexpr DWRect DWRectNull {
    std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(), 0, 0};

/// Maps (x, y) to (a·x + c·y + tx, b·x + d·y + ty). The default is the identity.
struct DWAffineTransform {
    static constexpr std::string_view recordName = "DWAffineTransform";
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    [[nodiscard]] static constexpr DWAffineTransform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    [[nodiscard]] static constexpr DWAffineTransform scaling(double x, double y) { return {x, 0, 0, y, 0, 0}; }
    [[nodiscard]] static DWAffineTransform rotation(double radians);

    [[nodiscard]] bool isIdentity() const { return *this == DWAffineTransform {}; }
    /// This transform followed by `next`.
    [[nodiscard]] DWAffineTransform then(const DWAffineTransform& next) const;
    /// Nothing when it flattens the plane.
    [[nodiscard]] std::optional<DWAffineTransform> inverted() const;

    [[nodiscard]] DWPoint apply(DWPoint point) const;
    /// Ignores the translation.
    [[nodiscard]] DWSize apply(DWSize size) const;
    /// The bounds of the four mapped corners.
    [[nodiscard]] DWRect apply(const DWRect& rect) const;

    bool operator==(const DWAffineTransform&) const = default;
};

/// The text forms "{x, y}", "{width, height}" and "{{x, y}, {width, height}}". They read back
/// exactly; a number that is missing from a text reads as 0.
[[nodiscard]] std::string ZKStringFromPoint(DWPoint point);
[[nodiscard]] std::string ZKStringFromSize(DWSize size);
[[nodiscard]] std::string ZKStringFromRect(const DWRect& rect);
[[nodiscard]] DWPoint ZKPointFromString(std::string_view text);
[[nodiscard]] DWSize ZKSizeFromString(std::string_view text);
[[nodiscard]] DWRect ZKRectFromString(std::string_view text);

} // namespace lumavex

/*
 * Turns paths, colours, images and transforms into what Cairo draws with. Patterns come from
 * patternOf() and are positioned by placed(), for which uprightPlacement() can supply an image's
 * transform.
 */
#include <lumavex/platform/graphics/Cairo.h>

#include <algorithm>
#include <cmath>

namespace lumavex {
namespace {

// Cairo's order is xx, yx, xy, yy, x0, y0, so b and c mustn't be swapped.
cairo_matrix_t matrixOf(const DWAffineTransform& t) { return {t.a, t.b, t.c, t.d, t.tx, t.ty}; }

/// Cairo's coordinates are fixed-point numbers, which wrap around.
DWPoint withinReach(DWPoint point)
{
    // 2,097,152 is a quarter of what Cairo's 24.8 format holds, which leaves room for the
    // context's own transform, applied afterwards.
    constexpr double reach = 1 << 21;
    return {std::clamp(point.x, -reach, reach), std::clamp(point.y, -reach, reach)};
}

} // namespace

void concatenate(cairo_t* cairo, const DWAffineTransform& transform)
{
    const cairo_matrix_t matrix = matrixOf(transform);
    cairo_transform(cairo, &matrix);
}

void trace(cairo_t* cairo, const DWPath& path, DWFillRule rule)
{
    using enum DWPath::Element::Kind;
    cairo_new_path(cairo);
    cairo_set_fill_rule(cairo, rule == DWFillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    for (const DWPath::Element& element : path.elements()) {
        const DWPoint to = withinReach(element.to);
        const DWPoint first = withinReach(element.controls[0]), second = withinReach(element.controls[1]);
        switch (element.kind) {
        case Move:
            cairo_move_to(cairo, to.x, to.y);
            break;
        case Line:
            cairo_line_to(cairo, to.x, to.y);
            break;
        case Curve:
            cairo_curve_to(cairo, first.x, first.y, second.x, second.y, to.x, to.y);
            break;
        case Close:
            cairo_close_path(cairo);
            break;
        }
    }
}

CairoPattern patternOf(const DWColor& color)
{
    // A NaN component counts as 0, so a NaN alpha paints nothing.
    auto number = [](double component) { return std::isnan(component) ? 0 : component; };
    return adopt(
        cairo_pattern_create_rgba(number(color.red), number(color.green), number(color.blue), number(color.alpha)));
}

CairoPattern placed(CairoPattern pattern, const DWAffineTransform& placement)
{
    // Cairo's pattern matrix leads from user space to the pattern, hence the inverse: a placement
    // that doubles sizes takes user x = 10 to pattern x = 5. The pattern is changed in place, for
    // its other holders too.
    const auto inverse = placement.inverted();
    if (!inverse || !std::isfinite(inverse->tx + inverse->ty))
        return nullptr;
    const cairo_matrix_t matrix = matrixOf(*inverse);
    cairo_pattern_set_matrix(pattern.get(), &matrix);

    // The averaging filter's tables grow with the reduction, without limit.
    constexpr double greatestAveragedReduction = 256;
    // Entries are pattern pixels per user unit: 1024 pixels across 2 units make 512 and get the
    // bilinear filter.
    if (std::max({std::abs(matrix.xx), std::abs(matrix.xy), std::abs(matrix.yx), std::abs(matrix.yy)})
        > greatestAveragedReduction)
        cairo_pattern_set_filter(pattern.get(), CAIRO_FILTER_BILINEAR);
    return pattern;
}

CairoPattern patternOf(const DWImage& image)
{
    // Each use has a surface of its own, because threads can't share one.
    const DWImage& native = image.native();
    const DWBitmapLayout& layout = native.layout();
    const CairoSurface surface = adopt(cairo_image_surface_create_for_data(
        const_cast<std::uint8_t*>(native.data().data()), layout.hasAlpha() ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24,
        layout.width, layout.height, int(layout.bytesPerRow)));

    static const cairo_user_data_key_t pixelsKey {};
    constexpr auto release = [](void* pixels) { delete static_cast<Data*>(pixels); };
    // The surface only points at the pixels, so this handle travels with it and is deleted when
    // Cairo destroys the surface. Cairo doesn't call `release` if attaching fails, so that case
    // deletes it here.
    auto* pixels = new Data(native.data());
    if (cairo_surface_set_user_data(surface.get(), &pixelsKey, pixels, release) != CAIRO_STATUS_SUCCESS)
        release(pixels);

    // The pattern holds its own reference to the surface, which therefore outlives this function.
    CairoPattern pattern = adopt(cairo_pattern_create_for_surface(surface.get()));
    cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);
    return pattern;
}

DWAffineTransform uprightPlacement(DWSize picture, const DWRect& rect)
{
    const DWRect target = rect.standardized();
    // A 100 by 50 picture on a 200 by 100 rectangle at (10, 20) gets scales 2 and -2 and offset
    // (10, 120): its top left corner lands on (10, 120), its bottom right on (210, 20). The
    // picture's sides are divisors and mustn't be 0.
    return {target.width() / picture.width, 0, 0, -target.height() / picture.height, target.minX(), target.maxY()};
}

} // namespace lumavex

#pragma once

#include <lumavex/platform/graphics/DWImage.h>
#include <lumavex/platform/graphics/DWPath.h>

#include <cairo.h>

namespace lumavex {

// Private to the platform layer: where our types meet Cairo's.

template <auto release>
struct Releaser {
    void operator()(auto* handle) const { release(handle); }
};

using CairoHandle = std::unique_ptr<cairo_t, Releaser<cairo_destroy>>;
using CairoSurface = std::shared_ptr<cairo_surface_t>;
using CairoPattern = std::shared_ptr<cairo_pattern_t>;

[[nodiscard]] inline CairoSurface adopt(cairo_surface_t* surface) { return {surface, cairo_surface_destroy}; }
[[nodiscard]] inline CairoPattern adopt(cairo_pattern_t* pattern) { return {pattern, cairo_pattern_destroy}; }

/// Applies `transform` before the context's own.
void concatenate(cairo_t* cairo, const DWAffineTransform& transform);
/// Replaces the context's path.
void trace(cairo_t* cairo, const DWPath& path, DWFillRule rule);

[[nodiscard]] CairoPattern patternOf(const DWColor& color);
/// The pattern as it lies after `placement`. Null when that flattens the plane.
[[nodiscard]] CairoPattern placed(CairoPattern pattern, const DWAffineTransform& placement);
/// Shares the image's pixels, and repeats those at its edges.
[[nodiscard]] CairoPattern patternOf(const DWImage& image);
/// Maps a picture of that size, whose y grows downwards, upright onto a rectangle of user space.
[[nodiscard]] DWAffineTransform uprightPlacement(DWSize picture, const DWRect& rect);

} // namespace lumavex

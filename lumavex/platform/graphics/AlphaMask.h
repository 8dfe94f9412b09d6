#pragma once

#include <lumavex/platform/graphics/Cairo.h>

namespace lumavex {

/// Coverage over a rectangle of a canvas, from which shadows and focus rings are made. Private to the platform layer.
class AlphaMask {
public:
    /// The alpha of what `paint` draws, in the canvas's coordinates, inside `area`, which has whole edges.
    AlphaMask(const DWRect& area, const std::function<void(cairo_t*)>& paint);

    /// How far a blur with that standard deviation spreads.
    [[nodiscard]] static double reachOfBlur(double deviation);

    /// Very nearly a Gaussian blur, in a time that doesn't depend on the deviation.
    void blur(double deviation);
    /// Keeps only a soft band along the outside of the shape.
    void replaceWithRing(double width);
    [[nodiscard]] CairoPattern pattern() const;

private:
    [[nodiscard]] std::span<std::uint8_t> bytes() const;

    CairoSurface _surface;
};

} // namespace lumavex

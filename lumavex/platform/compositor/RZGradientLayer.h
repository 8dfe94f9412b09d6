#pragma once

#include <lumavex/platform/compositor/RZLayer.h>

namespace lumavex {

/// A layer with a linear gradient over its background.
class RZGradientLayer : public RZLayer {
public:
    /// Without a location for each colour, they are evenly spaced.
    void setColors(const std::vector<DWColor>& colors, const std::vector<double>& locations = {})
    {
        change<std::shared_ptr<const DWGradient>>(
            _properties.gradient, std::make_shared<DWGradient>(colors, locations));
    }
    /// In fractions of the bounds. At first the gradient runs from the least y to the greatest.
    void setStartPoint(DWPoint point) { change(_properties.gradientStart, point); }
    void setEndPoint(DWPoint point) { change(_properties.gradientEnd, point); }
};

} // namespace lumavex

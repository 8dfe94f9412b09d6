#pragma once

#include <memory>
#include <string>

namespace lumavex {

class RZLayer;

/// Ties an edge, the middle or the size of a layer's frame to one of a sibling's frame or the superlayer's bounds.
struct RZConstraint {
    enum class Attribute { MinX, MidX, MaxX, Width, MinY, MidY, MaxY, Height };
    static constexpr std::string_view superlayer = "superlayer";

    Attribute attribute;
    /// The sibling's name, or `superlayer`. A constraint on a layer that isn't there is ignored.
    std::string sourceName;
    Attribute sourceAttribute;
    double scale;
    double offset;

    RZConstraint(
        Attribute constrained, std::string_view relativeTo, Attribute source, double factor = 1, double constant = 0)
        : attribute(constrained)
        , sourceName(relativeTo)
        , sourceAttribute(source)
        , scale(factor)
        , offset(constant)
    {
    }
};

/// Places sublayers by their constraints. A size that those leave open is the layer's preferred size.
class RZConstraintLayoutManager {
public:
    [[nodiscard]] static std::shared_ptr<const RZConstraintLayoutManager> layoutManager();

    void layoutSublayersOfLayer(RZLayer& layer) const;
};

} // namespace lumavex

#pragma once

#include <lumavex/platform/graphics/DWContext.h>

namespace lumavex {

/// An image or a layer in a rectangle, with the effects that follow its shape. Any other object, or null, draws
/// nothing. The offsets and blurs of shadows are in user space here, and the graphics state is left as it was.
class Picture {
public:
    using Shadows = std::initializer_list<DWShadow>;

    Picture(std::shared_ptr<const ZKObject> imageOrLayer, const DWRect& rect);

    /// What `draw` draws in that rectangle of a new layer, which has the context's coordinates and resolution.
    [[nodiscard]] static Picture byDrawing(
        const DWContext& context, const DWRect& rect, const std::function<void(DWContext&)>& draw);
    /// The shape, filled with a gradient that rises through the rectangle.
    [[nodiscard]] static Picture ofShape(
        const DWContext& context, const DWRect& rect, const DWPath& shape, const DWGradient& gradient);
    [[nodiscard]] Picture withInnerShadows(const DWContext& context, Shadows shadows) const;

    [[nodiscard]] const DWRect& rect() const { return _rect; }
    /// An image's pixels, or a layer's size.
    [[nodiscard]] DWSize naturalSize() const;

    void draw(DWContext& context, bool hasFocusRing = false) const;
    void drawWithInnerShadows(DWContext& context, Shadows shadows) const;
    /// Only the shadow that it casts.
    void drawShadow(DWContext& context, const DWShadow& shadow) const;
    /// Only the shadow that the edge of a hole of its shape would cast into the hole.
    void drawInnerShadow(DWContext& context, const DWShadow& shadow) const;

private:
    [[nodiscard]] DWRect areaOf(const DWShadow& shadow) const;

    std::shared_ptr<const ZKObject> _object;
    DWRect _rect;
};

} // namespace lumavex

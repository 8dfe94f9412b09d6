#pragma once

#include <lumavex/platform/graphics/DWContext.h>

namespace lumavex {

class SBImage;
using SBImageRef = std::shared_ptr<const SBImage>;

/// A recipe for a picture on an endless plane, where y grows upwards. No pixel is touched until it is drawn, so
/// passing a frame to a delegate that leaves it alone costs nothing. Immutable, so any thread may use it.
class SBImage final : public ZKObject {
public:
    /// Draws the picture where it lies in user space.
    using Recipe = std::function<void(DWContext&)>;

    /// The extent of a picture that has no edges.
    static constexpr DWRect infiniteExtent {-1e9, -1e9, 2e9, 2e9};

    SBImage(const DWRect& extent, Recipe recipe);

    /// These have their bottom left corner at the origin and a unit for each pixel. They give null for null.
    [[nodiscard]] static SBImageRef imageWithDWImage(DWImageRef image);
    /// A colour space that is given overrides the frame's own.
    [[nodiscard]] static SBImageRef imageWithPXImageBuffer(
        PXImageBufferRef frame, DWColorSpaceRef colorSpace = nullptr);
    [[nodiscard]] static SBImageRef imageWithColor(const DWColor& color);

    /// The picture is transparent outside it.
    [[nodiscard]] const DWRect& extent() const { return _extent; }

    [[nodiscard]] SBImageRef imageByCroppingToRect(const DWRect& rect) const;
    [[nodiscard]] SBImageRef imageByApplyingTransform(const DWAffineTransform& transform) const;
    /// Repeats the pixels at the edges without end.
    [[nodiscard]] SBImageRef imageByClampingToExtent() const;
    [[nodiscard]] SBImageRef imageByCompositingOverImage(const SBImageRef& background) const;

    /// Stretches the part `from` over `rect`.
    void draw(DWContext& context, const DWRect& rect, const DWRect& from) const;
    /// The pixels of a part, whose size is truncated to whole numbers. Null for an empty or absurd size.
    [[nodiscard]] DWImageRef createDWImage(const DWRect& from) const;

private:
    const DWRect _extent;
    const Recipe _recipe;
};

} // namespace lumavex

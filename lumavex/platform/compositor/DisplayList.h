#pragma once

#include <lumavex/platform/compositor/LayerSnapshot.h>

#include <variant>

namespace lumavex {

// A layer tree at one moment, as a list of things to draw from the bottom up. Two lists can be compared to
// find what has to be drawn again. Device space has a unit for each pixel, and its origin at the bottom left.

struct DisplayItem;
using DisplayList = std::vector<DisplayItem>;

struct FillPaint {
    DWColor color;
    bool operator==(const FillPaint&) const = default;
};

struct GradientPaint {
    std::shared_ptr<const DWGradient> gradient;
    DWPoint start;
    DWPoint end;
    bool operator==(const GradientPaint&) const = default;
};

struct ImagePaint {
    LayerImage picture;
    /// The pixels that are used, from the top left.
    DWRect part;
    /// What stretches, in fractions of the part from its bottom left.
    DWRect center;
    /// Pixels to the point, for what doesn't stretch.
    double scale = 1;

    bool operator==(const ImagePaint& other) const
    {
        return picture.image == other.picture.image && part == other.part && center == other.center
            && scale == other.scale;
    }
};

struct VideoPaint {
    PXImageBufferRef frame;
    /// The pixels that are used, from the top left.
    DWRect part;
    bool isOpaque = false;
    PixelTransfer::Quality colorQuality = PixelTransfer::Quality::Fast;
    bool operator==(const VideoPaint&) const = default;
};

/// Items that are composited as one picture.
struct GroupPaint {
    DisplayList items;
    /// To the group's own shape.
    bool clips = false;
    std::optional<DisplayList> mask;
    bool operator==(const GroupPaint&) const;
};

/// The shadow of some items, without them. Its lengths are in pixels.
struct ShadowPaint {
    DisplayList items;
    DWColor color;
    DWSize offset;
    double blur = 0;
    bool operator==(const ShadowPaint&) const;
};

struct DisplayItem {
    std::uint64_t layerID = 0;
    std::variant<FillPaint, GradientPaint, ImagePaint, VideoPaint, GroupPaint, ShadowPaint> paint;
    /// The shape that is painted, and what maps it to device space.
    DWRect rect;
    double cornerRadius = 0;
    DWAffineTransform transform;
    /// The pixels that the item may touch. It is clipped to them.
    DWRect extent;
    double opacity = 1;
    /// The item over its extent, at full opacity, once that has been needed.
    mutable DWImageRef rendering;

    /// Whether the shape is an upright rectangle of whole pixels.
    [[nodiscard]] bool isOnPixelGrid() const;
    /// Whether it hides everything beneath its extent.
    [[nodiscard]] bool isOpaque() const;
    /// Whether one rendering serves both.
    [[nodiscard]] bool looksLike(const DisplayItem& other) const;
    bool operator==(const DisplayItem& other) const { return opacity == other.opacity && looksLike(other); }
};

/// Where and when a layer is seen.
struct Viewpoint {
    /// From the space that the layer is placed in to device space.
    DWAffineTransform transform;
    /// Of whole pixels.
    DWRect clip;
    HostTime time = 0;
    /// Whether y grows downwards in the space that the layer is placed in.
    bool isFlipped = false;
};

[[nodiscard]] DisplayList flatten(const LayerSnapshot& layer, const Viewpoint& viewpoint);
[[nodiscard]] DWRect extentOf(const DisplayList& list);
/// The rectangles, no two of which overlap, outside which `after` looks as `before` does. The items of `after`
/// take over the renderings that still hold.
[[nodiscard]] std::vector<DWRect> reconcile(const DisplayList& before, const DisplayList& after);

} // namespace lumavex

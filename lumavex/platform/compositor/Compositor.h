#pragma once

#include <lumavex/platform/compositor/DisplayList.h>
#include <lumavex/platform/graphics/DWContext.h>
#include <lumavex/platform/media/PixelTransfer.h>

namespace lumavex {

/// Draws one layer tree after another into the same pixels, touching only those that change. One thread at a
/// time may use it.
///
/// Opaque, upright video is converted and scaled once, straight into those pixels, and what it hides is never
/// drawn. Anything else that is more than a fill or a copy is rendered once, and kept for as long as it stays the same.
class Compositor {
public:
    /// Makes `target`, which is premultiplied BGRA with `scale` pixels to the point, show the tree as it is at that
    /// time. Answers what it drew, in pixels from the top left: everything, unless the target is that of the last call.
    std::vector<DWRect> composite(
        const LayerSnapshot& tree, double scale, HostTime time, const PXPixelBufferRef& target);

    /// The items over an area of whole pixels. Null when that is empty.
    [[nodiscard]] DWImageRef render(const DisplayList& items, const DWRect& area);

private:
    /// A bitmap whose user space is device space.
    struct Target {
        DWContext& context;
        DWRect area;
    };

    void draw(const DisplayList& items, const Target& target, const DWRect& damage);
    void draw(const DisplayItem& item, const Target& target, const DWRect& damage);
    [[nodiscard]] const DWImageRef& renderingOf(const DisplayItem& item);
    bool transferVideo(const DisplayItem& item, const VideoPaint& video, PXPixelBuffer& pixels, const DWRect& to);

    void paint(const DisplayItem& item, const FillPaint& fill, const Target& target);
    void paint(const DisplayItem& item, const GradientPaint& gradient, const Target& target);
    void paint(const DisplayItem& item, const ImagePaint& image, const Target& target);
    void paint(const DisplayItem& item, const VideoPaint& video, const Target& target);
    void paint(const DisplayItem& item, const GroupPaint& group, const Target& target);
    void paint(const DisplayItem& item, const ShadowPaint& shadow, const Target& target);

    DisplayList _shown;
    std::weak_ptr<PXPixelBuffer> _lastTarget;
    /// One for each layer that shows video, since each is set up for one size.
    std::map<std::uint64_t, PixelTransfer> _transfers;
};

} // namespace lumavex

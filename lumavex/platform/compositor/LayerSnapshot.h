#pragma once

#include <lumavex/platform/compositor/LayerProperties.h>
#include <lumavex/platform/compositor/RZImageQueue.h>
#include <lumavex/platform/graphics/DWImage.h>

namespace lumavex {

/// A layer's contents when they are a still picture.
struct LayerImage {
    DWImageRef image;
    /// Pixels to the point; nothing for the layer's own contents scale.
    std::optional<double> scale;
    /// The image differs from that one only inside `changedPart`, in pixels from the bottom left.
    std::weak_ptr<const DWImage> predecessor;
    DWRect changedPart;
};

/// A copy of a layer and the sublayers that aren't hidden, which the compositor's thread can read while
/// the layers themselves go on changing.
struct LayerSnapshot {
    std::uint64_t layerID = 0;
    LayerProperties properties;
    std::vector<RunningAnimation> animations;
    LayerImage picture;
    std::shared_ptr<RZImageQueue> queue;
    std::vector<LayerSnapshot> sublayers;
    std::shared_ptr<const LayerSnapshot> mask;

    /// Visits this layer, its mask and everything below them.
    void forEachLayer(const std::function<void(const LayerSnapshot&)>& visit) const
    {
        visit(*this);
        for (const LayerSnapshot& sublayer : sublayers)
            sublayer.forEachLayer(visit);
        if (mask)
            mask->forEachLayer(visit);
    }
};

} // namespace lumavex

/*
 * Joins a layer to the renderer that fills it. The renderer gets the layer at construction, and
 * the layer passes on its changes of visibility and display for as long as it lives.
 */
#pragma once

#include <lumavex/platform/compositor/RZLayer.h>
#include <lumavex/render/LVRZLayerRenderer.h>

namespace lumavex {

/// A layer whose contents are the frames sent to its consumer. It never draws, and is never animated.
class LVRZLayerRendererViewBackingLayer final : public RZLayer, public LVImageConsumerVendor {
public:
    LVRZLayerRendererViewBackingLayer() { _consumer->setLayer(this); }
    // The consumer is handed out as a shared pointer and may outlive the layer, but it was given a
    // plain pointer to it. Invalidating it here ends that tie first.
    ~LVRZLayerRendererViewBackingLayer() override { _consumer->invalidate(); }

    [[nodiscard]] std::shared_ptr<LVImageConsumer> imageConsumer() override { return _consumer; }
    [[nodiscard]] LVRZLayerRenderer& renderer() const { return *_consumer; }

    void layerDidBecomeVisible(bool isVisible) override { _consumer->setHasRZRenderingContext(isVisible); }
    void layerDidChangeDisplay(std::uint32_t displayID) override { _consumer->setDisplay(displayID); }
    [[nodiscard]] std::optional<RZBasicAnimation> actionForKey(std::string_view) override { return std::nullopt; }
    [[nodiscard]] std::string description() const override;

private:
    const std::shared_ptr<LVRZLayerRenderer> _consumer = std::make_shared<LVRZLayerRenderer>();
};

} // namespace lumavex

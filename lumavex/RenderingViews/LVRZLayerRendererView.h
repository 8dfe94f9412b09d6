#pragma once

#include <lumavex/RenderingViews/LVRZLayerRendererViewBackingLayer.h>
#include <lumavex/platform/ui/ZKView.h>

namespace lumavex {

/// Shows the frames sent to its consumer on its layer. This is the fastest way to the screen.
class LVRZLayerRendererView : public ZKView, public LVImageConsumerVendor {
public:
    explicit LVRZLayerRendererView(const DWRect& frame = {});

    [[nodiscard]] std::shared_ptr<LVImageConsumer> imageConsumer() override { return _backingLayer->imageConsumer(); }
    [[nodiscard]] LVRZLayerRenderer& renderer() const { return _backingLayer->renderer(); }

    [[nodiscard]] std::shared_ptr<RZLayer> makeBackingLayer() override { return _backingLayer; }
    /// Raises ZKInternalInconsistencyException for any layer but its own.
    void setLayer(std::shared_ptr<RZLayer> layer) override;

private:
    const std::shared_ptr<LVRZLayerRendererViewBackingLayer> _backingLayer
        = std::make_shared<LVRZLayerRendererViewBackingLayer>();
};

} // namespace lumavex

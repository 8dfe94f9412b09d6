#pragma once

#include <lumavex/platform/ui/ZKView.h>
#include <lumavex/render/LVDWContextRenderer.h>

namespace lumavex {

/// Draws the frames sent to its consumer as any view draws, on the main thread.
class LVDWContextRendererView : public ZKView, public LVImageConsumerVendor {
public:
    explicit LVDWContextRendererView(const DWRect& frame = {});

    [[nodiscard]] std::shared_ptr<LVImageConsumer> imageConsumer() override { return _renderer; }
    void drawRect(const DWRect&) override { _renderer->renderWithFrame(bounds(), currentGraphicsPort()); }

private:
    const std::shared_ptr<LVDWContextRenderer> _renderer = std::make_shared<LVDWContextRenderer>();
    const Subscription _observation;
};

} // namespace lumavex

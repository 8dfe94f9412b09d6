/*
 * Ties view and window events to a renderer that is created with the view and stays the same one
 * for the view's life. Hiding and window ordering switch the renderer's visibility, while geometry
 * events send it a new place. The background colour is stored in the renderer's configuration, and
 * the view's opacity is worked out from it.
 */
#pragma once

#include <lumavex/platform/graphics/ZKColor.h>
#include <lumavex/platform/ui/ZKView.h>
#include <lumavex/render/LVSurfaceRenderer.h>

namespace lumavex {

/// Keeps a surface renderer's picture over the view's place in its window. It draws nothing itself.
class LVSurfaceRendererView : public ZKView, public LVImageConsumerVendor {
public:
    explicit LVSurfaceRendererView(const DWRect& frame = {});
    // Callers of imageConsumer share ownership and may keep the renderer longer than the view, so
    // it is invalidated here and not left to the last reference.
    ~LVSurfaceRendererView() override { _renderer->invalidate(); }

    [[nodiscard]] std::shared_ptr<LVImageConsumer> imageConsumer() override { return _renderer; }
    [[nodiscard]] LVSurfaceRenderer& renderer() const { return *_renderer; }
    [[nodiscard]] const std::optional<ZKColor>& backgroundColor() const { return _renderer->config().backgroundColor; }
    void setBackgroundColor(const std::optional<ZKColor>& color) { _renderer->setBackgroundColor(color); }

    // Having no colour counts as not opaque, as does a translucent colour.
    [[nodiscard]] bool isOpaque() const override { return backgroundColor() && backgroundColor()->isOpaque(); }
    [[nodiscard]] bool wantsDefaultClipping() const override { return false; }

    void viewWillMoveToWindow(ZKWindow* newWindow) override;
    void viewDidMoveToWindow() override;
    void viewDidHide() override { _renderer->setVisible(false); }
    void viewDidUnhide() override;
    void windowWillOrderOnScreen() override { _renderer->setVisible(!isHiddenOrHasHiddenAncestor()); }
    void windowDidOrderOffScreen() override { _renderer->setVisible(false); }
    void viewDidEndLiveResize() override { _updateGeometry(); }
    void renewGState() override;

private:
    void _updateGeometry();
    void windowChangedFrame();
    void rendererWillRelocateSurfaces();

    const std::shared_ptr<LVSurfaceRenderer> _renderer = LVSurfaceRenderer::create();
    bool _inRenewGState = false;
    /// Those that last while the view is in a window.
    std::vector<Subscription> _observations;
};

} // namespace lumavex

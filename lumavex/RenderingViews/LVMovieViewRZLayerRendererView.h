#pragma once

#include <lumavex/RenderingViews/LVRZLayerRendererView.h>
#include <lumavex/RenderingViews/RendererViewHost.h>
#include <lumavex/RenderingViews/TimedTextOverlay.h>

namespace lumavex {

/// The movie view's layer renderer. It shows the subtitles and captions of that view's movie, and takes its fill
/// colour if that is opaque.
class LVMovieViewRZLayerRendererView final : public HostedRendererView<LVRZLayerRendererView> {
public:
    using HostedRendererView::HostedRendererView;

    [[nodiscard]] bool isOpaque() const override
    {
        return !hostIsPrinting() && layer() && layer()->backgroundColor().isOpaque();
    }
    void viewWillMoveToSuperview(ZKView* newSuperview) override;
    void viewDidMoveToSuperview() override;
    void layoutSublayersOfLayer(RZLayer& backingLayer) override;

private:
    void movieDidChange(const KeyChange& change);
    void fillColorDidChange(const KeyChange& change);

    std::optional<TimedTextOverlay> _overlay;
    Subscription _movieObservation;
    Subscription _fillColorObservation;
};

} // namespace lumavex

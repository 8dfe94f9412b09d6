#pragma once

#include <lumavex/RenderingViews/LVDWContextRendererView.h>
#include <lumavex/RenderingViews/RendererViewHost.h>

namespace lumavex {

/// The movie view's drawing renderer. It draws only to the screen; the movie view prints for itself.
class LVMovieViewDWContextRendererView final : public HostedRendererView<LVDWContextRendererView> {
public:
    using HostedRendererView::HostedRendererView;

    [[nodiscard]] bool isOpaque() const override { return hostShowsOpaqueMovie(); }
    void drawRect(const DWRect& dirtyRect) override
    {
        if (currentGraphicsContext().isDrawingToScreen())
            LVDWContextRendererView::drawRect(dirtyRect);
    }
};

} // namespace lumavex

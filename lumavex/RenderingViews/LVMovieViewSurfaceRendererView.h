/*
 * Decides when the surface renderer counts as opaque: when the host shows an opaque movie, or else
 * by the surface view's own answer, which is ignored while the host prints.
 */
#pragma once

#include <lumavex/RenderingViews/LVSurfaceRendererView.h>
#include <lumavex/RenderingViews/RendererViewHost.h>

namespace lumavex {

/// The movie view's surface renderer.
class LVMovieViewSurfaceRendererView final : public HostedRendererView<LVSurfaceRendererView> {
public:
    using HostedRendererView::HostedRendererView;

    [[nodiscard]] bool isOpaque() const override
    {
        return hostShowsOpaqueMovie() || (!hostIsPrinting() && LVSurfaceRendererView::isOpaque());
    }
};

} // namespace lumavex

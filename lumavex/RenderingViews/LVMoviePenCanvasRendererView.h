#pragma once

#include <lumavex/RenderingViews/RendererViewHost.h>
#include <lumavex/platform/graphics/ZKColor.h>
#include <lumavex/render/LVImageConsumer.h>

namespace lumavex {

class LVMovie;

/// The place where a movie of the legacy engine draws straight into the window. The window is shared with
/// that engine from the view's first drawing until the view leaves it.
class LVMoviePenCanvasRendererView final : public HostedRendererView<ZKView>, public LVImageConsumerVendor {
public:
    using HostedRendererView::HostedRendererView;
    ~LVMoviePenCanvasRendererView() override { releaseMovie(); }

    [[nodiscard]] const std::shared_ptr<LVMovie>& movie() const { return _movie; }
    void setMovie(std::shared_ptr<LVMovie> movie);
    [[nodiscard]] const ZKColor& movieBackgroundColor() const { return _movieBackgroundColor; }
    /// Nothing means clear.
    void setMovieBackgroundColor(const std::optional<ZKColor>& color);
    /// It ignores its frames.
    [[nodiscard]] std::shared_ptr<LVImageConsumer> imageConsumer() override;

    void drawRect(const DWRect& dirtyRect) override;
    [[nodiscard]] bool isOpaque() const override { return hostShowsOpaqueMovie(); }
    [[nodiscard]] bool wantsDefaultClipping() const override { return false; }
    void renewGState() override;
    void viewWillMoveToWindow(ZKWindow* newWindow) override;
    void viewDidMoveToWindow() override { syncMovie(); }

private:
    void releaseMovie();
    void syncMovie();
    void leaveWindow();
    void windowDidChangeWindowNumber();
    void windowDidResize();

    std::shared_ptr<LVMovie> _movie;
    ZKColor _movieBackgroundColor = ZKColor::clear();
    std::shared_ptr<LVImageConsumer> _stubImageConsumer;
    /// Held together with the other views that share the window.
    std::shared_ptr<Subscription> _sharing;
    /// Keeps the window's own drawing off the place where the engine draws: the window shows its
    /// pixels again whenever the screen loses them, and would cover the picture of a paused movie.
    Subscription _leftToEngine;
    Subscription _sizeObservation;
    std::vector<Subscription> _windowObservations;
};

} // namespace lumavex

#pragma once

#include <lumavex/backends/legacy/LVMovieControllerView.h>
#include <lumavex/platform/graphics/DWImage.h>
#include <lumavex/platform/ipc/PortListener.h>
#include <lumavex/protocol/ControllerRoutines.h>

#include <atomic>

namespace lumavex {

/// The bar's picture as the server sends it: rows of pixels, each an unused byte, red, green and blue. Null when
/// the bytes are fewer than the size says.
[[nodiscard]] DWImageRef LVClassicControllerPicture(Data pixels, std::int64_t width, std::int64_t height);

/// The controller bar of the legacy engine, which LumavexServer lays out and draws for a movie of that engine:
/// this view only shows its picture, and tells the server its size. Events reach the bar through the movie
/// view's counterpart in the server. Requests to redraw arrive on a thread of the view's own; however many come
/// before the main thread takes them up, they make one redraw. For the main thread, except where it says.
class LVClassicMovieControllerView final : public LVMovieControllerView {
public:
    /// Null when the server can't make its side of the bar.
    [[nodiscard]] static std::shared_ptr<LVClassicMovieControllerView> initWithFrame(const DWRect& frame);
    /// Serves what the server asks of the views on their callback port, on that port's thread.
    static void serveCallback(MachMessage& request);
    ~LVClassicMovieControllerView() override;

    [[nodiscard]] std::shared_ptr<LVMovie> movie() const override { return _movie; }
    void setMovie(const std::shared_ptr<LVMovie>& movie) override;
    void setControllerVisible(bool) override { }
    [[nodiscard]] bool isClassic() const override { return true; }

    [[nodiscard]] bool showsResizeIndicator() const override;
    void setShowsResizeIndicator(bool shows) override;
    [[nodiscard]] bool isCustomButtonVisible() const override;
    void setCustomButtonVisible(bool isVisible) override;
    [[nodiscard]] bool areStepButtonsVisible() const override;
    void setStepButtonsVisible(bool isVisible) override;
    [[nodiscard]] bool isVolumeButtonVisible() const override;
    void setVolumeButtonVisible(bool isVisible) override;
    // These four exist only for panoramas.
    [[nodiscard]] bool isBackButtonVisible() const override;
    void setBackButtonVisible(bool isVisible) override;
    [[nodiscard]] bool areZoomButtonsVisible() const override;
    void setZoomButtonsVisible(bool isVisible) override;
    [[nodiscard]] bool isHotSpotButtonVisible() const override;
    void setHotSpotButtonVisible(bool isVisible) override;
    [[nodiscard]] bool isTranslateButtonVisible() const override;
    void setTranslateButtonVisible(bool isVisible) override;

    void updateMovieControllerBounds();
    void setFrameSize(DWSize size) override;
    void viewDidEndLiveResize() override { setNeedsDisplay(); }
    void drawRect(const DWRect& dirtyRect) override;
    void viewWillMoveToWindow(ZKWindow* newWindow) override;
    [[nodiscard]] bool acceptsFirstResponder() const override { return false; }
    bool becomeFirstResponder() override { return false; }
    bool resignFirstResponder() override { return true; }

    /// Any thread: asks the main thread for one redraw, however often it is called before that runs.
    void _controllerNeedsDisplayCallback(bool displayNow);
    [[nodiscard]] wire::Proxy proxy() const { return _proxy; }

    /// Use `initWithFrame`.
    explicit LVClassicMovieControllerView(const DWRect& frame);

private:
    /// The word that the callback thread and the main thread share.
    enum ServicingState : std::uint32_t { RedrawPending = 1, DisplayNow = 2 };

    void _controllerNeedsDisplayMainThreadCallback();
    [[nodiscard]] bool isControllerButtonVisible(std::int64_t button) const;
    void setVisibleForControllerButton(bool isVisible, std::int64_t button);
    [[nodiscard]] bool isPanorama() const;
    void tearDown();

    std::shared_ptr<LVMovie> _movie;
    wire::Proxy _proxy = 0;
    Subscription _serverUse;
    std::atomic<std::uint32_t> _needsDisplayState = 0;
    std::unique_ptr<PortListener> _needsDisplayWorkLoop;
    std::vector<Subscription> _observations;
    Subscription _volumeObservation;
    /// A movie whose server has died draws why, in place of the bar that it can no longer have.
    Subscription _loadStateObservation;
    bool _isRegistered = false;
};

} // namespace lumavex

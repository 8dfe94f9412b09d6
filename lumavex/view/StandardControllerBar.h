#pragma once

#include <lumavex/StdMovieUI/LumavexMovieControllerView.h>
#include <lumavex/backends/legacy/LVMovieControllerView.h>

namespace lumavex {

/// The standard controller bar, as a movie view hosts it: the bar fills this view, which passes the movie view's
/// requests on to it.
class StandardControllerBar final : public LVMovieControllerView {
public:
    [[nodiscard]] static constexpr double defaultHeight() { return LumavexMovieControllerView::defaultHeight(); }
    [[nodiscard]] static std::shared_ptr<LVMovieControllerView> make(const DWRect& frame);
    explicit StandardControllerBar(const DWRect& frame);

    [[nodiscard]] const std::shared_ptr<LumavexMovieControllerView>& bar() const { return _bar; }

    [[nodiscard]] std::shared_ptr<LVMovie> movie() const override { return _bar->movie(); }
    void setMovie(const std::shared_ptr<LVMovie>& movie) override { _bar->setMovie(movie); }
    void setControllerVisible(bool) override { }
    [[nodiscard]] bool showsResizeIndicator() const override { return _bar->showsResizeIndicator(); }
    void setShowsResizeIndicator(bool shows) override { _bar->setShowsResizeIndicator(shows); }
    [[nodiscard]] bool isBackButtonVisible() const override { return _bar->isBackButtonVisible(); }
    void setBackButtonVisible(bool isVisible) override { _bar->setBackButtonVisible(isVisible); }
    [[nodiscard]] bool isCustomButtonVisible() const override { return _bar->isCustomButtonVisible(); }
    void setCustomButtonVisible(bool isVisible) override { _bar->setCustomButtonVisible(isVisible); }
    [[nodiscard]] bool isHotSpotButtonVisible() const override { return _bar->isHotSpotButtonVisible(); }
    void setHotSpotButtonVisible(bool isVisible) override { _bar->setHotSpotButtonVisible(isVisible); }
    [[nodiscard]] bool areStepButtonsVisible() const override { return _bar->areStepButtonsVisible(); }
    void setStepButtonsVisible(bool isVisible) override { _bar->setStepButtonsVisible(isVisible); }
    [[nodiscard]] bool isTranslateButtonVisible() const override { return _bar->isTranslateButtonVisible(); }
    void setTranslateButtonVisible(bool isVisible) override { _bar->setTranslateButtonVisible(isVisible); }
    [[nodiscard]] bool isVolumeButtonVisible() const override { return _bar->isVolumeButtonVisible(); }
    void setVolumeButtonVisible(bool isVisible) override { _bar->setVolumeButtonVisible(isVisible); }
    [[nodiscard]] bool areZoomButtonsVisible() const override { return _bar->areZoomButtonsVisible(); }
    void setZoomButtonsVisible(bool isVisible) override { _bar->setZoomButtonsVisible(isVisible); }

    /// The bar fills this view at whatever size it is given.
    void resizeSubviewsWithOldSize(DWSize oldSize) override;
    /// A click on the bar's background, not on one of its controls, belongs to the movie view.
    [[nodiscard]] ZKView* hitTest(DWPoint point) override;
    [[nodiscard]] bool archivesSubview(const ZKView&) const override { return false; }

private:
    const std::shared_ptr<LumavexMovieControllerView> _bar;
};

} // namespace lumavex

#pragma once

#include <lumavex/platform/ui/ZKView.h>

namespace lumavex {

class LVMovie;

/// The buttons that a controller bar may show, as bits. The legacy engine knows them by the same bits.
enum LVControllerButton : std::int64_t {
    LVControllerButtonStep = 0x2,
    LVControllerButtonVolume = 0x4,
    LVControllerButtonCustom = 0x20,
    LVControllerButtonResizeIndicator = 0x800,
    LVControllerButtonBack = 0x10000,
    LVControllerButtonZoom = 0x20000,
    LVControllerButtonHotSpot = 0x40000,
    LVControllerButtonTranslate = 0x80000,
};

/// What a bar under a movie asks of the view that holds it.
class LVControllerBarHost {
public:
    virtual ~LVControllerBarHost() = default;
    [[nodiscard]] virtual bool shouldDrawFocusRing() const = 0;
};

/// A controller bar that a movie view can host. Each kind of bar answers all of these; the base itself raises
/// ZKInvalidArgumentException for every one.
class LVMovieControllerView : public ZKView {
public:
    using ZKView::ZKView;

    [[nodiscard]] virtual std::shared_ptr<LVMovie> movie() const;
    virtual void setMovie(const std::shared_ptr<LVMovie>& movie);
    virtual void setControllerVisible(bool isVisible);
    [[nodiscard]] virtual bool showsResizeIndicator() const;
    virtual void setShowsResizeIndicator(bool shows);
    [[nodiscard]] virtual bool isBackButtonVisible() const;
    virtual void setBackButtonVisible(bool isVisible);
    [[nodiscard]] virtual bool isCustomButtonVisible() const;
    virtual void setCustomButtonVisible(bool isVisible);
    [[nodiscard]] virtual bool isHotSpotButtonVisible() const;
    virtual void setHotSpotButtonVisible(bool isVisible);
    [[nodiscard]] virtual bool areStepButtonsVisible() const;
    virtual void setStepButtonsVisible(bool isVisible);
    [[nodiscard]] virtual bool isTranslateButtonVisible() const;
    virtual void setTranslateButtonVisible(bool isVisible);
    [[nodiscard]] virtual bool isVolumeButtonVisible() const;
    virtual void setVolumeButtonVisible(bool isVisible);
    [[nodiscard]] virtual bool areZoomButtonsVisible() const;
    virtual void setZoomButtonsVisible(bool isVisible);

    /// Whether it is the bar that the movie's own engine draws, rather than the standard one.
    [[nodiscard]] virtual bool isClassic() const { return false; }

    /// Calls the getter or the setter of one button; bits of no button give false and do nothing.
    [[nodiscard]] bool isButtonVisible(std::int64_t button) const;
    void setButtonVisible(std::int64_t button, bool isVisible);
};

} // namespace lumavex

/*
 * Gives each property of a controller bar a base version that raises, and maps a button's bit to
 * the property that goes with it. A caller with a bit in hand uses isButtonVisible or
 * setButtonVisible, which pick a virtual getter or setter, so the concrete bar answers. A bar that
 * leaves one of them out gets the raising version, also when it is reached through a bit.
 */
#include <lumavex/backends/legacy/LVMovieControllerView.h>

#include <lumavex/Utilities/LVExceptions.h>

namespace lumavex {
namespace {

// Has to stay [[noreturn]]: the getters below have no return statement and rely on control never
// coming back. Each caller passes its own method's name, with a colon at the end for a setter.
[[noreturn]] void leftToBars(const ZKObject& self, std::string_view method)
{
    LVRequestConcreteImplementation(self, method, "LVMovieControllerView");
}

} // namespace

std::shared_ptr<LVMovie> LVMovieControllerView::movie() const { leftToBars(*this, "movie"); }
void LVMovieControllerView::setMovie(const std::shared_ptr<LVMovie>&) { leftToBars(*this, "setMovie:"); }
void LVMovieControllerView::setControllerVisible(bool) { leftToBars(*this, "setControllerVisible:"); }
bool LVMovieControllerView::showsResizeIndicator() const { leftToBars(*this, "showsResizeIndicator"); }
void LVMovieControllerView::setShowsResizeIndicator(bool) { leftToBars(*this, "setShowsResizeIndicator:"); }
bool LVMovieControllerView::isBackButtonVisible() const { leftToBars(*this, "isBackButtonVisible"); }
void LVMovieControllerView::setBackButtonVisible(bool) { leftToBars(*this, "setBackButtonVisible:"); }
bool LVMovieControllerView::isCustomButtonVisible() const { leftToBars(*this, "isCustomButtonVisible"); }
void LVMovieControllerView::setCustomButtonVisible(bool) { leftToBars(*this, "setCustomButtonVisible:"); }
bool LVMovieControllerView::isHotSpotButtonVisible() const { leftToBars(*this, "isHotSpotButtonVisible"); }
void LVMovieControllerView::setHotSpotButtonVisible(bool) { leftToBars(*this, "setHotSpotButtonVisible:"); }
bool LVMovieControllerView::areStepButtonsVisible() const { leftToBars(*this, "areStepButtonsVisible"); }
void LVMovieControllerView::setStepButtonsVisible(bool) { leftToBars(*this, "setStepButtonsVisible:"); }
bool LVMovieControllerView::isTranslateButtonVisible() const { leftToBars(*this, "isTranslateButtonVisible"); }
void LVMovieControllerView::setTranslateButtonVisible(bool) { leftToBars(*this, "setTranslateButtonVisible:"); }
bool LVMovieControllerView::isVolumeButtonVisible() const { leftToBars(*this, "isVolumeButtonVisible"); }
void LVMovieControllerView::setVolumeButtonVisible(bool) { leftToBars(*this, "setVolumeButtonVisible:"); }
bool LVMovieControllerView::areZoomButtonsVisible() const { leftToBars(*this, "areZoomButtonsVisible"); }
void LVMovieControllerView::setZoomButtonsVisible(bool) { leftToBars(*this, "setZoomButtonsVisible:"); }

// Asks about exactly one button. The value is compared whole, not bit by bit: 0x4 leads to
// isVolumeButtonVisible, but 0x6, which is step and volume together, matches no case and gives
// false.
bool LVMovieControllerView::isButtonVisible(std::int64_t button) const
{
    switch (button) {
    case LVControllerButtonStep:
        return areStepButtonsVisible();
    case LVControllerButtonVolume:
        return isVolumeButtonVisible();
    case LVControllerButtonCustom:
        return isCustomButtonVisible();
    case LVControllerButtonResizeIndicator:
        return showsResizeIndicator();
    case LVControllerButtonBack:
        return isBackButtonVisible();
    case LVControllerButtonZoom:
        return areZoomButtonsVisible();
    case LVControllerButtonHotSpot:
        return isHotSpotButtonVisible();
    case LVControllerButtonTranslate:
        return isTranslateButtonVisible();
    // False can therefore mean a hidden button or a value that names none.
    default:
        return false;
    }
}

// Sets one button for each call, so a caller with several bits has to split them. To show step and
// zoom, call it with 0x2 and then with 0x20000; a single call with 0x20002 changes nothing.
void LVMovieControllerView::setButtonVisible(std::int64_t button, bool isVisible)
{
    switch (button) {
    case LVControllerButtonStep:
        // Returning the void call leaves the function, so no case needs a break. A new case has to
        // do the same, or it falls through to the next button.
        return setStepButtonsVisible(isVisible);
    case LVControllerButtonVolume:
        return setVolumeButtonVisible(isVisible);
    case LVControllerButtonCustom:
        return setCustomButtonVisible(isVisible);
    case LVControllerButtonResizeIndicator:
        return setShowsResizeIndicator(isVisible);
    case LVControllerButtonBack:
        return setBackButtonVisible(isVisible);
    case LVControllerButtonZoom:
        return setZoomButtonsVisible(isVisible);
    case LVControllerButtonHotSpot:
        return setHotSpotButtonVisible(isVisible);
    case LVControllerButtonTranslate:
        return setTranslateButtonVisible(isVisible);
    default:
        return;
    }
}

} // namespace lumavex

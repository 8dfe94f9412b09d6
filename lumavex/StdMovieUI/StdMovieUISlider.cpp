/*
 * Wraps the slider's own mouse tracking so that movie and playhead timer don't pull at the knob
 * while the user drags. The bar is found through the superview, and without one the slider still
 * tracks.
 */
#include <lumavex/StdMovieUI/StdMovieUISlider.h>

#include <lumavex/StdMovieUI/LumavexMovieControllerView.h>
#include <lumavex/StdMovieUI/StdMovieUIController.h>
#include <lumavex/movie/LVMovie.h>

#include <cmath>

namespace lumavex {

// Rounds the origin to the nearest point, halves upward: 10.5 becomes 11. The size is kept.
StdMovieUISlider::StdMovieUISlider(const DWRect& frame)
    : ZKSlider({std::floor(frame.minX() + 0.5), std::floor(frame.minY() + 0.5), frame.width(), frame.height()},
          std::make_shared<StdMovieUISliderCell>())
{
}

std::pair<double, double> StdMovieUISlider::getSelectionStart() const
{
    const auto [start, end] = sliderCell().getSelectionStart();
    // The cell keeps start and end: 4 and 10 come out as 4 and 6.
    return {start, end - start};
}

void StdMovieUISlider::mouseDown(const ZKEvent& event)
{
    const auto self = shared(this);
    const auto bar = shared(dynamic_cast<LumavexMovieControllerView*>(superview()));
    if (bar)
        bar->_setSelecting(event.holds(ZKShiftKeyMask));
    const auto controller = bar ? bar->uiController() : nullptr;
    const auto movie = controller ? controller->movie() : nullptr;
    const float rate = movie ? movie->rate() : 0;
    if (controller)
        controller->suspendPlayHeadUpdates(true);
    if (movie)
        movie->setRate(0);
    ZKSlider::mouseDown(event);
    // A movie that was stopped before the press stays stopped.
    if (movie && rate != 0)
        movie->setRate(rate);
    if (controller)
        controller->suspendPlayHeadUpdates(false);
}

void StdMovieUISlider::scrollWheel(const ZKEvent& event)
{
    if (auto* bar = dynamic_cast<LumavexMovieControllerView*>(superview()))
        bar->_setSelecting(event.holds(ZKShiftKeyMask));
    sliderCell().scrollWheel(event);
}

} // namespace lumavex

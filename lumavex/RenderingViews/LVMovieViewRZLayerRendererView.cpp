/*
 * Follows the movie and fill colour of the superview while this view has a host. Both observations
 * ask for the initial value, so the overlay and background are set up without waiting for a
 * change. They are dropped, with the overlay, before the view moves to another superview.
 */
#include <lumavex/RenderingViews/LVMovieViewRZLayerRendererView.h>

#include <lumavex/movie/LVMovie.h>

namespace lumavex {

using View = LVMovieViewRZLayerRendererView;

void View::viewWillMoveToSuperview(ZKView*)
{
    _movieObservation.reset();
    _fillColorObservation.reset();
    _overlay.reset();
}

void View::viewDidMoveToSuperview()
{
    if (!host())
        return;
    const ObservingOptions options {.newValue = true, .initial = true};
    _movieObservation = superview()->observe("movie", options, weakly(this, &View::movieDidChange));
    _fillColorObservation = superview()->observe("fillColor", options, weakly(this, &View::fillColorDidChange));
}

void View::movieDidChange(const KeyChange& change)
{
    _overlay.reset();
    if (const auto movie = change.newValue.object<LVMovie>())
        _overlay.emplace(*makeBackingLayer(), *movie);
}

void View::fillColorDidChange(const KeyChange& change)
{
    const auto color = change.newValue.as<ZKColor>();
    // isOpaque() reads this background back, so the choice here decides it too: opaque black is
    // used as it is, while half-transparent black or no colour becomes clear and leaves the view
    // not opaque.
    makeBackingLayer()->setBackgroundColor(color && color->isOpaque() ? *color : DWColor::clear());
}

void View::layoutSublayersOfLayer(RZLayer&)
{
    if (_overlay)
        _overlay->layout();
}

} // namespace lumavex

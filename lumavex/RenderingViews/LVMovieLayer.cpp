/*
 * Connects a movie to a renderer that feeds this layer, and lays a text overlay over it. setMovie
 * does the attaching and detaching, for the constructor and destructor too. The renderer is kept
 * when one movie replaces another and invalidated when there is none. Visibility is remembered
 * even without a renderer, so that one made later starts in the right state.
 */
#include <lumavex/RenderingViews/LVMovieLayer.h>

#include <lumavex/RenderingViews/TimedTextOverlay.h>
#include <lumavex/movie/LVMovie.h>
#include <lumavex/render/LVRZLayerRenderer.h>

namespace lumavex {

LVMovieLayer::LVMovieLayer(std::shared_ptr<LVMovie> movie) { setMovie(std::move(movie)); }

LVMovieLayer::~LVMovieLayer() { setMovie(nullptr); }

std::shared_ptr<LVMovieLayer> LVMovieLayer::layerWithMovie(std::shared_ptr<LVMovie> movie)
{
    return std::make_shared<LVMovieLayer>(std::move(movie));
}

void LVMovieLayer::setMovie(std::shared_ptr<LVMovie> movie)
{
    // This also catches null set on a layer that has no movie. The null branch below calls the
    // consumer without a test, and relies on a movie having been there.
    if (movie == _movie)
        return;
    _overlay.reset();
    if (const auto old = std::exchange(_movie, std::move(movie)))
        old->removeImageConsumer(_consumer, true);
    if (!_movie)
        return std::exchange(_consumer, nullptr)->invalidate();
    // The last picture of the movie before must not stay on, as this one may have none. Its own first frame comes
    // after this.
    if (_consumer)
        _consumer->clear();

    if (!_consumer) {
        _consumer = std::make_shared<LVRZLayerRenderer>();
        _consumer->setLayer(this);
        _consumer->setHasRZRenderingContext(_isInSight);
    }
    _overlay = std::make_unique<TimedTextOverlay>(*this, *_movie);
    _movie->addImageConsumer(_consumer);
}

void LVMovieLayer::layoutSublayers()
{
    if (_overlay)
        _overlay->layout();
    RZLayer::layoutSublayers();
}

void LVMovieLayer::layerDidBecomeVisible(bool isVisible)
{
    _isInSight = isVisible;
    if (_consumer)
        _consumer->setHasRZRenderingContext(isVisible);
}

void LVMovieLayer::layerDidChangeDisplay(std::uint32_t displayID)
{
    if (_consumer)
        _consumer->setDisplay(displayID);
}

} // namespace lumavex

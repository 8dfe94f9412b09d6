/*
 * Gives a movie a place in a window to draw into and keeps the two in step. Setting a movie starts
 * its use of pen canvases, and releasing it stops that. Drawing opens the window to sharing,
 * reserves the view's region and then asks the movie to display. When the window or its number
 * changes, leaveWindow gives up the port, the sharing and the region, and syncMovie then matches
 * the movie to the view again and asks for a redraw.
 */
#include <lumavex/RenderingViews/LVMoviePenCanvasRendererView.h>

#include <lumavex/RenderingViews/ViewClipRegion.h>

#include <lumavex/movie/LVMovie.h>
#include <lumavex/movie/LVMovieMediaHelper.h>
#include <lumavex/platform/base/ZKNotificationCenter.h>
#include <lumavex/platform/ui/ZKWindow.h>

namespace lumavex {
namespace {

using View = LVMoviePenCanvasRendererView;

class LVMoviePenCanvasRendererViewStubImageConsumer final : public LVImageConsumer {
public:
    void setImageBuffer(const PXImageBufferRef&, HostTime) override { }
    void flushImageBuffersAfterHostTime(HostTime) override { }
    [[nodiscard]] std::string diagnosticString() const override { return "PenCanvas Renderer View Stub"; }
};

/// The window gets its earlier sharing state back when the last holder lets go.
std::shared_ptr<Subscription> share(const std::shared_ptr<ServerWindow>& window)
{
    // Both sides are weak, so the map keeps neither a window nor its sharing alive. Ordering by
    // owner keeps a key's place the same after its window has expired.
    static std::map<std::weak_ptr<ServerWindow>, std::weak_ptr<Subscription>, std::owner_less<>> sharings;
    std::erase_if(sharings, [](const auto& entry) { return entry.second.expired(); });
    auto sharing = sharings[window].lock();
    if (sharing)
        return sharing;
    // The earlier state is captured before ReadWrite is set below. Two views in one window get the
    // same Subscription, so the state is captured once and restored when the second of them lets
    // go.
    sharing = std::make_shared<Subscription>([held = std::weak_ptr(window), earlier = window->sharingState()] {
        if (const auto stillThere = held.lock())
            stillThere->setSharingState(earlier);
    });
    sharings[window] = sharing;
    window->setSharingState(ServerWindow::SharingState::ReadWrite);
    return sharing;
}

} // namespace

std::shared_ptr<LVImageConsumer> View::imageConsumer()
{
    if (!_stubImageConsumer)
        _stubImageConsumer = std::make_shared<LVMoviePenCanvasRendererViewStubImageConsumer>();
    return _stubImageConsumer;
}

void View::releaseMovie()
{
    _sizeObservation.reset();
    _leftToEngine = Subscription();
    // _movie is emptied before the old movie is told to stop, so anything that reaches this view
    // during that call finds no movie.
    if (const auto old = std::exchange(_movie, nullptr))
        old->_stopUsingPenCanvases();
}

void View::setMovie(std::shared_ptr<LVMovie> movie)
{
    if (movie == _movie)
        return;
    releaseMovie();
    _movie = std::move(movie);
    setNeedsDisplay();
    if (!_movie)
        return;
    _movie->_startUsingPenCanvasesUsingWindowRefForPort(true);
    _movie->_syncWithView(*this);
    _movie->mediaHelper()->setVisualMovieBoxBackgroundColor(_movieBackgroundColor);
    _movie->mediaHelper()->setVisualDrawsMovieBoxBackgroundColor(true);
    _sizeObservation = ZKNotificationCenter::defaultCenter().addObserver(
        LVMovieNaturalSizeDidChangeNotification, _movie, weakly(this, &View::syncMovie));
}

void View::setMovieBackgroundColor(const std::optional<ZKColor>& color)
{
    const ZKColor wanted = color.value_or(ZKColor::clear());
    // The colour is kept even without a movie, and setMovie hands it on later. The exchange yields
    // the old colour, so setting the same one again sends nothing.
    if (std::exchange(_movieBackgroundColor, wanted) != wanted && _movie)
        _movie->mediaHelper()->setVisualMovieBoxBackgroundColor(wanted);
}

void View::drawRect(const DWRect&)
{
    if (!_movie || !window())
        return;
    if (const auto& server = window()->serverWindow()) {
        // share() runs while _sharing still holds the Subscription of an earlier draw, so repeated
        // draws in one window get that one back and the ReadWrite state is never taken for the
        // earlier one.
        _sharing = share(server);
        DWSRegion place;
        if (LVGetCornersAndDisplayClipRegionMatchingView(*this, nullptr, &place))
            _leftToEngine = server->buffer()->leaveToOthers(place);
    }
    _movie->_displayInWindowWithNumber(window()->windowNumber());
}

void View::renewGState()
{
    if (window())
        window()->disableScreenUpdatesUntilFlush();
    syncMovie();
}

void View::viewWillMoveToWindow(ZKWindow* newWindow)
{
    if (newWindow == window())
        return;
    // window() is still the old window here, so its port and sharing are given up before the move.
    // The sync with the new window waits for viewDidMoveToWindow.
    if (window())
        leaveWindow();
    _windowObservations.clear();
    if (!newWindow)
        return;
    // A change of number is handled on both sides: the port is invalidated before it, and the
    // movie is synced after it.
    const std::pair<std::string_view, void (View::*)()> handlers[] {
        {ZKWindowWillChangeWindowNumber, &View::leaveWindow},
        {ZKWindowDidChangeWindowNumber, &View::windowDidChangeWindowNumber},
        {ZKWindowDidOrderOnScreenNotification, &View::setNeedsDisplay},
        {ZKWindowDidResizeNotification, &View::windowDidResize},
    };
    for (const auto& [name, handler] : handlers)
        _windowObservations.push_back(
            ZKNotificationCenter::defaultCenter().addObserver(name, newWindow, weakly(this, handler)));
}

void View::syncMovie()
{
    if (_movie)
        _movie->_syncWithView(*this);
    setNeedsDisplay();
}

void View::leaveWindow()
{
    if (_movie)
        _movie->_invalidatePort();
    _leftToEngine = Subscription();
    _sharing.reset();
}

void View::windowDidChangeWindowNumber()
{
    leaveWindow();
    syncMovie();
}

void View::windowDidResize()
{
    if (_movie)
        _movie->_synchronizePortWithWindow();
}

} // namespace lumavex

#include <lumavex/backends/legacy/RemoteMovieView.h>

#include <lumavex/backends/legacy/ServerCalls.h>
#include <lumavex/movie/LVMovie.h>

namespace lumavex {

// None of these reports a failure: the one way in which they fail is a server that has gone, and the
// server controller announces that.

std::unique_ptr<RemoteMovieView> RemoteMovieView::make()
{
    auto [status, proxy] = callServerForStatus(routine::initLVMovieViewServer);
    return status == noErr && proxy != 0 ? std::unique_ptr<RemoteMovieView>(new RemoteMovieView(proxy)) : nullptr;
}

RemoteMovieView::~RemoteMovieView() { std::ignore = callServer(routine::releaseProxy, _proxy); }

void RemoteMovieView::showMovie(const LVMovie* movie)
{
    std::ignore = callServer(routine::setMovie, _proxy, movie ? movie->proxy() : 0);
}

void RemoteMovieView::setControllerVisible(bool isVisible)
{
    std::ignore = tellServer(selector::controllerVisible, _proxy, isVisible);
}

bool RemoteMovieView::handleEvent(const Data& event, std::uint32_t mouseDownTarget)
{
    return callServerForStatus(routine::handleEvent, _proxy, event, mouseDownTarget).status == noErr;
}

void RemoteMovieView::updateGeometry(bool isFlipped, DWRect movieBounds, DWRect controllerBounds,
    const DWAffineTransform& viewToWindow, DWRect windowFrame, double backingScale)
{
    std::ignore = callServer(routine::updateGeometryOnLVMovieViewServer, _proxy, isFlipped ? 1 : 0, movieBounds,
        controllerBounds, viewToWindow, windowFrame, backingScale);
}

} // namespace lumavex

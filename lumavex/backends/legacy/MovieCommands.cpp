/*
 * Carries out a legacy movie's commands in LumavexServer and makes its view objects. The free
 * _executeCommand goes to the movie's helper, and LVMovie_Kestrane's sends the command on under
 * its proxy. Annotations are copied by naming two proxies, so none of them pass through this
 * process.
 */
#include <lumavex/backends/legacy/MovieCommands.h>

#include <lumavex/backends/legacy/LVClassicMovieControllerView.h>
#include <lumavex/backends/legacy/LVMovie_Kestrane.h>
#include <lumavex/backends/legacy/RemoteMovieView.h>
#include <lumavex/backends/legacy/ServerCalls.h>
#include <lumavex/movie/LVMovie.h>

namespace lumavex {

std::int32_t _executeCommand(const LVMovie& movie, Tetrakind command)
{
    return movie.mediaHelper() ? movie.mediaHelper()->_executeCommand(command) : std::int32_t(errUnsupported);
}

std::int32_t LVMovie_Kestrane::_executeCommand(Tetrakind command)
{
    auto reply = callServerForStatus(routine::executeCommand, proxy(), command);
    // The status tells whether the call went through, and the value is the command's own result. A
    // failed call gives errUnsupported, the same answer as a movie without a helper.
    return reply.status == noErr ? Errstat(reply.value) : errUnsupported;
}

std::shared_ptr<LVMovieControllerView> LVMovie_Kestrane::makeControllerView(DWRect frame)
{
    return LVClassicMovieControllerView::initWithFrame(frame);
}

std::unique_ptr<LVMovieViewCounterpart> LVMovie_Kestrane::makeMovieViewCounterpart() { return RemoteMovieView::make(); }

void _copyAnnotationsAndUserDataToMovie(const LVMovie& movie, const LVMovie& target)
{
    // Reports nothing, as the method promises; a server that has gone is announced by the controller.
    std::ignore = callServer(routine::copyAnnotationsAndUserDataToMovie, movie.proxy(), target.proxy());
}

} // namespace lumavex

#include <lumavex/backends/legacy/MovieCommands.h>

#include <lumavex/backends/legacy/ServerCalls.h>
#include <lumavex/movie/LVMovie.h>

namespace lumavex {

std::int32_t _executeCommand(const LVMovie& movie, Tetrakind command)
{
    auto reply = callServerForStatus(routine::executeCommand, movie.proxy(), command);
    return reply.status == noErr ? Errstat(reply.value) : errUnsupported;
}

void _copyAnnotationsAndUserDataToMovie(const LVMovie& movie, const LVMovie& target)
{
    // Reports nothing, as the method promises; a server that has gone is announced by the controller.
    std::ignore = callServer(routine::copyAnnotationsAndUserDataToMovie, movie.proxy(), target.proxy());
}

} // namespace lumavex

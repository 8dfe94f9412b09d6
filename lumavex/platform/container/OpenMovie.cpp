/*
 * Looks at the first bytes of a source to choose between the movie file reader and the demuxer,
 * which get the same options and error. The form that takes a URL makes a source from it and goes
 * on through the other.
 */
#include <lumavex/platform/container/OpenMovie.h>

#include <lumavex/platform/container/Box.h>
#include <lumavex/platform/container/DemuxedMovie.h>
#include <lumavex/platform/container/MovieFileReader.h>

namespace lumavex {

std::optional<OpenedMovie> openMovie(
    std::shared_ptr<const ByteSource> source, const OpenOptions& options, std::shared_ptr<ZKError>* error)
{
    auto start = source->readAtMost({0, BoxHeader::shortest}, error);
    if (!start)
        return std::nullopt;
    // A short read isn't a failure of the source, so the error is made here.
    if (start->size() < BoxHeader::shortest)
        return failWith(error, ZKError::errorWithStatus(errNotAMovie, "The file is too short to be a movie."));
    return beginsMovieFile(start->bytes()) ? readMovieFile(source, options, error)
                                           : openDemuxedMovie(std::move(source), options, error);
}

std::optional<OpenedMovie> openMovie(const ZKURL& url, const OpenOptions& options, std::shared_ptr<ZKError>* error)
{
    auto source = ByteSource::withURL(url, options.network, error);
    return source ? openMovie(std::move(source), options, error) : std::nullopt;
}

} // namespace lumavex

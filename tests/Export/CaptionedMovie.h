#pragma once

#include <lumavex/platform/container/OpenMovie.h>
#include <lumavex/platform/container/SaveMovie.h>
#include <tests/support/Captions.h>

#include <stdexcept>

namespace lumavex::test {

/// The movie at `source` with the captions of `lineTwentyOneCaptions` added, saved at `destination`.
/// `isEnabled` chooses whether the movie shows them.
inline void saveWithCaptions(const std::string& source, const std::string& destination, bool isEnabled = true)
{
    auto opened = openMovie(ZKURL::fileURLWithPath(source));
    if (!opened)
        throw std::runtime_error("can't open " + source);
    Composition movie = std::move(opened->composition);
    movie.addTrack(lineTwentyOneCaptions()).isEnabled = isEnabled;
    if (!saveMovie(movie, destination))
        throw std::runtime_error("can't save " + destination);
}

} // namespace lumavex::test

#pragma once

#include <lumavex/movie/MovieTypes.h>
#include <lumavex/protocol/AddedImages.h>
#include <lumavex/protocol/TextSearch.h>

// What a legacy movie does beyond LVMovie's own operations.

namespace lumavex {

/// Runs one of the engine's edit commands on the movie, as its helper's `_executeCommand` does; a movie
/// without a helper answers errUnsupported.
[[nodiscard]] std::int32_t _executeCommand(const LVMovie& movie, Tetrakind command);

/// Gives `target` the annotations and the user data of `movie`, in place of its own.
void _copyAnnotationsAndUserDataToMovie(const LVMovie& movie, const LVMovie& target);

} // namespace lumavex

#pragma once

#include <lumavex/protocol/AddedImages.h>
#include <lumavex/protocol/TextSearch.h>
#include <lumavex/movie/MovieTypes.h>

// The editing that the movie view asks of a legacy movie beyond LVMovie's own operations.

namespace lumavex {

/// Runs one of the engine's edit commands ("cut_", "copy", "pste", "delt", "add_", "adsc", "rplc",
/// "trim") on the movie's selection and the scrap that all movies share. 0 when it was done, the
/// engine's status when it refused, and -4 when the server couldn't be asked.
[[nodiscard]] std::int32_t _executeCommand(const LVMovie& movie, Tetrakind command);

/// Gives `target` the annotations and the user data of `movie`, in place of its own.
void _copyAnnotationsAndUserDataToMovie(const LVMovie& movie, const LVMovie& target);

} // namespace lumavex

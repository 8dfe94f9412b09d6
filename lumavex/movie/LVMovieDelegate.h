#pragma once

#include <lumavex/movie/MovieTypes.h>

namespace lumavex {

enum class LVMovieOperationPhase : std::int32_t { Begin, UpdatePercent, End };

/// What a movie may ask its application, on the main thread. Set the members that you want to answer.
struct LVMovieDelegate : ZKObject {
    /// Reports on a long operation such as a save; answering false cancels it.
    std::function<bool(
        LVMovie&, const std::string& operation, LVMovieOperationPhase, double percent, const Dictionary& attributes)>
        movieShouldContinueOperation;
    /// Whether a link in the movie may be followed.
    std::function<bool(LVMovie&, const ZKURL&)> movieLinkToURL;
    std::function<bool(LVMovie&)> movieShouldTask;
    /// The movie that another one names.
    std::function<std::shared_ptr<LVMovie>(const Dictionary& attributes)> externalMovie;
};

} // namespace lumavex

#pragma once

#include <lumavex/movie/MovieBackends.h>

namespace lumavex {

/// The engine in LumavexServer, for the registry of backends. It starts the server on first need.
[[nodiscard]] std::shared_ptr<LegacyMovieBackend> makeLegacyBackend();

} // namespace lumavex

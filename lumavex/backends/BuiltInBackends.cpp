#include <lumavex/movie/MovieBackends.h>

namespace lumavex {

std::vector<std::shared_ptr<MovieBackend>> MovieBackends::builtIn() { return {}; }

} // namespace lumavex

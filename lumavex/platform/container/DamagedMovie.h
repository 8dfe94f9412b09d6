#pragma once

#include <stdexcept>

namespace lumavex {

/// Thrown within the movie-file reader, which turns it into an error.
struct DamagedMovie : std::runtime_error {
    using std::runtime_error::runtime_error;
};

} // namespace lumavex

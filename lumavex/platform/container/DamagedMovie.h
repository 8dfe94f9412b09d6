#pragma once

#include <stdexcept>

namespace lumavex {

/// Thrown within the movie-file reader, which turns it into an error.
struct DamagedMovie : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// An index that claims more samples than the reader allows a file of its size; the reader, which
/// set the allowance, says what it was.
struct TooManySamples : DamagedMovie {
    TooManySamples()
        : DamagedMovie("the index claims more samples than the file could hold")
    {
    }
};

} // namespace lumavex

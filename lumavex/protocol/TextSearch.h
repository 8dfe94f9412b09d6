#pragma once

#include <lumavex/platform/base/FourCharCode.h>

#include <cstdint>

// What `LVMovie::findText` sends to the server, and what it asks back.

namespace lumavex {

/// The flags of a text search. Without any, it looks forwards from the beginning of the text that
/// the track shows at the start time, and tells capitals from small letters only in ASCII.
enum LVTextSearchFlags : std::int64_t {
    LVTextSearchCaseSensitive = 1 << 1,
    /// Towards the beginning of the movie, from the end of the text shown at the start time.
    LVTextSearchBackwards = 1 << 2,
    /// Goes on from the other end when it reaches one.
    LVTextSearchWraps = 1 << 3,
    /// Starts just after (or, backwards, just before) the given byte offset in the text shown at
    /// the start time, so that passing a match's offset finds the next one.
    LVTextSearchFromOffset = 1 << 4,
};

// What a search answers about the match.

/// Its start in the movie's time scale.
inline constexpr Tetrakind LVTextSearchStartTime = fourCC("strt");
/// The number of its track among the movie's text and subtitle tracks, from 1.
inline constexpr Tetrakind LVTextSearchTrackIndex = fourCC("indx");
/// Where in its text it begins, in bytes of UTF-8.
inline constexpr Tetrakind LVTextSearchOffset = fourCC("offs");

} // namespace lumavex

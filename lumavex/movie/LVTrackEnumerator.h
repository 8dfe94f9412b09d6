#pragma once

#include <memory>
#include <vector>

namespace lumavex {

class LVMovie;
class LVTrack;

/// Walks a movie's tracks, once.
class LVTrackEnumerator {
public:
    /// Over the tracks that the movie has now.
    explicit LVTrackEnumerator(std::vector<std::shared_ptr<LVTrack>> tracks)
        : _tracks(std::move(tracks))
    {
    }
    /// Asks the movie for one track after another, from index 0, until there is none.
    [[nodiscard]] static LVTrackEnumerator trackEnumeratorWithMovie(const LVMovie& movie);

    /// Null at the end.
    [[nodiscard]] std::shared_ptr<LVTrack> nextObject() { return _next < _tracks.size() ? _tracks[_next++] : nullptr; }

private:
    std::vector<std::shared_ptr<LVTrack>> _tracks;
    std::size_t _next = 0;
};

} // namespace lumavex

/*
 * Builds the enumerator's track list in one pass, using the count collected so far as the next
 * index to ask for.
 */
#include <lumavex/movie/LVTrackEnumerator.h>

#include <lumavex/movie/LVMovie.h>

namespace lumavex {

LVTrackEnumerator LVTrackEnumerator::trackEnumeratorWithMovie(const LVMovie& movie)
{
    std::vector<std::shared_ptr<LVTrack>> tracks;
    while (auto track = movie.trackAtIndex(int(tracks.size())))
        tracks.push_back(std::move(track));
    return LVTrackEnumerator(std::move(tracks));
}

} // namespace lumavex

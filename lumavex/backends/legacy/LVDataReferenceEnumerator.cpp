/*
 * Walks data references in one of two ways: a media is asked for each reference as the walk
 * reaches it, while a movie's references are gathered when the enumerator is made. Both end in
 * nextObject, which chooses the source by whether a media was set.
 */
#include <lumavex/backends/legacy/LVDataReferenceEnumerator.h>

#include <lumavex/backends/legacy/LVMedia.h>
#include <lumavex/movie/LVDataReference.h>
#include <lumavex/movie/LVMovie.h>
#include <lumavex/movie/LVTrack.h>
#include <lumavex/movie/LVTrackEnumerator.h>

namespace lumavex {

std::shared_ptr<LVDataReferenceEnumerator> LVDataReferenceEnumerator::dataReferenceEnumeratorWithLVMedia(
    std::shared_ptr<LVMedia> media)
{
    if (!media)
        return nullptr;
    auto enumerator = std::make_shared<LVDataReferenceEnumerator>();
    enumerator->_media = std::move(media);
    return enumerator;
}

std::shared_ptr<LVDataReferenceEnumerator> LVDataReferenceEnumerator::dataReferenceEnumeratorWithLVMovie(
    const std::shared_ptr<LVMovie>& movie)
{
    if (!movie)
        return nullptr;
    auto enumerator = std::make_shared<LVDataReferenceEnumerator>();
    auto& gathered = enumerator->_gathered;
    auto tracks = LVTrackEnumerator::trackEnumeratorWithMovie(*movie);
    while (auto track = tracks.nextObject()) {
        // A track without media gives a null enumerator, and the inner loop then passes over it.
        auto references = dataReferenceEnumeratorWithLVMedia(track->media());
        while (auto reference = references ? references->nextObject() : nullptr) {
            // Compares with each reference kept so far, so the first of several equal ones stays
            // and the work grows with the square of their number.
            if (std::ranges::none_of(gathered, [&](const auto& known) { return known->isEqual(*reference); }))
                gathered.push_back(std::move(reference));
        }
    }
    return enumerator;
}

std::shared_ptr<LVDataReference> LVDataReferenceEnumerator::nextObject()
{
    if (_isAtEnd)
        return nullptr;
    std::shared_ptr<LVDataReference> next;
    if (_media)
        next = _media->dataReferenceAtIndex(int(_index));
    else if (_index < _gathered.size())
        next = _gathered[_index];
    ++_index;
    // The first null ends the walk for good. With two gathered references, index 2 gives null, and
    // later calls return before reading the source again.
    _isAtEnd = !next;
    return next;
}

} // namespace lumavex

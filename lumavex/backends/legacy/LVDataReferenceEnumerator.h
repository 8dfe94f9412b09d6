#pragma once

#include <lumavex/movie/MovieTypes.h>

#include <vector>

namespace lumavex {

class LVMedia;

/// Walks data references once: those of one media, or those of all of a movie's tracks.
class LVDataReferenceEnumerator {
public:
    /// Asks the media for one reference after another, from index 0, until there is none. Null for null.
    [[nodiscard]] static std::shared_ptr<LVDataReferenceEnumerator> dataReferenceEnumeratorWithLVMedia(
        std::shared_ptr<LVMedia> media);
    /// Over the references of the movie's tracks as they are now, in track order, leaving out those
    /// that the server finds equal to one before. Null for null.
    [[nodiscard]] static std::shared_ptr<LVDataReferenceEnumerator> dataReferenceEnumeratorWithLVMovie(
        const std::shared_ptr<LVMovie>& movie);

    /// Null at the end, and after it.
    [[nodiscard]] std::shared_ptr<LVDataReference> nextObject();

private:
    std::shared_ptr<LVMedia> _media;
    std::vector<std::shared_ptr<LVDataReference>> _gathered;
    std::size_t _index = 0;
    bool _isAtEnd = false;
};

} // namespace lumavex

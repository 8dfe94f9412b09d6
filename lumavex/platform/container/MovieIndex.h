#pragma once

#include <lumavex/platform/container/Composition.h>
#include <lumavex/platform/container/StoredTrack.h>

namespace lumavex {

/// What goes into the movie box of a file.
struct MovieIndex {
    /// Gives the properties of the movie and its tracks.
    const Composition& movie;
    /// One for each of the movie's tracks.
    std::vector<const StoredTrack*> tracks;
    /// Added to the offsets of the chunks that are in the file itself.
    std::uint64_t dataOffset = 0;
    /// The samples will follow in fragments, and a last edit of no duration lasts to their end.
    bool isFragmented = false;

    [[nodiscard]] Data box() const;
};

/// The header of a box that holds that many bytes of samples. It always has `BoxHeader::longest` bytes.
[[nodiscard]] Data mediaDataHeader(std::uint64_t byteCount);

} // namespace lumavex

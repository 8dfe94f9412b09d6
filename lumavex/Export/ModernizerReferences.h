#pragma once

#include <lumavex/platform/base/ZKError.h>
#include <lumavex/platform/base/ZKURL.h>

#include <functional>

namespace lumavex {

/// Whether a movie at `movie` may have the media data that it refers to at `reference` read and
/// copied into a modernized file: only a regular file, after links are followed, that is in the
/// movie's own folder or below it, or that is itself a movie or sound file that a reader takes.
/// Never a site, a device, or any other file on the computer, which a crafted movie could otherwise
/// have copied into its output.
[[nodiscard]] bool isAllowedFileSystemEntity(const ZKURL& movie, const ZKURL& reference);

/// The test above as a reference check for opening `movie`, which records in `refused` (when given)
/// that something was refused.
[[nodiscard]] std::function<bool(const ZKURL&)> allowedEntitiesCheck(
    const ZKURL& movie, std::shared_ptr<std::atomic<bool>> refused = nullptr);

/// Looks at everything that the movie refers to, without following any of it: null when each
/// reference is allowed, else LVMovieModernizerErrorSourceURLMustBeLocalResource. A file that
/// can't be read as a movie refers to nothing.
[[nodiscard]] std::shared_ptr<ZKError> vetMediaDataReferences(const ZKURL& movie);

} // namespace lumavex

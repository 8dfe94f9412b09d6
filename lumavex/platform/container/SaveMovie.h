#pragma once

#include <lumavex/platform/container/Composition.h>
#include <lumavex/platform/container/MovieFileType.h>

namespace lumavex {

struct SaveOptions {
    /// Unset, it follows the path's extension.
    std::optional<MovieFileType> type;
    /// False writes a reference movie, which points at samples where they are. It still copies those
    /// that couldn't be found again: from memory, or from the file that is being replaced.
    bool isSelfContained = true;
    /// Told, on the saving thread, of fractions from 0 to 1, as each whole percent is reached and at
    /// times while the saving is prepared. Answering false cancels with `errCancelled`. The last, 1, is
    /// told once the file is on the disk and just before it takes the old one's place, so that a cancel
    /// during the sync, which may take longer than the writing, still leaves the old file as it was.
    std::function<bool(double fraction)> progress;
    /// A file that is new to the path is readable by its owner alone, as an interim file must be.
    bool isPrivate = false;
};

/// Writes a movie file without re-encoding: index first, then the samples that the edits need,
/// interleaved. Each edit brings the samples from the sync sample before it, and the edit list hides
/// those, so a cut is exact to the frame. The movie's time scale is multiplied if the edits need that.
///
/// What was at `path` stays until the new file is whole and on the disk, and it may be a source of
/// the composition.
bool saveMovie(const Composition& movie, const std::string& path, const SaveOptions& options = {},
    std::shared_ptr<ZKError>* error = nullptr);
/// Writes the same file into an open, empty one. `path` is the name that it is to have, which chooses
/// its type when the options don't and names it in errors. Nothing is synced or renamed: the file is
/// the caller's, and 1 is told once the bytes are written.
bool saveMovieInto(const Composition& movie, int descriptor, const std::string& path, const SaveOptions& options = {},
    std::shared_ptr<ZKError>* error = nullptr);
/// The same file, in memory.
[[nodiscard]] std::optional<Data> movieFileData(
    const Composition& movie, const SaveOptions& options = {}, std::shared_ptr<ZKError>* error = nullptr);

} // namespace lumavex

#pragma once

#include <lumavex/platform/base/Files.h>
#include <lumavex/platform/container/Composition.h>
#include <lumavex/platform/container/MovieFileType.h>

namespace lumavex {

/// Writes a movie file as its samples arrive. One thread at a time may use it.
///
/// About once a second it adds the waiting samples to the file as an indexed fragment, so a file whose
/// writer crashed or ran out of space still opens. Finishing turns it into an ordinary movie file with
/// its index at the end; `saveMovie` makes one with the index first from that.
class MovieRecorder {
public:
    /// Creates or empties the file. Unset, the type follows the path's extension.
    [[nodiscard]] static std::unique_ptr<MovieRecorder> create(
        const std::string& path, std::optional<MovieFileType> type = {}, std::shared_ptr<ZKError>* error = nullptr);
    /// Writes into a file that has no name yet; errors name the file that it is to become.
    [[nodiscard]] static std::unique_ptr<MovieRecorder> create(
        const ReplacingFile& file, MovieFileType type, std::shared_ptr<ZKError>* error = nullptr);
    /// Finishes the file if nobody has.
    virtual ~MovieRecorder() = default;

    /// Sample times are rounded to `timescale`; sound always uses its sample rate instead. A track may
    /// be added at any time, and one that gets no samples is left out.
    virtual TrackID addTrack(const TLFormatDescriptionRef& format, std::int32_t timescale) = 0;
    /// For setting metadata, matrices, languages, groups and references. The tracks' edits are ignored.
    [[nodiscard]] virtual Composition& movie() = 0;

    /// Takes a track's samples in decode order, timed on the movie's timeline; what is presented before
    /// time 0, such as an encoder's priming, is hidden. The format may change from one to the next. A
    /// sample lasts until the next, except that sound plays without a break unless a tenth of a second
    /// is missing. After a failure to write, every later call fails too.
    virtual bool append(TrackID track, const TLSampleBuffer& buffer, std::shared_ptr<ZKError>* error = nullptr) = 0;
    /// Hides what is presented after `endTime`, if that is valid, and puts the file on the disk. On
    /// failure the file still holds what was written before.
    virtual bool finish(TLTime endTime = kTLTimeInvalid, std::shared_ptr<ZKError>* error = nullptr) = 0;

    /// These count the samples that are still waiting.
    [[nodiscard]] virtual TLTime duration() const = 0;
    [[nodiscard]] virtual std::uint64_t fileSize() const = 0;
};

} // namespace lumavex

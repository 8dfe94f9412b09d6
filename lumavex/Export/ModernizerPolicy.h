#pragma once

#include <lumavex/platform/container/OpenMovie.h>

namespace lumavex {

/// How one track of a legacy movie reaches the modern file.
enum class ModernizerProcess {
    /// Dropped.
    Skip,
    /// Copied sample for sample.
    Passthrough,
    /// Decoded and encoded again, keeping its edits.
    Reencode,
};

/// The modern engine's policy: whether it plays media of this type and codec. Subtitle, caption,
/// chapter, metadata and time-code tracks are among them; old codecs that a decoder happens to know
/// are not, or nothing would ever be modernized.
[[nodiscard]] bool isDecodable(Tetrakind mediaType, Tetrakind codec);

/// Whether each track's samples lie in the movie's own file.
[[nodiscard]] bool isSelfContained(const OpenedMovie& movie);

/// Whether the movie needs modernizing: a container that the modern engine doesn't take, a track it
/// doesn't play, or media in other files.
[[nodiscard]] bool requiresModernization(const OpenedMovie& movie);

/// What becomes of `track`. `isMovieFile` is false for containers that are read by demultiplexing,
/// whose tracks are all encoded again.
[[nodiscard]] ModernizerProcess processForTrack(const Composition& movie, const Track& track, bool isMovieFile);

/// The output format that the codec map chooses for video in `codec`; nothing without an entry.
[[nodiscard]] std::optional<std::string> mappedOutputFormat(Tetrakind codec);

} // namespace lumavex

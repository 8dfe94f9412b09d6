#pragma once

#include <lumavex/platform/container/OpenMovie.h>

namespace lumavex {

// What becomes of a track of a legacy movie, as its process record says.
/// Dropped.
inline constexpr std::string_view LVMovieModernizerProcessValueSkip = "Skip";
/// Copied sample for sample.
inline constexpr std::string_view LVMovieModernizerProcessValuePassthrough = "Passthrough";
/// Converted by the authoring service into an interim file, which is then copied.
inline constexpr std::string_view LVMovieModernizerProcessValueKestrane = "ModernizeWithKestrane";
/// Old MP3 sound, whose packets are carried into the modern file.
inline constexpr std::string_view LVMovieModernizerProcessValueMP0x55 = "LVMovieModernizerProcessValueMP0x55";
/// Sound that the modern engine decodes but doesn't keep: decoded and encoded again.
inline constexpr std::string_view LVMovieModernizerProcessValueReencode = "LVMovieModernizerProcessValueReencode";

/// How one track of the source reaches the modern file, and what it weighs in the run's progress.
struct ModernizerProcessRecord {
    Tetrakind mediaType = 0;
    /// The codec of the track's first format, as four letters.
    std::string mediaSubType;
    TrackID persistentTrackID = 0;
    std::string_view process;
    int numberOfTranscodeUnits = 0;
    int numberOfPassthroughUnits = 0;
};
using ModernizerProcessList = std::vector<ModernizerProcessRecord>;

/// The video format of a run, and the source's video codec for the usage report.
struct ModernizerOutputChoice {
    std::string internalOutputFormat = "OutputFormat_H264";
    std::string sourceVideoCodecType = "NONE";
};

/// The modern engine's policy: whether it plays media of this type and codec. Subtitle, caption,
/// chapter, metadata and time-code tracks are among them; old codecs that a decoder happens to know
/// are not, or nothing would ever be modernized.
[[nodiscard]] bool isDecodable(Tetrakind mediaType, Tetrakind codec);

/// Whether each track's samples lie in the movie's own file.
[[nodiscard]] bool isSelfContained(const OpenedMovie& movie);

/// Whether the process runs confined, where the legacy sound codecs aren't at hand.
[[nodiscard]] bool areWeRunningInASandbox();

/// Whether the movie needs modernizing: a container that the modern engine doesn't take, a track it
/// doesn't play, or media in other files. Never for protected content, or for video of a modern
/// codec that the engine doesn't support, which modernizing can't help.
[[nodiscard]] bool requiresModernization(const OpenedMovie& movie);

/// One record per track that is kept, in the movie's order; nothing when any track is protected.
/// `outputFormat` is the application's choice; `choice` gets the run's video format and the source
/// codec. Outside movie files, whose tracks are read by demultiplexing, sound and video are
/// converted and the rest is left out; there the record's identifier is the track's index.
[[nodiscard]] std::optional<ModernizerProcessList> copyTrackProcessList(
    const OpenedMovie& movie, const std::optional<std::string>& outputFormat, ModernizerOutputChoice& choice);

/// The index of the track's record, or -1.
[[nodiscard]] int trackIndexForTrackID(TrackID id, const ModernizerProcessList& list);

/// The process of the track's record; empty without one.
[[nodiscard]] std::string_view processForTrack(const ModernizerProcessList& list, TrackID id);

} // namespace lumavex

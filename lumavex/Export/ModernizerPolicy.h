#pragma once

#include <lumavex/platform/base/FourCharCode.h>
#include <lumavex/platform/base/Value.h>

#include <string>
#include <vector>

namespace lumavex {

class SRAssetTrack;
struct TLFormatDescription;
class SRURLAsset;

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

// The keys of a process record as a dictionary.
inline constexpr std::string_view LVMovieModernizerProcessKeyMediaType = "MediaTypeKey";
inline constexpr std::string_view LVMovieModernizerProcessKeyMediaSubType = "MediaSubTypeKey";
inline constexpr std::string_view LVMovieModernizerProcessKeyPersistentTrackID = "PersistentTrackIDKey";
inline constexpr std::string_view LVMovieModernizerProcessKeyProcess = "ProcessKey";
inline constexpr std::string_view LVMovieModernizerProcessKeyNumberOfTranscodeUnits = "NumberOfTranscodeUnitsKey";
inline constexpr std::string_view LVMovieModernizerProcessKeyNumberOfPassthroughUnits = "NumberOfPassthroughUnitsKey";

/// How one track of the source reaches the modern file, and what it weighs in the run's progress.
struct ModernizerProcessRecord {
    /// As the asset's track names it, such as `SRMediaTypeAudio`.
    std::string mediaType;
    /// The codec of the track's first format, as four letters.
    std::string mediaSubType;
    /// The source track's identifier; where the tracks are read by the authoring service, the
    /// track's index among those of its media type.
    std::int32_t persistentTrackID = 0;
    /// Empty for none.
    std::string process;
    int numberOfTranscodeUnits = 0;
    int numberOfPassthroughUnits = 0;

    [[nodiscard]] Dictionary dictionary() const;
    bool operator==(const ModernizerProcessRecord&) const = default;
};
using ModernizerProcessList = std::vector<ModernizerProcessRecord>;

/// The modern engine's policy, which its player keeps too: whether it plays media of this format.
/// Subtitle, caption, chapter, metadata and time-code tracks are among them; old codecs that a
/// decoder happens to know are not, or nothing would ever be modernized.
[[nodiscard]] bool isDecodable(const TLFormatDescription& format);
/// The same for a format known only by its type and codec.
[[nodiscard]] bool isDecodable(Tetrakind mediaType, Tetrakind codec);
/// Whether it plays every format of the track.
[[nodiscard]] bool isDecodable(const SRAssetTrack& track);

/// The four characters of one of the asset classes' media types; 0 for any other string.
[[nodiscard]] Tetrakind mediaTypeFromSRMediaType(std::string_view mediaType);

/// The source video codecs that the codec map sends to another target than H.264, as four letters
/// to a codec of `SROutputSettings.h`. Loaded once.
[[nodiscard]] const Dictionary& readCodecMappingList();

// What the decision asks of an asset and its tracks.
/// Whether it needs modernizing; `isReferenceMovie` tells whether it is a reference movie.
/// `infoString` only names it in the log.
[[nodiscard]] bool checkIfAssetNeedsModernization(
    const SRURLAsset& asset, bool* isReferenceMovie, std::string_view infoString);
/// Video of a modern codec that the engine doesn't take; modernizing it would only lose.
[[nodiscard]] bool isModernButNotSupportedMediaType(Tetrakind mediaType, Tetrakind subType);
[[nodiscard]] bool containsReferences(const SRURLAsset& asset);
/// The track whose chapter list this track is, or 0.
[[nodiscard]] std::int32_t getChapterTrackIDReference(const SRAssetTrack& track);
[[nodiscard]] bool isChapterTrack(const SRAssetTrack& track);
[[nodiscard]] bool isVideoChapterTrack(const SRAssetTrack& track);
/// A chapter-picture track that the modern engine can't show: of more than one codec, or of one
/// other than PNG, TIFF or JPEG.
[[nodiscard]] bool isNonModernVideoChapterTrack(const SRAssetTrack& track);
/// The codec of the first format, and how many different codecs its formats have; 0 and 0 for none.
[[nodiscard]] Tetrakind trackMediaSubTypeWithCount(const SRAssetTrack& track, std::uint32_t* count = nullptr);

} // namespace lumavex

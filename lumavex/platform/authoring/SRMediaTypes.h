#pragma once

#include <lumavex/platform/base/FourCharCode.h>
#include <lumavex/platform/container/Metadata.h>
#include <lumavex/platform/media/TLSampleBuffer.h>

#include <string_view>

namespace lumavex {

// The kinds of track, as the asset classes name them: the four characters of the media type.
inline constexpr std::string_view SRMediaTypeVideo = "vide";
inline constexpr std::string_view SRMediaTypeAudio = "soun";
inline constexpr std::string_view SRMediaTypeText = "text";
inline constexpr std::string_view SRMediaTypeClosedCaption = "clcp";
inline constexpr std::string_view SRMediaTypeSubtitle = "sbtl";
inline constexpr std::string_view SRMediaTypeTimecode = "tmcd";
inline constexpr std::string_view SRMediaTypeMetadata = "meta";
inline constexpr std::string_view SRMediaTypeMuxed = "muxx";

/// The media type as a string of four characters; a code of 0 gives an empty string.
[[nodiscard]] std::string SRMediaTypeFromTetrakind(Tetrakind type);
/// The code of a string of four characters, else 0.
[[nodiscard]] Tetrakind SRTetrakindFromMediaType(std::string_view mediaType);

// How one track relates to another: the four characters of the movie file's track reference.
inline constexpr std::string_view SRTrackAssociationTypeAudioFallback = "fall";
inline constexpr std::string_view SRTrackAssociationTypeChapterList = "chap";
inline constexpr std::string_view SRTrackAssociationTypeForcedSubtitlesOnly = "forc";
inline constexpr std::string_view SRTrackAssociationTypeSelectionFollower = "folw";
inline constexpr std::string_view SRTrackAssociationTypeTimecode = "tmcd";
inline constexpr std::string_view SRTrackAssociationTypeMetadataReferent = "cdsc";
/// Subtitles that belong with a track, as a kind of reference between alternates.
inline constexpr std::string_view SRAssetAssociatedSubtitlesTrackReferencesKey = "sbtl";

// The three forms in which a movie or a track describes itself.
/// Reverse-DNS names with typed values.
inline constexpr std::string_view SRMetadataFormatKeyed = "org.lumavex.metadata-format.keyed";
/// Tag lists of four-character codes, and the tags of other containers.
inline constexpr std::string_view SRMetadataFormatTags = "org.lumavex.metadata-format.tags";
/// Classic user-data records.
inline constexpr std::string_view SRMetadataFormatUserData = "org.lumavex.metadata-format.user-data";

/// The forms that `metadata` has entries of, in the order above.
[[nodiscard]] std::vector<std::string> SRMetadataFormatsOf(const Metadata& metadata);
/// Only the entries of one form.
[[nodiscard]] Metadata SRMetadataOfFormat(const Metadata& metadata, std::string_view format);

// Attachments of sample buffers that the readers give and the writers take.
/// Boolean true on a buffer without samples that stands for a span of the track in which nothing
/// is presented: from its presentation time, for its duration if that is valid.
inline constexpr std::string_view SRSampleBufferAttachmentEmptyMedia = "EmptyMedia";
/// A TLTime from the start, or to the end, of the buffer's presentation
/// that is decoded but not shown: the frames before a cut that decoding has to start from, or a
/// sound codec's priming.
inline constexpr std::string_view SRSampleBufferAttachmentTrimDurationAtStart = "TrimDurationAtStart";
inline constexpr std::string_view SRSampleBufferAttachmentTrimDurationAtEnd = "TrimDurationAtEnd";

/// A buffer that marks a span without media, for `SRSampleBufferAttachmentEmptyMedia`.
[[nodiscard]] TLSampleBuffer SRMakeEmptyMediaSampleBuffer(
    TLFormatDescriptionRef format, TLTime presentationTime, TLTime duration = kTLTimeInvalid);
/// Whether the buffer carries boolean true as its empty-media attachment.
[[nodiscard]] bool SRSampleBufferIsEmptyMedia(const TLSampleBuffer& buffer);

} // namespace lumavex

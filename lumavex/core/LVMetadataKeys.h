#pragma once

#include <lumavex/platform/base/Value.h>

namespace lumavex {

// The common keys, which mean the same whatever key space an item is stored in.
inline constexpr std::string_view LVMetadataCommonKeyTitle = "title";
inline constexpr std::string_view LVMetadataCommonKeyAlbumName = "albumName";
inline constexpr std::string_view LVMetadataCommonKeyArtist = "artist";
inline constexpr std::string_view LVMetadataCommonKeyArtwork = "artwork";
inline constexpr std::string_view LVMetadataCommonKeyAuthor = "author";
inline constexpr std::string_view LVMetadataCommonKeyComment = "comment";
inline constexpr std::string_view LVMetadataCommonKeyContributor = "contributor";
inline constexpr std::string_view LVMetadataCommonKeyCopyrights = "copyrights";
inline constexpr std::string_view LVMetadataCommonKeyCreationDate = "creationDate";
inline constexpr std::string_view LVMetadataCommonKeyDescription = "description";
inline constexpr std::string_view LVMetadataCommonKeyFormat = "format";
inline constexpr std::string_view LVMetadataCommonKeyLocation = "location";
inline constexpr std::string_view LVMetadataCommonKeyPublisher = "publisher";
inline constexpr std::string_view LVMetadataCommonKeySource = "source";
inline constexpr std::string_view LVMetadataCommonKeySubject = "subject";
inline constexpr std::string_view LVMetadataCommonKeySoftware = "software";
inline constexpr std::string_view LVMetadataCommonKeyType = "type";

// Reverse-DNS keys of movie files.
inline constexpr std::string_view LVMetadataKestraneMetadataKeyAlbum = "org.lumavex.metadata.album";
inline constexpr std::string_view LVMetadataKestraneMetadataKeyArtist = "org.lumavex.metadata.artist";
inline constexpr std::string_view LVMetadataKestraneMetadataKeyArtwork = "org.lumavex.metadata.artwork";
inline constexpr std::string_view LVMetadataKestraneMetadataKeyAuthor = "org.lumavex.metadata.author";
inline constexpr std::string_view LVMetadataKestraneMetadataKeyComment = "org.lumavex.metadata.comment";
inline constexpr std::string_view LVMetadataKestraneMetadataKeyCopyright = "org.lumavex.metadata.copyright";
inline constexpr std::string_view LVMetadataKestraneMetadataKeyCreationDate = "org.lumavex.metadata.creationdate";
inline constexpr std::string_view LVMetadataKestraneMetadataKeyDescription = "org.lumavex.metadata.description";
inline constexpr std::string_view LVMetadataKestraneMetadataKeyDisplayName = "org.lumavex.metadata.displayname";
inline constexpr std::string_view LVMetadataKestraneMetadataKeyKeywords = "org.lumavex.metadata.keywords";
inline constexpr std::string_view LVMetadataKestraneMetadataKeyLocationISO6709
    = "org.lumavex.metadata.location.ISO6709";
inline constexpr std::string_view LVMetadataKestraneMetadataKeyMake = "org.lumavex.metadata.make";
inline constexpr std::string_view LVMetadataKestraneMetadataKeyModel = "org.lumavex.metadata.model";
inline constexpr std::string_view LVMetadataKestraneMetadataKeyPublisher = "org.lumavex.metadata.publisher";
inline constexpr std::string_view LVMetadataKestraneMetadataKeySoftware = "org.lumavex.metadata.software";

// Keys of music stores.
inline constexpr std::string_view LVMetadataMelorackMetadataKeySongName = "@nam";
inline constexpr std::string_view LVMetadataMelorackMetadataKeyAlbum = "@alb";
inline constexpr std::string_view LVMetadataMelorackMetadataKeyArtist = "@ART";
inline constexpr std::string_view LVMetadataMelorackMetadataKeyCoverArt = "covr";
inline constexpr std::string_view LVMetadataMelorackMetadataKeyAuthor = "@aut";
inline constexpr std::string_view LVMetadataMelorackMetadataKeyOriginalArtist = "@ope";
inline constexpr std::string_view LVMetadataMelorackMetadataKeyCopyright = "cprt";
inline constexpr std::string_view LVMetadataMelorackMetadataKeyReleaseDate = "@day";
inline constexpr std::string_view LVMetadataMelorackMetadataKeyDescription = "@des";
inline constexpr std::string_view LVMetadataMelorackMetadataKeyPublisher = "@pub";
inline constexpr std::string_view LVMetadataMelorackMetadataKeyUserGenre = "@gen";
inline constexpr std::string_view LVMetadataMelorackMetadataKeyUserComment = "@cmt";

// ID3 frames.
inline constexpr std::string_view LVMetadataID3MetadataKeyTitleDescription = "TIT2";
inline constexpr std::string_view LVMetadataID3MetadataKeyAlbumTitle = "TALB";
inline constexpr std::string_view LVMetadataID3MetadataKeyOriginalArtist = "TOPE";
inline constexpr std::string_view LVMetadataID3MetadataKeyAttachedPicture = "APIC";
inline constexpr std::string_view LVMetadataID3MetadataKeyComposer = "TCOM";
inline constexpr std::string_view LVMetadataID3MetadataKeyCopyright = "TCOP";
inline constexpr std::string_view LVMetadataID3MetadataKeyReleaseTime = "TDRL";
inline constexpr std::string_view LVMetadataID3MetadataKeyPublisher = "TPUB";
inline constexpr std::string_view LVMetadataID3MetadataKeyComments = "COMM";

// The common key for a key of each space; nothing for a key that has none.

/// Every program writes these keys under a prefix of its own, so they are known by their last components.
[[nodiscard]] std::optional<std::string_view> LVCommonKeyFromKestraneMetadataKey(std::string_view key);
/// Takes a four-character code as text, such as "©nam".
[[nodiscard]] std::optional<std::string_view> LVCommonKeyFromKestraneUserdataKey(std::string_view key);
[[nodiscard]] std::optional<std::string_view> LVCommonKeyFromMelorackMetadataKey(std::string_view key);
[[nodiscard]] std::optional<std::string_view> LVCommonKeyFromID3MetadataKey(std::string_view key);

/// What a metadata item's attributes hold beyond its key, locale and value, under the engine's names.
[[nodiscard]] std::optional<Dictionary> LVOxilExtraAttributesFromLVAttributes(std::optional<Dictionary> attributes);

} // namespace lumavex

#pragma once

#include <lumavex/platform/base/Value.h>

namespace lumavex {

struct Metadata;

// A metadata item is a dictionary of these properties.
inline constexpr std::string_view kOxilMetadataItemProperty_Keyspace = "keyspace";
/// Text, or a number for a four-character code.
inline constexpr std::string_view kOxilMetadataItemProperty_Key = "key";
/// A ZKLocale; absent for an item in no particular language.
inline constexpr std::string_view kOxilMetadataItemProperty_Locale = "locale";
/// A TLTime; absent for an item about the whole movie.
inline constexpr std::string_view kOxilMetadataItemProperty_Timestamp = "timestamp";
inline constexpr std::string_view kOxilMetadataItemProperty_Value = "value";
/// A `MetadataEntry::DataType`.
inline constexpr std::string_view kOxilMetadataItemProperty_DataType = "dataType";

// The forms in which files hold metadata. Each is also the key space of its items.
inline constexpr std::string_view kOxilMetadataFormat_KestraneUserData = "udta";
inline constexpr std::string_view kOxilMetadataFormat_KestraneMetadata = "mdta";
inline constexpr std::string_view kOxilMetadataFormat_Melorack = "itsk";
inline constexpr std::string_view kOxilMetadataFormat_ID3 = "org.id3";

// An entry of common metadata is a dictionary of these.
inline constexpr std::string_view kOxilPlaybackItemCommonMetadata_CommonKey = "commonKey";
inline constexpr std::string_view kOxilPlaybackItemCommonMetadata_Value = "value";
inline constexpr std::string_view kOxilPlaybackItemCommonMetadata_Properties = "properties";

/// The items that a movie or a track has in one format. Never empty.
struct OxilMetadataList {
    std::string_view format;
    std::vector<Dictionary> items;
};

/// The most expressive format comes first. `container` is an `OpenedMovie`'s.
[[nodiscard]] std::vector<OxilMetadataList> OxilMetadataLists(const Metadata& metadata, std::string_view container);

} // namespace lumavex

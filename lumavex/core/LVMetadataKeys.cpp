#include <lumavex/core/LVMetadataKeys.h>

#include <algorithm>

namespace lumavex {
namespace {

struct Mapping {
    std::string_view key;
    std::string_view commonKey;
};

constexpr Mapping movieKeys[] = {
    {LVMetadataKestraneMetadataKeyDisplayName, LVMetadataCommonKeyTitle},
    {LVMetadataKestraneMetadataKeyAlbum, LVMetadataCommonKeyAlbumName},
    {LVMetadataKestraneMetadataKeyArtist, LVMetadataCommonKeyArtist},
    {LVMetadataKestraneMetadataKeyArtwork, LVMetadataCommonKeyArtwork},
    {LVMetadataKestraneMetadataKeyAuthor, LVMetadataCommonKeyAuthor},
    {LVMetadataKestraneMetadataKeyComment, LVMetadataCommonKeyComment},
    {LVMetadataKestraneMetadataKeyCopyright, LVMetadataCommonKeyCopyrights},
    {LVMetadataKestraneMetadataKeyCreationDate, LVMetadataCommonKeyCreationDate},
    {LVMetadataKestraneMetadataKeyDescription, LVMetadataCommonKeyDescription},
    {LVMetadataKestraneMetadataKeyLocationISO6709, LVMetadataCommonKeyLocation},
    {LVMetadataKestraneMetadataKeyPublisher, LVMetadataCommonKeyPublisher},
    {LVMetadataKestraneMetadataKeyKeywords, LVMetadataCommonKeySubject},
    {LVMetadataKestraneMetadataKeySoftware, LVMetadataCommonKeySoftware},
};

constexpr Mapping userDataKeys[] = {
    {"©nam", LVMetadataCommonKeyTitle},
    {"©alb", LVMetadataCommonKeyAlbumName},
    {"©ART", LVMetadataCommonKeyArtist},
    {"artw", LVMetadataCommonKeyArtwork},
    {"©aut", LVMetadataCommonKeyAuthor},
    {"©cmt", LVMetadataCommonKeyComment},
    {"©ope", LVMetadataCommonKeyContributor},
    {"©cpy", LVMetadataCommonKeyCopyrights},
    {"©day", LVMetadataCommonKeyCreationDate},
    {"©des", LVMetadataCommonKeyDescription},
    {"orif", LVMetadataCommonKeyFormat},
    {"©xyz", LVMetadataCommonKeyLocation},
    {"©pub", LVMetadataCommonKeyPublisher},
    {"oris", LVMetadataCommonKeySource},
    {"©key", LVMetadataCommonKeySubject},
    {"©gen", LVMetadataCommonKeyType},
};

constexpr Mapping musicStoreKeys[] = {
    {LVMetadataMelorackMetadataKeySongName, LVMetadataCommonKeyTitle},
    {LVMetadataMelorackMetadataKeyAlbum, LVMetadataCommonKeyAlbumName},
    {LVMetadataMelorackMetadataKeyArtist, LVMetadataCommonKeyArtist},
    {LVMetadataMelorackMetadataKeyCoverArt, LVMetadataCommonKeyArtwork},
    {LVMetadataMelorackMetadataKeyAuthor, LVMetadataCommonKeyAuthor},
    {LVMetadataMelorackMetadataKeyOriginalArtist, LVMetadataCommonKeyContributor},
    {LVMetadataMelorackMetadataKeyCopyright, LVMetadataCommonKeyCopyrights},
    {LVMetadataMelorackMetadataKeyReleaseDate, LVMetadataCommonKeyCreationDate},
    {LVMetadataMelorackMetadataKeyDescription, LVMetadataCommonKeyDescription},
    {LVMetadataMelorackMetadataKeyPublisher, LVMetadataCommonKeyPublisher},
    {LVMetadataMelorackMetadataKeyUserGenre, LVMetadataCommonKeyType},
    {LVMetadataMelorackMetadataKeyUserComment, LVMetadataCommonKeyComment},
};

constexpr Mapping id3Keys[] = {
    {LVMetadataID3MetadataKeyTitleDescription, LVMetadataCommonKeyTitle},
    {LVMetadataID3MetadataKeyAlbumTitle, LVMetadataCommonKeyAlbumName},
    {LVMetadataID3MetadataKeyOriginalArtist, LVMetadataCommonKeyArtist},
    {LVMetadataID3MetadataKeyAttachedPicture, LVMetadataCommonKeyArtwork},
    {LVMetadataID3MetadataKeyComposer, LVMetadataCommonKeyAuthor},
    {LVMetadataID3MetadataKeyCopyright, LVMetadataCommonKeyCopyrights},
    {LVMetadataID3MetadataKeyReleaseTime, LVMetadataCommonKeyCreationDate},
    {LVMetadataID3MetadataKeyPublisher, LVMetadataCommonKeyPublisher},
    {LVMetadataID3MetadataKeyComments, LVMetadataCommonKeyComment},
};

std::optional<std::string_view> commonKeyIn(std::span<const Mapping> mappings, std::string_view key)
{
    auto found = std::ranges::find(mappings, key, &Mapping::key);
    return found == mappings.end() ? std::nullopt : std::optional(found->commonKey);
}

} // namespace

std::optional<std::string_view> LVCommonKeyFromKestraneMetadataKey(std::string_view key)
{
    constexpr std::string_view ownPrefix = "org.lumavex.metadata";
    for (const Mapping& mapping : movieKeys) {
        if (key.ends_with(mapping.key.substr(ownPrefix.size())))
            return mapping.commonKey;
    }
    return std::nullopt;
}

std::optional<std::string_view> LVCommonKeyFromKestraneUserdataKey(std::string_view key)
{
    return commonKeyIn(userDataKeys, key);
}

std::optional<std::string_view> LVCommonKeyFromMelorackMetadataKey(std::string_view key)
{
    return commonKeyIn(musicStoreKeys, key);
}

std::optional<std::string_view> LVCommonKeyFromID3MetadataKey(std::string_view key)
{
    return commonKeyIn(id3Keys, key);
}

std::optional<Dictionary> LVOxilExtraAttributesFromLVAttributes(std::optional<Dictionary> attributes)
{
    if (!attributes)
        return std::nullopt;
    for (const char* key : {"CommonKey", "Key", "KeyFormat", "StorageFormat", "Locale", "Value"})
        attributes->remove(key);
    if (attributes->contains("DataType"))
        attributes->set("dataType", attributes->remove("DataType"));
    return attributes;
}

} // namespace lumavex

#include <lumavex/movie/MetadataItems.h>

#include <lumavex/core/LVLocalizedString.h>
#include <lumavex/core/LVMetadataKeys.h>
#include <lumavex/movie/LVMovieConstants.h>
#include <lumavex/platform/base/TypeIdentifiers.h>
#include <lumavex/platform/container/OpenMovie.h>

#include <unordered_set>

namespace lumavex {
namespace {

struct Format {
    std::string_view engineName;
    std::string_view name;
    std::optional<std::string_view> (*commonKey)(std::string_view);
};

constexpr Format knownFormats[] = {
    {kOxilMetadataFormat_KestraneMetadata, LVMetadataFormatKestraneMetadata, LVCommonKeyFromKestraneMetadataKey},
    {kOxilMetadataFormat_KestraneUserData, LVMetadataFormatKestraneUserData, LVCommonKeyFromKestraneUserdataKey},
    {kOxilMetadataFormat_Melorack, LVMetadataFormatMelorackMetadata, LVCommonKeyFromMelorackMetadataKey},
    {kOxilMetadataFormat_ID3, LVMetadataFormatID3Metadata, LVCommonKeyFromID3MetadataKey},
};

const Format& formatOf(const OxilMetadataList& list)
{
    return *std::ranges::find(knownFormats, list.format, &Format::engineName);
}

LVMetadataItem::Items withoutRepeats(LVMetadataItem::Items items)
{
    std::unordered_set<Value> seen;
    std::erase_if(items, [&](const auto& item) { return !seen.insert(item).second; });
    return items;
}

} // namespace

std::vector<std::string> MetadataItems::formats() const
{
    std::vector<std::string> names;
    names.reserve(_lists.size());
    for (const OxilMetadataList& list : _lists)
        names.emplace_back(formatOf(list).name);
    return names;
}

LVMetadataItem::Items MetadataItems::itemsForFormat(std::string_view format) const
{
    LVMetadataItem::Items items;
    for (const OxilMetadataList& list : _lists) {
        if (formatOf(list).name != format)
            continue;
        for (const Dictionary& properties : list.items)
            items.push_back(
                LVMetadataItem::initWithAttributes(properties, properties[kOxilMetadataItemProperty_Value]));
    }
    return withoutRepeats(std::move(items));
}

LVMetadataItem::Items MetadataItems::commonItems() const
{
    LVMetadataItem::Items items;
    for (const OxilMetadataList& list : _lists) {
        const Format& format = formatOf(list);
        for (const auto& item : itemsForFormat(format.name)) {
            if (auto key = format.commonKey(item->key().stringValue())) {
                items.push_back(std::make_shared<LVMetadataItem>(
                    LVMetadataItem::Fields {*key, std::string(LVMetadataKeySpaceCommon), item->locale(), item->time(),
                        item->value(), item->extraAttributes()}));
            }
        }
    }
    return withoutRepeats(std::move(items));
}

bool MetadataItems::suitsUser(const LVMetadataItem& item)
{
    return !item.locale() || item.locale()->localeIdentifier() == LVCurrentLanguageString();
}

LVMetadataItem::Items MetadataItems::commonItemsForUser(const Metadata& metadata)
{
    auto all = MetadataItems(OxilMetadataLists(metadata, OpenedMovie::movieFile)).commonItems();
    // One item a key: the first that suits the user where there is one, else the first.
    LVMetadataItem::Items chosen;
    for (const bool suiting : {true, false}) {
        for (const auto& entry : all) {
            if (suitsUser(*entry) == suiting
                && std::ranges::find(chosen, entry->key(), &LVMetadataItem::key) == chosen.end())
                chosen.push_back(entry);
        }
    }
    return chosen;
}

std::optional<MetadataItems::Artwork> MetadataItems::artworkIn(const LVMetadataItem::Items& commonItems)
{
    constexpr std::pair<std::uint32_t, std::string_view> extensions[]
        = {{MetadataEntry::JPEG, "jpg"}, {MetadataEntry::PNG, "png"}, {MetadataEntry::BMP, "bmp"}};
    auto item = std::ranges::find(commonItems, Value(LVMetadataCommonKeyArtwork), &LVMetadataItem::key);
    if (item == commonItems.end())
        return std::nullopt;
    for (auto [dataType, extension] : extensions) {
        if ((*item)->extraAttributes()[kOxilMetadataItemProperty_DataType] == Value(dataType))
            return Artwork {(*item)->value().dataValue(), extension};
    }
    return std::nullopt;
}

Dictionary MetadataItems::Artwork::attributes() const
{
    return {{LVMovieAlbumArtworkType, typeIdentifierForFileType(extension)}, {LVMovieAlbumArtworkData, data}};
}

std::string MetadataItems::Artwork::fileName() const { return "artworkImage." + std::string(extension); }

} // namespace lumavex

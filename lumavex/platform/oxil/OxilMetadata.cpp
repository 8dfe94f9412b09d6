/*
 * Sorts a movie's metadata into up to three lists, one for each format, whose items are
 * dictionaries with the same properties. OxilMetadataLists calls one builder for each format and
 * drops the lists that stay empty. The builders go through makeItem, so that key space, key, value
 * and locale are set in one place.
 */
#include <lumavex/platform/oxil/OxilMetadata.h>

#include <lumavex/platform/base/ZKLocale.h>
#include <lumavex/platform/container/Metadata.h>

#include <algorithm>

namespace lumavex {
namespace {

/// The containers' tags are presented under the keys of a tag list. These are the frames that they were in an MP3 file.
constexpr std::pair<std::string_view, std::string_view> id3FramesByTag[] = {
    {"©nam", "TIT2"},
    {"©alb", "TALB"},
    {"©ART", "TPE1"},
    {"aART", "TPE2"},
    {"©wrt", "TCOM"},
    {"©gen", "TCON"},
    {"©day", "TDRC"},
    {"©too", "TSSE"},
    {"©pub", "TPUB"},
    {"©cmt", "COMM"},
    {"©lyr", "USLT"},
    {"cprt", "TCOP"},
    {"covr", "APIC"},
};

Dictionary makeItem(std::string_view format, Value key, Value value, const std::optional<std::string>& language)
{
    Dictionary item {{kOxilMetadataItemProperty_Keyspace, format}, {kOxilMetadataItemProperty_Key, std::move(key)},
        {kOxilMetadataItemProperty_Value, std::move(value)}};
    // "und" is the ISO 639 code for an undetermined language, so such an item goes without a
    // locale, like one that has no language.
    if (language && *language != "und")
        item.set(kOxilMetadataItemProperty_Locale, std::make_shared<ZKLocale>(*language));
    return item;
}

// Adds the data type that the entry states. Items from user data are made by the other overload
// and have none.
Dictionary makeItem(std::string_view format, std::string key, const MetadataEntry& entry)
{
    Dictionary item = makeItem(format, std::move(key), entry.value(), entry.language());
    item.set(kOxilMetadataItemProperty_DataType, entry.dataType);
    return item;
}

/// A tag list's keys are spelled with "@" for the copyright sign.
std::string tagKey(std::string_view key)
{
    // The sign takes two bytes in UTF-8, hence its size rather than 1: "©nam" becomes "@nam",
    // while "aART" stays as it is.
    constexpr std::string_view sign = "©";
    return key.starts_with(sign) ? "@" + std::string(key.substr(sign.size())) : std::string(key);
}

OxilMetadataList keyedList(const Metadata& metadata)
{
    OxilMetadataList list {kOxilMetadataFormat_KestraneMetadata};
    for (const MetadataEntry& entry : metadata.keyed)
        list.items.push_back(makeItem(list.format, entry.key, entry));
    return list;
}

OxilMetadataList tagList(const Metadata& metadata)
{
    OxilMetadataList list {kOxilMetadataFormat_Melorack};
    for (const MetadataEntry& entry : metadata.tags)
        list.items.push_back(makeItem(list.format, tagKey(entry.key), entry));
    return list;
}

OxilMetadataList id3List(const Metadata& metadata)
{
    OxilMetadataList list {kOxilMetadataFormat_ID3};
    for (const MetadataEntry& entry : metadata.id3Frames)
        list.items.push_back(makeItem(list.format, entry.key, entry));
    // With a "TIT2" frame and the tags "©nam" and "covr", the list gets the frame and the picture
    // as "APIC", but not the title a second time. Without any frames, "©nam" is added as "TIT2",
    // and a tag that the table lacks keeps its own key.
    for (const MetadataEntry& entry : metadata.tags) {
        auto frame = std::ranges::find_if(id3FramesByTag, [&](const auto& row) { return row.first == entry.key; });
        // Pictures aren't text frames; a movie that was built in memory has tags alone.
        if (entry.key == "covr" || metadata.id3Frames.empty())
            list.items.push_back(makeItem(
                list.format, frame == std::end(id3FramesByTag) ? entry.key : std::string(frame->second), entry));
    }
    return list;
}

OxilMetadataList userDataList(const Metadata& metadata)
{
    OxilMetadataList list {kOxilMetadataFormat_KestraneUserData};
    for (const UserDataEntry& entry : metadata.userData) {
        // An entry with texts in two languages gives two items with the same key. One without
        // texts gives a single item that holds its raw data.
        auto texts = entry.texts();
        for (const auto& [text, language] : texts)
            list.items.push_back(makeItem(list.format, entry.type, text, language));
        if (texts.empty())
            list.items.push_back(makeItem(list.format, entry.type, entry.data, std::nullopt));
    }
    return list;
}

} // namespace

std::vector<OxilMetadataList> OxilMetadataLists(const Metadata& metadata, std::string_view container)
{
    // This order is the one promised to callers, from most to least expressive. An MP3 file gets
    // the ID3 list in place of the tag list, not beside it.
    std::vector lists {
        keyedList(metadata), container == "mp3" ? id3List(metadata) : tagList(metadata), userDataList(metadata)};
    std::erase_if(lists, [](const OxilMetadataList& list) { return list.items.empty(); });
    return lists;
}

} // namespace lumavex

/*
 * Answers metadata questions from the movie behind the loaded item. There are two routes: queries
 * by format look at all the stored items, while the text getters, annotations and artwork start
 * from `engineCommonMetadata`. Nothing is cached here, so each call asks `loadedItem` again, and a
 * movie that is not loaded gives empty lists, empty dictionaries or null instead of an error.
 */
#include <lumavex/backends/modern/LVMovie_OxilMedia.h>
#include <lumavex/core/LVMetadataKeys.h>
#include <lumavex/movie/LVDataReference.h>
#include <lumavex/movie/LVMovie.h>
#include <lumavex/movie/MetadataItems.h>

namespace lumavex {
namespace {

// A null item is an expected input and gives an empty collection, so the callers can pass on
// `loadedItem()` without a test.
MetadataItems storedMetadata(const std::shared_ptr<OxilPlaybackItem>& item)
{
    return item ? MetadataItems(item->metadata()) : MetadataItems();
}

// The first match wins, and no match gives null. The caller may pass a temporary list, because the
// returned shared pointer keeps the item alive after the list is gone.
std::shared_ptr<LVMetadataItem> itemWithKey(const LVMetadataItem::Items& items, const Value& key)
{
    auto found = std::ranges::find(items, key, &LVMetadataItem::key);
    return found == items.end() ? nullptr : *found;
}

} // namespace

/// One item for each common key: in the user's language if there is one, or else the first.
LVMovie_OxilMedia::Items LVMovie_OxilMedia::engineCommonMetadata() const
{
    auto item = loadedItem();
    return item ? MetadataItems::commonItemsForUser(item->movie()->metadata) : Items();
}

LVMovie_OxilMedia::Items LVMovie_OxilMedia::commonMetadata()
{
    Items items = engineCommonMetadata();
    // Each item is replaced in the local list by a new one that carries the current locale and
    // time zero. The engine's own items may be shared with others, so they are not altered in
    // place.
    for (auto& item : items) {
        item = std::make_shared<LVMetadataItem>(LVMetadataItem::Fields {item->key(), item->keySpace(),
            ZKLocale::currentLocale(), LVZeroTime, item->value(), item->extraAttributes()});
    }
    return items;
}

std::vector<std::string> LVMovie_OxilMedia::availableMetadataFormats()
{
    return storedMetadata(loadedItem()).formats();
}

LVMovie_OxilMedia::Items LVMovie_OxilMedia::metadataForFormat(std::string_view format)
{
    return storedMetadata(loadedItem()).itemsForFormat(format);
}

// Takes only the text form of each value. A client that needs other kinds of value uses
// `annotationsExtended`, which passes them on unconverted.
Dictionary LVMovie_OxilMedia::annotationsWithCommonKeys()
{
    Dictionary texts;
    for (const auto& item : engineCommonMetadata())
        texts.set(item->key().stringValue(), item->value().as<std::string>());
    return texts;
}

// Each common key leads to a small dictionary of its own, with the key, the value and the extra
// attributes, so a title is found two levels down and not directly under its key.
Dictionary LVMovie_OxilMedia::annotationsExtended()
{
    Dictionary entries;
    for (const auto& item : engineCommonMetadata()) {
        entries.set(item->key().stringValue(),
            Dictionary {{kOxilPlaybackItemCommonMetadata_CommonKey, item->key()},
                {kOxilPlaybackItemCommonMetadata_Value, item->value()},
                {kOxilPlaybackItemCommonMetadata_Properties, item->extraAttributes()}});
    }
    return entries;
}

// Null means either that no item has the key or that its value does not convert to text. Each call
// collects the common items anew.
LVMovie_OxilMedia::Text LVMovie_OxilMedia::_metaDataStringOfType(std::string_view commonKey) const
{
    auto item = itemWithKey(engineCommonMetadata(), commonKey);
    return item ? item->value().as<std::string>() : std::nullopt;
}

LVMovie_OxilMedia::Text LVMovie_OxilMedia::album() { return _metaDataStringOfType(LVMetadataCommonKeyAlbumName); }
LVMovie_OxilMedia::Text LVMovie_OxilMedia::artist() { return _metaDataStringOfType(LVMetadataCommonKeyArtist); }
LVMovie_OxilMedia::Text LVMovie_OxilMedia::author() { return _metaDataStringOfType(LVMetadataCommonKeyAuthor); }
LVMovie_OxilMedia::Text LVMovie_OxilMedia::copyright() { return _metaDataStringOfType(LVMetadataCommonKeyCopyrights); }
LVMovie_OxilMedia::Text LVMovie_OxilMedia::format() { return _metaDataStringOfType(LVMetadataCommonKeyFormat); }
LVMovie_OxilMedia::Text LVMovie_OxilMedia::fullName() { return _metaDataStringOfType(LVMetadataCommonKeyTitle); }
LVMovie_OxilMedia::Text LVMovie_OxilMedia::genre() { return _metaDataStringOfType(LVMetadataCommonKeyType); }
LVMovie_OxilMedia::Text LVMovie_OxilMedia::metaDataDescription()
{
    return _metaDataStringOfType(LVMetadataCommonKeyDescription);
}

std::optional<ZKDate> LVMovie_OxilMedia::creationTime()
{
    auto item = loadedItem();
    auto stated = ZKDate::fromString(_metaDataStringOfType(LVMetadataCommonKeyCreationDate).value_or(""));
    // A date stated in the metadata wins over the movie's own creation time. The test for a null
    // item comes before the dereference, since the movie may not be loaded.
    return stated || !item ? stated : item->movie()->creationTime;
}

std::optional<ZKDate> LVMovie_OxilMedia::modificationTime()
{
    auto item = loadedItem();
    // Unlike the creation time, this one has no metadata key that is tried first.
    return item ? item->movie()->modificationTime : std::nullopt;
}

Dictionary LVMovie_OxilMedia::albumArtworkAttributes()
{
    auto artwork = MetadataItems::artworkIn(engineCommonMetadata());
    return artwork ? artwork->attributes() : Dictionary();
}

// Wraps the artwork's data, with a file name for it, in a data reference and opens that as a
// separate movie. Each call makes another one.
std::shared_ptr<LVMovie> LVMovie_OxilMedia::albumArtworkMovie()
{
    auto artwork = MetadataItems::artworkIn(engineCommonMetadata());
    if (!artwork)
        return nullptr;
    return LVMovie::movieWithDataReference(
        LVDataReference::dataReferenceWithReferenceToData(artwork->data, artwork->fileName()));
}

} // namespace lumavex

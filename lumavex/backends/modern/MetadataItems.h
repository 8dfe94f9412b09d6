#pragma once

#include <lumavex/movie/LVMetadataItem.h>
#include <lumavex/platform/oxil/OxilMetadata.h>

namespace lumavex {

/// The engine's metadata of a movie or a track, as the library's items. No list holds an item twice.
class MetadataItems {
public:
    MetadataItems() = default;
    explicit MetadataItems(std::vector<OxilMetadataList> lists)
        : _lists(std::move(lists))
    {
    }

    /// `LVMetadataFormat…` constants.
    [[nodiscard]] std::vector<std::string> formats() const;
    [[nodiscard]] LVMetadataItem::Items itemsForFormat(std::string_view format) const;
    /// The items that have a common key, under that key and in the common key space.
    [[nodiscard]] LVMetadataItem::Items commonItems() const;

    /// Whether the item is in the user's language, or in none.
    [[nodiscard]] static bool suitsUser(const LVMetadataItem& item);
    /// One item for each common key of a movie's metadata: in the user's language if there is one,
    /// or else the first. Every tag is read as a tag list, whose keys more often have a common key.
    [[nodiscard]] static LVMetadataItem::Items commonItemsForUser(const Metadata& metadata);

private:
    std::vector<OxilMetadataList> _lists;
};

} // namespace lumavex

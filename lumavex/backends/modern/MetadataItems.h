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

private:
    std::vector<OxilMetadataList> _lists;
};

} // namespace lumavex

#pragma once

#include <lumavex/movie/LVMetadataItem.h>
#include <lumavex/platform/oxil/OxilMetadata.h>

namespace lumavex {

/// The engine's metadata of a movie or a track, as the library's items. No list holds an item twice.
class MetadataItems {
public:
    /// A picture that stands for the movie, such as the cover of its album.
    struct Artwork {
        Data data;
        /// Of a file of its kind: "jpg", "png" or "bmp".
        std::string_view extension;

        /// `LVMovieAlbumArtworkType` and `LVMovieAlbumArtworkData`.
        [[nodiscard]] Dictionary attributes() const;
        /// What a movie made of the picture is called, which says what kind of file it is.
        [[nodiscard]] std::string fileName() const;
    };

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
    /// The picture under the common artwork key, if it is of a kind that we read.
    [[nodiscard]] static std::optional<Artwork> artworkIn(const LVMetadataItem::Items& commonItems);

private:
    std::vector<OxilMetadataList> _lists;
};

} // namespace lumavex

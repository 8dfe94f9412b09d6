#pragma once

#include <lumavex/platform/base/ZKDate.h>
#include <lumavex/platform/container/EditList.h>
#include <lumavex/platform/container/Media.h>
#include <lumavex/platform/container/Metadata.h>
#include <lumavex/platform/container/MovieMatrix.h>

namespace lumavex {

/// Never 0 for a track of a composition.
using TrackID = std::uint32_t;

struct TrackReference {
    static constexpr Tetrakind chapters = fourCC("chap");
    static constexpr Tetrakind timeCode = fourCC("tmcd");

    Tetrakind type = 0;
    TrackID track = 0;

    bool operator==(const TrackReference&) const = default;
};

/// A picture's size with square pixels and only its clean part, with square pixels, and as stored.
struct ApertureSizes {
    DWSize clean;
    DWSize production;
    DWSize encoded;

    bool operator==(const ApertureSizes&) const = default;
};

/// One track of a composition. A value.
struct Track {
    TrackID id = 0;
    /// The media that the track was made with, which gives it its type. Never null. Edits may also
    /// present other media of that type.
    MediaRef media;
    EditList edits;

    bool isEnabled = true;
    bool isInMovie = true;
    bool isInPreview = false;
    bool isInPoster = false;
    /// Lower layers are nearer the viewer.
    std::int16_t layer = 0;
    /// Tracks that share a group other than 0 are alternatives to one another.
    std::int16_t alternateGroup = 0;
    float volume = 1;
    float balance = 0;
    /// The size that pictures are scaled to, before the matrix.
    DWSize size;
    MovieMatrix matrix;
    std::optional<ApertureSizes> apertures;

    /// Three letters of ISO 639-2.
    std::string language = "und";
    /// Such as "pt-BR"; may be empty.
    std::string extendedLanguage;
    std::string handlerName;
    std::optional<ZKDate> creationTime;
    std::optional<ZKDate> modificationTime;
    std::vector<TrackReference> references;
    Metadata metadata;
    /// Whole boxes that we carry from file to file without looking inside: the media header of a
    /// track that isn't sound, and the track's boxes of unknown types.
    Data mediaHeader;
    std::vector<Data> otherBoxes;

    /// Presents all of the media, at the size of its pictures.
    [[nodiscard]] static Track withMedia(MediaRef media);

    [[nodiscard]] Tetrakind type() const { return media->type(); }
    [[nodiscard]] TLTime duration() const { return edits.duration(); }
    /// Where its pictures fall in the movie, before the movie's own matrix.
    [[nodiscard]] DWRect bounds() const { return matrix.transform().apply(DWRect({}, size)); }
    /// Each media once: the track's own, then the others in the order of the edits.
    [[nodiscard]] std::vector<MediaRef> allMedia() const;
    [[nodiscard]] std::vector<TrackID> referencedTracks(Tetrakind referenceType) const;

    /// The span of track time for which the sample in force at `time` is presented, within its edit.
    /// An empty edit counts as one frame. Nothing outside the track.
    [[nodiscard]] std::optional<TLTimeRange> frameAt(TLTime time) const;
    /// The frame that holds the moment just before `time`.
    [[nodiscard]] std::optional<TLTimeRange> frameBefore(TLTime time) const;
    /// When the last sync sample at or before `time` is presented, or the first one after it. The
    /// start of an edit counts as one.
    [[nodiscard]] std::optional<TLTime> syncTimeAtOrBefore(TLTime time) const;
    [[nodiscard]] std::optional<TLTime> syncTimeAfter(TLTime time) const;

    bool operator==(const Track&) const = default;
};

} // namespace lumavex

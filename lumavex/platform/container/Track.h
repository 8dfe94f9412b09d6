#pragma once

#include <lumavex/platform/base/ZKDate.h>
#include <lumavex/platform/container/EditList.h>
#include <lumavex/platform/container/Media.h>
#include <lumavex/platform/container/Metadata.h>
#include <lumavex/platform/container/MovieMatrix.h>

#include <array>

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

/// How a video track's pictures are laid over what lies below them: one of the classic graphics modes, and the
/// colour that some of them use, 16 bits a component.
struct GraphicsMode {
    enum Mode : std::uint16_t {
        Copy = 0,
        /// Mixes each component with what lies below, in the share that the colour gives it.
        Blend = 0x20,
        /// Leaves out the pixels of the colour.
        Transparent = 0x24,
        DitherCopy = 0x40,
        StraightAlpha = 0x100,
        /// Alpha that was multiplied in over white, or over black.
        PremulWhiteAlpha = 0x101,
        PremulBlackAlpha = 0x102,
        /// Alpha, lessened in each component by the colour's share.
        StraightAlphaBlend = 0x104,
    };

    std::uint16_t mode = DitherCopy;
    /// Red, green, blue.
    std::array<std::uint16_t, 3> operationColor {0x8000, 0x8000, 0x8000};

    /// Pictures are laid down by their alpha, and the colour plays no part: the other modes, and those that
    /// we don't know, draw so.
    [[nodiscard]] bool drawsByAlpha() const
    {
        return mode != Blend && mode != Transparent && mode != PremulWhiteAlpha && mode != PremulBlackAlpha
            && mode != StraightAlphaBlend;
    }

    bool operator==(const GraphicsMode&) const = default;
};

/// How a video track's pictures are prepared for showing, as a viewer asks. The open movie keeps these; a file
/// has no place for them.
struct PictureHints {
    /// Scaled here with the sharper filter rather than the faster one, even when nothing else changes them.
    bool prefersQuality = false;
    /// Interlaced pictures: each line is blended with the lines of the other field beside it, so that
    /// movement doesn't comb.
    bool joinsFields = false;
    /// Only the first field, each of its lines shown twice. Wins over `joinsFields`.
    bool showsOneField = false;

    [[nodiscard]] bool changesFields() const { return joinsFields || showsOneField; }

    bool operator==(const PictureHints&) const = default;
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
    /// The part of each stored picture that the track shows, in its encoded pixels, stretched to the track's
    /// size: all of the picture when unset. Only the open movie keeps it; a file has no place for it.
    std::optional<DWRect> sourceRect;
    PictureHints pictureHints;
    /// An ICC profile of the colours that the track's pictures hold, in place of what their format says; empty
    /// for none. Only the open movie keeps it.
    Data colorProfile;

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
    /// As its video media header has it; the defaults when it has none.
    [[nodiscard]] GraphicsMode graphicsMode() const;
    /// Writes the video media header of a video track. Tracks of other kinds have no pictures, and stay as they are.
    void setGraphicsMode(const GraphicsMode& mode);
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
    /// Frames a second, as the edits show them: the samples that they hide, such as those that a cut keeps
    /// from the sync sample before it, don't count, nor does the time of empty edits.
    [[nodiscard]] double frameRate() const;

    bool operator==(const Track&) const = default;
};

} // namespace lumavex

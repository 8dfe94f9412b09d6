#pragma once

#include <lumavex/platform/container/Track.h>

namespace lumavex {

/// A movie: tracks on one timeline. It is a value, so an undo state is a copy, and it shares its
/// media, which outlive the file and the movie that they came from. Editing never reads a sample.
struct Composition {
    /// In file order.
    std::vector<Track> tracks;
    /// The unit that the movie prefers for its times. Edits aren't rounded to it.
    std::int32_t timescale = 600;
    double preferredRate = 1;
    float preferredVolume = 1;
    /// Whether the movie wants to open silent, keeping its volume for when it is unmuted. The movie header
    /// stores it as the sign of the preferred volume.
    bool preferredMuted = false;
    MovieMatrix matrix;
    TLTime posterTime = kTLTimeZero;
    TLTimeRange preview {kTLTimeZero, kTLTimeZero};
    TLTimeRange selection {kTLTimeZero, kTLTimeZero};
    TLTime currentTime = kTLTimeZero;
    std::optional<ZKDate> creationTime;
    std::optional<ZKDate> modificationTime;
    Metadata metadata;

    /// That of the longest track.
    [[nodiscard]] TLTime duration() const;
    /// The union of the enabled tracks' pictures, after the movie's matrix. Chapter tracks don't count.
    [[nodiscard]] DWRect bounds() const;
    [[nodiscard]] const Track* track(TrackID id) const;
    [[nodiscard]] Track* track(TrackID id);
    /// The first enabled track of that media type, or else the first.
    [[nodiscard]] const Track* mainTrack(Tetrakind type) const;
    /// Whether some track takes its chapters from this one.
    [[nodiscard]] bool isChapterTrack(TrackID id) const;
    /// Each source that a track's media reads from, once.
    [[nodiscard]] std::vector<std::shared_ptr<const ByteSource>> sources() const;

    /// The track keeps its identifier unless that is 0 or taken. The reference lasts until `tracks` changes.
    Track& addTrack(Track track);
    /// Also removes the references to it.
    void removeTrack(TrackID id);

    enum class EmptyTracks { Removed, Kept };
    /// What is presented in `range`, moved to time 0. A track that presents nothing there is left out,
    /// or kept as one empty edit as long as the range.
    [[nodiscard]] Composition slice(TLTimeRange range, EmptyTracks empty = EmptyTracks::Removed) const;
    /// Opens a gap in every track at `time`, and fills it with `range` of `source`, which may be this
    /// composition. Each track goes into the track of its kind that suits it best, whatever their
    /// codecs and sizes, or else into a new one. A track with nothing in the range still comes, empty.
    /// A composition without tracks or metadata takes the metadata and user data of `source`.
    void insert(const Composition& source, TLTimeRange range, TLTime time);
    /// Lays `range` of `source` over the movie, in new tracks that start at `time`. Answers them.
    std::vector<TrackID> overlay(const Composition& source, TLTimeRange range, TLTime time);
    void insertEmpty(TLTimeRange range);
    void remove(TLTimeRange range);
    void scale(TLTimeRange range, TLTime newDuration);

    bool operator==(const Composition&) const = default;
};

} // namespace lumavex

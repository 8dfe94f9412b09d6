#pragma once

#include <lumavex/platform/authoring/SRAssetTrack.h>
#include <lumavex/platform/base/Value.h>
#include <lumavex/platform/base/ZKURL.h>
#include <lumavex/platform/container/OpenMovie.h>

#include <map>

namespace lumavex {

// Options of `SRURLAsset::URLAssetWithURL`.
/// Boolean: work out durations and times exactly, even where that takes a scan. Our readers always
/// do, so it is accepted and changes nothing.
inline constexpr std::string_view SRURLAssetPreferPreciseDurationAndTimingKey
    = "SRURLAssetPreferPreciseDurationAndTimingKey";
/// Boolean: references by alias record are followed, as far as the security policy allows. Unset,
/// their tracks can't be played.
inline constexpr std::string_view SRURLAssetSupportAliasRecordsKey = "LVMovie_SupportAliasRecords";
/// An integer of `SecurityPolicy::Restriction` flags for the references that a movie makes to other
/// files. Unset, the default security policy applies.
inline constexpr std::string_view SRURLAssetReferenceRestrictionsKey = "SRURLAssetReferenceRestrictionsKey";

/// Tracks that are alternatives to one another.
struct SRAssetTrackGroup {
    std::vector<std::int32_t> trackIDs;

    bool operator==(const SRAssetTrackGroup&) const = default;
};

/// A movie in a local file, read once when it is made: its tracks, times, metadata, references and
/// groups. Immutable afterwards, so any thread may use it. Reading the index reads no samples.
class SRURLAsset : public std::enable_shared_from_this<SRURLAsset> {
public:
    /// Null only for a URL that isn't a file's. A file that is missing or can't be parsed gives an
    /// asset without tracks, whose `error` says why.
    [[nodiscard]] static std::shared_ptr<SRURLAsset> URLAssetWithURL(const ZKURL& url, const Dictionary& options = {});

    [[nodiscard]] const ZKURL& URL() const { return _url; }
    /// Why the file couldn't be read; null when it could.
    [[nodiscard]] const std::shared_ptr<ZKError>& error() const { return _error; }
    /// A short name of the container, as `OpenedMovie::container` has it; empty when unreadable.
    [[nodiscard]] const std::string& containerFormat() const { return _container; }

    /// In file order. Empty for a file that couldn't be read.
    [[nodiscard]] const std::vector<std::shared_ptr<SRAssetTrack>>& tracks() const { return _tracks; }
    [[nodiscard]] std::vector<std::shared_ptr<SRAssetTrack>> tracksWithMediaType(std::string_view mediaType) const;

    /// That of the longest track.
    [[nodiscard]] TLTime duration() const { return _movie.duration(); }
    [[nodiscard]] std::int32_t naturalTimeScale() const { return _movie.timescale; }
    [[nodiscard]] double preferredRate() const { return _movie.preferredRate; }
    /// As the movie header stores it: negative when the movie prefers to open muted.
    [[nodiscard]] float preferredVolume() const
    {
        return _movie.preferredMuted ? -_movie.preferredVolume : _movie.preferredVolume;
    }
    [[nodiscard]] const MovieMatrix& preferredTransform() const { return _movie.matrix; }

    [[nodiscard]] const Metadata& metadata() const { return _movie.metadata; }
    [[nodiscard]] std::vector<std::string> availableMetadataFormats() const;
    [[nodiscard]] Metadata metadataForFormat(std::string_view format) const;

    /// From each kind of reference (`SRTrackAssociationType...`) to pairs of track identifiers laid
    /// out flat: referring track, referred track, referring track, ...
    [[nodiscard]] const std::map<std::string, std::vector<std::int32_t>, std::less<>>& trackReferences() const
    {
        return _references;
    }
    /// One group for each alternate group other than 0, in the order of their first tracks.
    [[nodiscard]] const std::vector<SRAssetTrackGroup>& trackGroups() const { return _groups; }

    /// Whether some track's samples lie in other files.
    [[nodiscard]] bool hasReferences() const;
    /// No track has samples in other files.
    [[nodiscard]] bool isSelfContained() const { return !hasReferences(); }

    /// The movie as it was read, for code that works on compositions.
    [[nodiscard]] const Composition& composition() const { return _movie; }
    /// What was opened; nothing for a file that couldn't be read.
    [[nodiscard]] const std::optional<OpenedMovie>& openedMovie() const { return _opened; }

    explicit SRURLAsset(ZKURL url);

private:
    void load(const Dictionary& options);

    ZKURL _url;
    std::shared_ptr<ZKError> _error;
    std::optional<OpenedMovie> _opened;
    Composition _movie;
    std::string _container;
    std::vector<std::shared_ptr<SRAssetTrack>> _tracks;
    std::map<std::string, std::vector<std::int32_t>, std::less<>> _references;
    std::vector<SRAssetTrackGroup> _groups;
};

} // namespace lumavex

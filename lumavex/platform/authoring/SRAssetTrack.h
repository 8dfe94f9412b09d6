#pragma once

#include <lumavex/platform/authoring/SRMediaTypes.h>
#include <lumavex/platform/container/Composition.h>

namespace lumavex {

class SRURLAsset;

/// How a span of the track's timeline maps to its media: `target` on the track shows `source` of
/// the media. In an empty segment `source` has an invalid start.
struct SRTimeMapping {
    TLTimeRange source;
    TLTimeRange target;

    bool operator==(const SRTimeMapping&) const = default;
};

/// One edit of a track.
struct SRAssetTrackSegment {
    SRTimeMapping timeMapping;
    bool isEmpty = false;

    bool operator==(const SRAssetTrackSegment&) const = default;
};

/// One track of an asset, as the file has it. Immutable, so any thread may read it; it keeps its
/// asset's media alive but not the asset object.
class SRAssetTrack {
public:
    SRAssetTrack(std::weak_ptr<const SRURLAsset> asset, const Track& track, bool isSelfContained, bool isPlayable);

    /// Null once the asset is gone.
    [[nodiscard]] std::shared_ptr<const SRURLAsset> asset() const { return _asset.lock(); }
    [[nodiscard]] std::int32_t trackID() const { return std::int32_t(_track.id); }
    /// One of the `SRMediaType...` strings, or the four characters of another type.
    [[nodiscard]] const std::string& mediaType() const { return _mediaType; }
    /// Each format that the track's samples have, the track's own media's first. Never null entries.
    [[nodiscard]] const std::vector<TLFormatDescriptionRef>& formatDescriptions() const { return _formats; }
    /// The time scale of the track's media.
    [[nodiscard]] std::int32_t naturalTimeScale() const { return _track.media->timescale(); }
    /// Bits per second.
    [[nodiscard]] float estimatedDataRate() const;
    [[nodiscard]] float nominalFrameRate() const { return float(_track.media->nominalFrameRate()); }
    /// From 0 to the end of its last edit.
    [[nodiscard]] TLTimeRange timeRange() const { return {kTLTimeZero, _track.duration()}; }

    [[nodiscard]] bool isEnabled() const { return _track.isEnabled; }
    /// Whether all its samples lie in the asset's own file.
    [[nodiscard]] bool isSelfContained() const { return _isSelfContained; }
    /// Whether its samples can be read at all: false for a reference to a file that is missing or
    /// not allowed.
    [[nodiscard]] bool isPlayable() const { return _isPlayable; }
    /// Whether some format is encrypted.
    [[nodiscard]] bool hasProtectedContent() const;

    /// Three letters of ISO 639-2; "und" when the file names none.
    [[nodiscard]] const std::string& languageCode() const { return _track.language; }
    /// Such as "pt-BR"; empty when the file gives none.
    [[nodiscard]] const std::string& extendedLanguageTag() const { return _track.extendedLanguage; }
    /// Lower layers are nearer the viewer.
    [[nodiscard]] std::int16_t layer() const { return _track.layer; }
    [[nodiscard]] float preferredVolume() const { return _track.volume; }
    [[nodiscard]] DWSize naturalSize() const { return _track.size; }
    [[nodiscard]] const MovieMatrix& preferredTransform() const { return _track.matrix; }

    /// The edits, in order; none for a track without any.
    [[nodiscard]] const std::vector<SRAssetTrackSegment>& segments() const { return _segments; }

    /// All of the track's metadata, and that of one form (`SRMetadataFormat...`).
    [[nodiscard]] const Metadata& metadata() const { return _track.metadata; }
    [[nodiscard]] std::vector<std::string> availableMetadataFormats() const;
    [[nodiscard]] Metadata metadataForFormat(std::string_view format) const;

    /// The track of the composition that the asset was read into, for code that works on those.
    [[nodiscard]] const Track& compositionTrack() const { return _track; }

private:
    std::weak_ptr<const SRURLAsset> _asset;
    Track _track;
    std::string _mediaType;
    std::vector<TLFormatDescriptionRef> _formats;
    std::vector<SRAssetTrackSegment> _segments;
    bool _isSelfContained;
    bool _isPlayable;
};

} // namespace lumavex

/*
 * Takes a snapshot of one parsed track for callers: its media type, its edits as time mappings and
 * the distinct formats of its samples. All of this is worked out in the constructor and not
 * changed afterwards, and the other methods here compute their answers from it on each call.
 */
#include <lumavex/platform/authoring/SRAssetTrack.h>

#include <algorithm>

namespace lumavex {
namespace {

std::vector<SRAssetTrackSegment> segmentsOf(const Track& track)
{
    std::vector<SRAssetTrackSegment> segments;
    for (const PlacedEdit& edit : track.edits.edits()) {
        SRAssetTrackSegment segment;
        segment.isEmpty = edit.isEmpty();
        segment.timeMapping.target = edit.range();
        // An empty edit shows no media, so its source has no valid start but still carries the
        // edit's duration.
        segment.timeMapping.source = segment.isEmpty ? TLTimeRange {kTLTimeInvalid, edit.duration} : edit.mediaRange;
        segments.push_back(segment);
    }
    return segments;
}

} // namespace

SRAssetTrack::SRAssetTrack(
    std::weak_ptr<const SRURLAsset> asset, const Track& track, bool isSelfContained, bool isPlayable)
    : _asset(std::move(asset))
    , _track(track)
    , _mediaType(SRMediaTypeFromTetrakind(track.type()))
    , _segments(segmentsOf(track))
    , _isSelfContained(isSelfContained)
    , _isPlayable(isPlayable)
{
    // Goes through all the media of the track, since samples may be spread over several. Null
    // formats are left out, which lets hasProtectedContent dereference each entry, and a repeated
    // format keeps its first place.
    for (const MediaRef& media : _track.allMedia())
        for (const Media::Storage& storage : media->storage())
            if (storage.format && std::find(_formats.begin(), _formats.end(), storage.format) == _formats.end())
                _formats.push_back(storage.format);
}

// Bytes become bits: 250,000 bytes per second give 2,000,000.
float SRAssetTrack::estimatedDataRate() const { return float(_track.media->bytesPerSecond() * 8); }

bool SRAssetTrack::hasProtectedContent() const
{
    // One protected format is enough; a track without formats counts as unprotected.
    return std::any_of(
        _formats.begin(), _formats.end(), [](const TLFormatDescriptionRef& format) { return format->isProtected(); });
}

std::vector<std::string> SRAssetTrack::availableMetadataFormats() const { return SRMetadataFormatsOf(_track.metadata); }

Metadata SRAssetTrack::metadataForFormat(std::string_view format) const
{
    return SRMetadataOfFormat(_track.metadata, format);
}

} // namespace lumavex

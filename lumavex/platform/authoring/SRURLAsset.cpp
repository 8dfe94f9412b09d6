/*
 * Opens a movie file and derives from its index the lists that the accessors serve. The factory
 * builds the object and then runs `load`, which fills the members in one pass over the tracks. The
 * queries afterwards only filter or scan those members, so after a failed open they find no
 * tracks.
 */
#include <lumavex/platform/authoring/SRURLAsset.h>
#include <lumavex/platform/container/SecurityPolicy.h>

#include <algorithm>

namespace lumavex {
namespace {

// Two nulls count as the same source. Sources that are separate objects match only by URL, so two
// without one stay different.
bool isSameSource(const std::shared_ptr<const ByteSource>& a, const std::shared_ptr<const ByteSource>& b)
{
    if (a == b)
        return true;
    return a && b && a->url() && a->url() == b->url();
}

} // namespace

SRURLAsset::SRURLAsset(ZKURL url)
    : _url(std::move(url))
{
}

std::shared_ptr<SRURLAsset> SRURLAsset::URLAssetWithURL(const ZKURL& url, const Dictionary& options)
{
    if (!url.isFileURL())
        return nullptr;
    // The asset must be owned by a `shared_ptr` before `load` runs: `weak_from_this` would give
    // the tracks an empty pointer if called in the constructor.
    auto asset = std::make_shared<SRURLAsset>(url);
    asset->load(options);
    return asset;
}

void SRURLAsset::load(const Dictionary& options)
{
    SecurityPolicy policy;
    if (auto restrictions = options[SRURLAssetReferenceRestrictionsKey].as<std::int32_t>())
        policy.restrictions = *restrictions;
    OpenOptions open;
    open.allowsReference = policy.referenceCheck(_url);
    open.followsAliasRecords = options[SRURLAssetSupportAliasRecordsKey].boolValue();
    _opened = openMovie(_url, open, &_error);
    if (!_opened) {
        if (!_error)
            _error = ZKError::errorWithStatus(errNotAMovie, "The file couldn't be read as a movie.");
        return;
    }
    _movie = _opened->composition;
    _container = _opened->container;

    auto isUnresolved = [this](const std::shared_ptr<const ByteSource>& source) {
        return std::any_of(_opened->unresolved.begin(), _opened->unresolved.end(),
            [&](const auto& missing) { return isSameSource(missing, source); });
    };
    // From an alternate group's number to its position in `_groups`.
    std::map<std::int16_t, std::size_t> groupIndex;
    for (const Track& track : _movie.tracks) {
        bool isSelfContained = true;
        bool isPlayable = true;
        for (const MediaRef& media : track.allMedia())
            for (const Media::Storage& storage : media->storage()) {
                // One storage elsewhere is enough to clear the flag for the whole track; a track
                // without storages keeps both flags true.
                isSelfContained = isSelfContained && isSameSource(storage.source, _opened->source);
                isPlayable = isPlayable && !isUnresolved(storage.source);
            }
        _tracks.push_back(std::make_shared<SRAssetTrack>(weak_from_this(), track, isSelfContained, isPlayable));

        for (const TrackReference& reference : track.references) {
            auto& pairs = _references[SRMediaTypeFromTetrakind(reference.type)];
            // Tracks 1 and 2 that both refer to track 3 by one type give 1, 3, 2, 3.
            pairs.push_back(std::int32_t(track.id));
            pairs.push_back(std::int32_t(reference.track));
        }
        if (track.alternateGroup != 0) {
            // The size taken here is the index that the new group gets below. Tracks 1, 2 and 3 in
            // groups 5, 0 and 5 give one group, holding 1 and 3.
            auto [at, isNew] = groupIndex.try_emplace(track.alternateGroup, _groups.size());
            if (isNew)
                _groups.emplace_back();
            _groups[at->second].trackIDs.push_back(std::int32_t(track.id));
        }
    }
}

std::vector<std::shared_ptr<SRAssetTrack>> SRURLAsset::tracksWithMediaType(std::string_view mediaType) const
{
    std::vector<std::shared_ptr<SRAssetTrack>> matching;
    for (const auto& track : _tracks)
        if (track->mediaType() == mediaType)
            matching.push_back(track);
    return matching;
}

std::vector<std::string> SRURLAsset::availableMetadataFormats() const { return SRMetadataFormatsOf(_movie.metadata); }

Metadata SRURLAsset::metadataForFormat(std::string_view format) const
{
    return SRMetadataOfFormat(_movie.metadata, format);
}

bool SRURLAsset::hasReferences() const
{
    // False without tracks, so an unreadable file counts as self-contained.
    return std::any_of(_tracks.begin(), _tracks.end(), [](const auto& track) { return !track->isSelfContained(); });
}

} // namespace lumavex

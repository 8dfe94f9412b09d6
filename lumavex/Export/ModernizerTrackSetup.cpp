/*
 * Chooses which source tracks take part in a modernizing run, gathers the source's metadata, and
 * rebuilds the links between tracks in the destination. setupTracksForAsset asks for a process per
 * track, looks it up in a table of makers and puts the resulting track objects in _trackList,
 * keeping the source's references and groups in members. processTrackReferences and
 * processTrackGroups read those members later, so they have nothing to do until setup has run.
 * Both translate source track IDs into writer inputs and drop what has no counterpart in the
 * destination.
 */
#include <lumavex/Export/LVMovieModernizer.h>
#include <lumavex/Export/ModernizerTrace.h>
#include <lumavex/Export/ModernizerTrack.h>

#include <lumavex/platform/base/ZKException.h>

namespace lumavex {
namespace {

using Maker = std::unique_ptr<LVMovieModernizerTrack> (*)(const std::shared_ptr<SRURLAsset>&,
    const std::shared_ptr<SRAssetTrack>&, LVMovieModernizer&, std::shared_ptr<ZKError>*);

/// The class that carries out each process, and the error of a track that it can't make.
struct Strategy {
    std::string_view process;
    // Gives null for a track that it can't make and may then fill the error, which becomes the
    // underlying error of the one reported.
    Maker make;
    std::string_view errorKey;
    // Takes the track's ID and then its media type, so a new row needs both placeholders in that
    // order.
    std::string_view traceFormat;
};

// A process without a row here is passed over in setup without a trace or an error, so a new
// process value needs its row.
const Strategy strategies[] = {
    {LVMovieModernizerProcessValuePassthrough, &LVMovieModernizerPassthroughTrack::initWithSourceAsset,
        LVMovieModernizerErrorCouldNotCreatePassthroughTrack,
        "LVMovieModernizerProcessValuePassthrough track %@ of type:%@"},
    {LVMovieModernizerProcessValueKestrane, &LVMovieModernizerLegacyLVTrack::initWithSourceAsset,
        LVMovieModernizerErrorCouldNotCreateKestraneTrack, "LVMovieModernizerProcessValueKestrane track %@ of type:%@"},
    {LVMovieModernizerProcessValueMP0x55, &LVMovieModernizerLegacyMP3Track::initWithSourceAsset,
        LVMovieModernizerErrorCouldNotCreateLegacyMP3Track, "LVMovieModernizerProcessValueMP0x55 track %@ of type:%@"},
    {LVMovieModernizerProcessValueReencode, &LVMovieModernizerLegacyLVTrackPassthrough::initWithSourceAsset,
        LVMovieModernizerErrorCouldNotCreateKestraneTrack, "LVMovieModernizerProcessValueReencode track %@ of type:%@"},
};

// Makes the list for trace texts: 3 and 5 give "(3,5)", and no IDs give "()".
std::string idsOf(const std::vector<std::int32_t>& ids)
{
    std::string text;
    for (std::int32_t id : ids)
        text += (text.empty() ? "" : ",") + std::to_string(id);
    return "(" + text + ")";
}

// Keeps the order and any duplicates. The two arguments must be different objects, since a vector
// can't insert a range of its own elements.
void appendMetadata(Metadata& into, const Metadata& more)
{
    into.keyed.insert(into.keyed.end(), more.keyed.begin(), more.keyed.end());
    into.tags.insert(into.tags.end(), more.tags.begin(), more.tags.end());
    into.userData.insert(into.userData.end(), more.userData.begin(), more.userData.end());
}

} // namespace

bool LVMovieModernizer::setupTracksForAsset(const SRURLAsset& asset, std::shared_ptr<ZKError>* error)
{
    // The makers take a shared, non-const asset. The asset must already be owned by a shared_ptr,
    // or shared_from_this throws.
    auto shared = std::const_pointer_cast<SRURLAsset>(asset.shared_from_this());
    for (const auto& track : asset.tracks()) {
        std::optional<std::string> process = processForTrack(*track);
        std::string id = std::to_string(track->trackID());
        // No process and the skip process both leave the track out without an error; only the
        // trace tells them apart.
        if (!process) {
            modernizerTracef(kModernizerTraceTracks, __func__, "LVMovieModernizerProcess[nil] track %@ of type:%@", id,
                track->mediaType());
            continue;
        }
        if (*process == LVMovieModernizerProcessValueSkip) {
            modernizerTracef(kModernizerTraceTracks, __func__, "LVMovieModernizerProcessValueSkip track %@ of type:%@",
                id, track->mediaType());
            continue;
        }
        const Strategy* strategy = nullptr;
        for (const Strategy& each : strategies)
            if (each.process == *process)
                strategy = &each;
        if (!strategy)
            continue;
        modernizerTracef(kModernizerTraceTracks, __func__, strategy->traceFormat, id, track->mediaType());
        std::shared_ptr<ZKError> cause;
        // Tracks enter the list in the source's order. One that can't be made doesn't end the
        // loop, so the rest are still set up.
        if (auto made = strategy->make(shared, track, *this, &cause)) {
            _trackList.push_back(std::move(made));
            continue;
        }
        // A later failure replaces an earlier one; the run fails on any. The text says which kind
        // of track failed, the underlying error why.
        if (error)
            *error = LVMovieModernizerLocalizedError(strategy->errorKey, cause);
        modernizerTracef(kModernizerTraceAlways, __func__,
            strategy->process == LVMovieModernizerProcessValuePassthrough ? "Skipping over track of track:%@\n"
                                                                          : "Skipping over track of track:%@",
            id);
    }
    // Kept whole, with the IDs of skipped tracks too; those are sorted out when the references and
    // groups are written.
    _trackRefDict = asset.trackReferences();
    _sourceTrackGroups = asset.trackGroups();
    // The result doesn't tell of tracks that couldn't be made: they show only in the error and the
    // trace.
    return true;
}

// Joins the items of all formats in the order the asset lists them, so an item given under two
// formats appears twice.
Metadata LVMovieModernizer::copySourceMetadata(const SRURLAsset& asset)
{
    Metadata all;
    for (const std::string& format : asset.availableMetadataFormats())
        appendMetadata(all, asset.metadataForFormat(format));
    return all;
}

Metadata LVMovieModernizer::copySourceTrackMetadata(const SRAssetTrack& track)
{
    Metadata all;
    for (const std::string& format : track.availableMetadataFormats())
        appendMetadata(all, track.metadataForFormat(format));
    return all;
}

std::uint32_t LVMovieModernizer::processTrackReferences()
{
    // Each type has a flat list of ID pairs, the referring track before the one it refers to. For
    // 7, 1, 2, 3, 4 the loop takes 3->4, then 1->2, and leaves 7. The index is signed because an
    // empty list starts it at -2, which ends the loop at once.
    for (const auto& [type, ids] : _trackRefDict) {
        // From the end, so that an odd element left over is the first.
        for (std::ptrdiff_t at = std::ptrdiff_t(ids.size()) - 2; at >= 0; at -= 2) {
            std::int32_t from = ids[std::size_t(at)];
            std::int32_t to = ids[std::size_t(at) + 1];
            auto fromType = mediaTypeForSourceTrackID(from);
            auto toType = mediaTypeForSourceTrackID(to);
            std::string pair = formatString("%@ %d->%d", type, from, to);
            // Either end may be a track that setup left out, and an association needs both.
            if (!toType) {
                modernizerTracef(kModernizerTraceTracks, __func__,
                    "track reference is being dropped as the refering track doesn't exist in destination %@", pair);
                continue;
            }
            if (!fromType) {
                modernizerTracef(kModernizerTraceTracks, __func__,
                    "track reference is being dropped as the source track doesn't exist in destination %@", pair);
                continue;
            }
            auto referring = assetWriterInputForSourceTrackID(from);
            auto referred = assetWriterInputForSourceTrackID(to);
            // A track can have a media type and still no writer input, so both are checked before
            // the writer is asked. A refusal costs only this pair.
            if (referring && referred && referring->canAddTrackAssociationWithTrackOfInput(referred, type)) {
                referring->addTrackAssociationWithTrackOfInput(referred, type);
                modernizerTracef(kModernizerTraceTracks, __func__,
                    "Added track reference of type:%@ from:%@(%@) to %@(%@).", type, from, *fromType, to, *toType);
            } else {
                modernizerTracef(kModernizerTraceTracks, __func__,
                    "Invalid track reference in source file from type:%@ to type:%@", *fromType, *toType);
            }
        }
    }
    // Dropped and refused pairs are only traced; the result is the same for them.
    return 1;
}

// Needs _destinationWriter to be set, as it is used without a check.
std::uint32_t LVMovieModernizer::processTrackGroups()
{
    for (const SRAssetTrackGroup& group : _sourceTrackGroups) {
        // A single track has no alternative to be grouped with.
        if (group.trackIDs.size() < 2)
            continue;
        std::vector<std::shared_ptr<SRAssetWriterInput>> inputs;
        std::shared_ptr<SRAssetWriterInput> defaultInput;
        for (std::int32_t id : group.trackIDs) {
            auto* track = modernizerTrackForSourceTrackID(id);
            if (!track)
                continue;
            if (track->sourceTrackIsEnabled()) {
                // The first enabled track with a writer input becomes the default. With tracks 2,
                // 3 and 4, of which 3 and 4 are enabled, it is 3, and 4 only joins the group. An
                // enabled track without an input leaves the place open for the next one.
                if (!defaultInput)
                    defaultInput = track->writerInput();
                else
                    modernizerTracef(kModernizerTraceTracks, __func__,
                        "Multiple enabled source track in track group with IDs:%@.", idsOf(group.trackIDs));
            }
            if (!track->writerInput()) {
                modernizerTracef(kModernizerTraceAlways, __func__, "No writerInput in track %@", id);
                continue;
            }
            inputs.push_back(track->writerInput());
            modernizerTracef(kModernizerTraceTracks, __func__, "adding modernizer track %@ with id:%@ to track group",
                track->sourceMediaType(), id);
        }
        // A group none of whose kept tracks is enabled isn't written.
        if (!defaultInput || inputs.empty())
            continue;
        auto made = SRAssetWriterInputGroup::assetWriterInputGroupWithInputs(inputs, defaultInput);
        // The writer is asked first, and a group that it refuses is traced and left out while the
        // others go on.
        if (_destinationWriter->canAddInputGroup(made)) {
            _destinationWriter->addInputGroup(made);
            modernizerTracef(kModernizerTraceTracks, __func__,
                "Added input track group with source trackIDs:%@ and default:%@.", idsOf(group.trackIDs),
                defaultInput->mediaType());
        } else {
            modernizerTracef(kModernizerTraceTracks, __func__, "canAddInputGroup failed for group with id:%@.",
                idsOf(group.trackIDs));
        }
    }
    return 1;
}

} // namespace lumavex

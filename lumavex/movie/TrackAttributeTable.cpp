/*
 * Maps the attribute keys of a track to the calls on its helper that read and write them. One
 * table, built at first use and shared by the whole process, gives for each key its visibility,
 * its availability for getting and for setting, and the member functions behind it. The two
 * attribute functions at the end go through that table, so neither has a case for a single key,
 * and `AttributeTable::ofTracks` gives access to it without a helper. The rows name member
 * functions but no particular helper, which comes with each call instead.
 */
#include <lumavex/movie/AttributeAccess.h>
#include <lumavex/movie/LVTrack.h>
#include <lumavex/movie/LVTrackHelper.h>

namespace lumavex {
namespace {

using namespace attribute;
using Helper = LVTrackHelper;

// Key, visibility; availability for getting and for setting. Then the helper's reader and writer, where it has
// them.
// NOLINTNEXTLINE(readability-function-size)
const Rows<Helper>& rows()
{
    // Built once, on the first call; C++ makes other threads wait until a local static is ready.
    // It is never destroyed, so lookups during process exit still find it. The `reported` rows
    // come first, up to `LVTrackVolumeAttribute`, and the `extended` ones follow. A row with
    // `never` for setting has no writer, and every other row has one, so change the two together.
    // `LVTrackIDAttribute`, for instance, is `always, never` with a reader alone, while
    // `LVTrackVolumeAttribute` is `always, always` and pairs `volume` with `setVolume`. The writer
    // of `LVTrackTransferModeAttribute` spells out `std::int64_t`, where the others leave their
    // template arguments to be deduced.
    static const auto& rows = *new Rows<Helper>("LVTrack",
        {
            {{LVTrackBoundsAttribute, reported, always, unrestricted}, reader(&Helper::bounds),
                writer(&Helper::setBounds)},
            {{LVTrackCreationTimeAttribute, reported, always, never}, reader(&Helper::creationTime)},
            {{LVTrackDimensionsAttribute, reported, always, unrestricted}, reader(&Helper::dimensions),
                writer(&Helper::setDimensions)},
            {{LVTrackDisplayNameAttribute, reported, always, unrestricted}, reader(&Helper::displayName),
                writer(&Helper::setDisplayName)},
            {{LVTrackEnabledAttribute, reported, always, always}, reader(&Helper::isEnabled),
                writer(&Helper::setEnabled)},
            {{LVTrackFormatSummaryAttribute, reported, always, never}, reader(&Helper::formatSummary)},
            {{LVTrackIsChapterTrackAttribute, reported, always, never}, reader(&Helper::isChapterTrack)},
            {{LVTrackHasApertureModeDimensionsAttribute, reported, always, never},
                reader(&Helper::hasApertureModeDimensions)},
            {{LVTrackIDAttribute, reported, always, never}, reader(&Helper::trackID)},
            {{LVTrackLayerAttribute, reported, always, unrestricted}, reader(&Helper::layer),
                writer(&Helper::setLayer)},
            {{LVTrackMediaTypeAttribute, reported, always, never}, reader(&Helper::mediaType)},
            {{LVTrackModificationTimeAttribute, reported, always, never}, reader(&Helper::modificationTime)},
            {{LVTrackRangeAttribute, reported, always, unrestricted}, reader(&Helper::range),
                writer(&Helper::setRange)},
            {{LVTrackTimeScaleAttribute, reported, always, never}, reader(&Helper::timeScale)},
            {{LVTrackUsageInMovieAttribute, reported, always, unrestricted}, reader(&Helper::usageInMovie),
                writer(&Helper::setUsageInMovie)},
            {{LVTrackUsageInPosterAttribute, reported, always, unrestricted}, reader(&Helper::usageInPoster),
                writer(&Helper::setUsageInPoster)},
            {{LVTrackUsageInPreviewAttribute, reported, always, unrestricted}, reader(&Helper::usageInPreview),
                writer(&Helper::setUsageInPreview)},
            {{LVTrackVolumeAttribute, reported, always, always}, reader(&Helper::volume), writer(&Helper::setVolume)},
            {{LVTrackHasAudioAttribute, extended, always, never}, reader(&Helper::hasAudio)},
            {{LVTrackIsVisualAttribute, extended, always, never}, reader(&Helper::isVisual)},
            {{LVTrackAudioGainAttribute, extended, always, always}, reader(&Helper::gain), writer(&Helper::setGain)},
            {{LVTrackAudioBassAttribute, extended, always, always}, reader(&Helper::bass), writer(&Helper::setBass)},
            {{LVTrackAudioTrebleAttribute, extended, always, always}, reader(&Helper::treble),
                writer(&Helper::setTreble)},
            {{LVTrackAudioIsMutedAttribute, extended, always, always}, reader(&Helper::muted),
                writer(&Helper::setMuted)},
            {{LVTrackHighQualityVideoAttribute, extended, always, always}, reader(&Helper::highQualityVideo),
                writer(&Helper::setHighQualityVideo)},
            {{LVTrackDeinterlaceVideoAttribute, extended, always, always}, reader(&Helper::deinterlaceVideo),
                writer(&Helper::setDeinterlaceVideo)},
            {{LVTrackSingleFieldVideoAttribute, extended, always, always}, reader(&Helper::singleFieldVideo),
                writer(&Helper::setSingleFieldVideo)},
            {{LVTrackPreloadTrackAttribute, extended, unrestricted, unrestricted}, reader(&Helper::preloadHint),
                writer(&Helper::setPreloadHint)},
            {{LVTrackPreloadRangeAttribute, extended, unrestricted, unrestricted}, reader(&Helper::preloadRange),
                writer(&Helper::setPreloadRange)},
            {{LVTrackNeverPurgeTrackAttribute, extended, unrestricted, unrestricted}, reader(&Helper::neverPurgeHint),
                writer(&Helper::setNeverPurgeHint)},
            {{LVTrackChapterlistAttribute, extended, always, unrestricted}, reader(&Helper::chapterlist),
                writer(&Helper::setChapterlist)},
            {{LVTrackMatrixAttribute, extended, unrestricted, unrestricted}, reader(&Helper::matrix),
                writer(&Helper::setMatrix)},
            {{LVTrackHrefAttribute, extended, always, unrestricted}, reader(&Helper::href), writer(&Helper::setHref)},
            {{LVTrackLanguageAttribute, extended, always, unrestricted}, reader(&Helper::language),
                writer(&Helper::setLanguage)},
            {{LVTrackMaskAttribute, extended, unrestricted, unrestricted}, reader(&Helper::mask),
                writer(&Helper::setMask)},
            {{LVTrackOperationColorAttribute, extended, unrestricted, unrestricted}, reader(&Helper::operationColor),
                writer(&Helper::setOperationColor)},
            {{LVTrackPositionAttribute, extended, always, unrestricted}, reader(&Helper::position),
                writer(&Helper::setPosition)},
            {{LVTrackTransferModeAttribute, extended, unrestricted, unrestricted}, reader(&Helper::transferMode),
                writer<Helper, std::int64_t>(&Helper::setTransferMode)},
            {{LVTrackBalanceAttribute, extended, always, always}, reader(&Helper::balance),
                writer(&Helper::setBalance)},
            {{LVTrackSourceDimensionsAttribute, extended, always, unrestricted}, reader(&Helper::sourceDimensions),
                writer(&Helper::setSourceDimensions)},
            {{LVTrackSourcePositionAttribute, extended, always, unrestricted}, reader(&Helper::sourcePosition),
                writer(&Helper::setSourcePosition)},
            {{LVTrackIsDRMProtectedAttribute, extended, always, never}, reader(&Helper::isDRMProtected)},
            {{LVTrackIsDRMAuthorizedAttribute, extended, always, never}, reader(&Helper::isDRMAuthorized)},
            {{LVTrackCanDRMInteractWithUserAttribute, extended, always, always},
                reader(&Helper::canDRMInteractWithUser), writer(&Helper::setCanDRMInteractWithUser)},
            {{LVTrackMediaTypeInMediaAttribute, extended, always, never}, reader(&Helper::mediaTypeInMedia)},
            {{LVTrackMediaSubTypeAttribute, extended, always, never}, reader(&Helper::mediaSubType)},
            {{LVTrackScaledBoundsAttribute, extended, always, unrestricted}, reader(&Helper::scaledBounds),
                writer(&Helper::setScaledBounds)},
        });
    // Inside this function the name means the local static, which hides the function's own name.
    // Each call gives the same object, const, so threads share it without a lock of their own.
    return rows;
}

} // namespace

// Hands out the part of the rows that doesn't depend on the helper's type, so callers need to know
// neither `Rows` nor `LVTrackHelper`. Calling this first builds the whole table, readers and
// writers included.
const AttributeTable& AttributeTable::ofTracks() { return rows().table(); }

// Reads through the row for the key: for `LVTrackVolumeAttribute` that row holds `volume`, which
// is called on the helper given here. A new attribute needs a row in the table and no change in
// this function.
Value LVTrackAttributesGetAttribute(Helper& helper, std::string_view key) { return rows().get(helper, key); }

// The counterpart for writing, through the same rows, so a key can't be known to one function and
// unknown to the other. It returns nothing, so a caller who wants the value that the helper ended
// up with has to read it back.
void LVTrackAttributesSetAttribute(Helper& helper, std::string_view key, const Value& value)
{
    // The value goes on as a generic `Value`; the row's writer is what ties it to a typed setter,
    // such as `setVolume` for `LVTrackVolumeAttribute`.
    rows().set(helper, key, value);
}

} // namespace lumavex

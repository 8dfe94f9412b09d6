#include <lumavex/movie/AttributeAccess.h>
#include <lumavex/movie/LVTrack.h>
#include <lumavex/movie/LVTrackHelper.h>

namespace lumavex {
namespace {

using namespace attribute;
using Helper = LVTrackHelper;

// Key, visibility; availability for getting and for setting.
constexpr LVMovieAttributeProps rules[] = {
    {LVTrackBoundsAttribute, reported, always, unrestricted},
    {LVTrackCreationTimeAttribute, reported, always, never},
    {LVTrackDimensionsAttribute, reported, always, unrestricted},
    {LVTrackDisplayNameAttribute, reported, always, unrestricted},
    {LVTrackEnabledAttribute, reported, always, always},
    {LVTrackFormatSummaryAttribute, reported, always, never},
    {LVTrackIsChapterTrackAttribute, reported, always, never},
    {LVTrackHasApertureModeDimensionsAttribute, reported, always, never},
    {LVTrackIDAttribute, reported, always, never},
    {LVTrackLayerAttribute, reported, always, unrestricted},
    {LVTrackMediaTypeAttribute, reported, always, never},
    {LVTrackModificationTimeAttribute, reported, always, never},
    {LVTrackRangeAttribute, reported, always, unrestricted},
    {LVTrackTimeScaleAttribute, reported, always, never},
    {LVTrackUsageInMovieAttribute, reported, always, unrestricted},
    {LVTrackUsageInPosterAttribute, reported, always, unrestricted},
    {LVTrackUsageInPreviewAttribute, reported, always, unrestricted},
    {LVTrackVolumeAttribute, reported, always, always},
    {LVTrackHasAudioAttribute, extended, always, never},
    {LVTrackIsVisualAttribute, extended, always, never},
    {LVTrackAudioGainAttribute, extended, always, always},
    {LVTrackAudioBassAttribute, extended, always, always},
    {LVTrackAudioTrebleAttribute, extended, always, always},
    {LVTrackAudioIsMutedAttribute, extended, always, always},
    {LVTrackHighQualityVideoAttribute, extended, always, always},
    {LVTrackDeinterlaceVideoAttribute, extended, always, always},
    {LVTrackSingleFieldVideoAttribute, extended, always, always},
    {LVTrackPreloadTrackAttribute, extended, unrestricted, unrestricted},
    {LVTrackPreloadRangeAttribute, extended, unrestricted, unrestricted},
    {LVTrackNeverPurgeTrackAttribute, extended, unrestricted, unrestricted},
    {LVTrackChapterlistAttribute, extended, always, unrestricted},
    {LVTrackMatrixAttribute, extended, unrestricted, unrestricted},
    {LVTrackHrefAttribute, extended, always, unrestricted},
    {LVTrackLanguageAttribute, extended, always, unrestricted},
    {LVTrackMaskAttribute, extended, unrestricted, unrestricted},
    {LVTrackOperationColorAttribute, extended, unrestricted, unrestricted},
    {LVTrackPositionAttribute, extended, always, unrestricted},
    {LVTrackTransferModeAttribute, extended, unrestricted, unrestricted},
    {LVTrackBalanceAttribute, extended, always, always},
    {LVTrackSourceDimensionsAttribute, extended, always, unrestricted},
    {LVTrackSourcePositionAttribute, extended, always, unrestricted},
    {LVTrackIsDRMProtectedAttribute, extended, always, never},
    {LVTrackIsDRMAuthorizedAttribute, extended, always, never},
    {LVTrackCanDRMInteractWithUserAttribute, extended, always, always},
    {LVTrackMediaTypeInMediaAttribute, extended, always, never},
    {LVTrackMediaSubTypeAttribute, extended, always, never},
    {LVTrackScaledBoundsAttribute, extended, always, unrestricted},
};

const std::vector<Accessors<Helper>>& accessors()
{
    static const auto& table = *new std::vector<Accessors<Helper>> {
        {LVTrackBoundsAttribute, reader(&Helper::bounds), writer(&Helper::setBounds)},
        {LVTrackCreationTimeAttribute, reader(&Helper::creationTime)},
        {LVTrackDimensionsAttribute, reader(&Helper::dimensions), writer(&Helper::setDimensions)},
        {LVTrackDisplayNameAttribute, reader(&Helper::displayName), writer(&Helper::setDisplayName)},
        {LVTrackEnabledAttribute, reader(&Helper::isEnabled), writer(&Helper::setEnabled)},
        {LVTrackFormatSummaryAttribute, reader(&Helper::formatSummary)},
        {LVTrackIsChapterTrackAttribute, reader(&Helper::isChapterTrack)},
        {LVTrackHasApertureModeDimensionsAttribute, reader(&Helper::hasApertureModeDimensions)},
        {LVTrackIDAttribute, reader(&Helper::trackID)},
        {LVTrackLayerAttribute, reader(&Helper::layer), writer(&Helper::setLayer)},
        {LVTrackMediaTypeAttribute, reader(&Helper::mediaType)},
        {LVTrackModificationTimeAttribute, reader(&Helper::modificationTime)},
        {LVTrackRangeAttribute, reader(&Helper::range), writer(&Helper::setRange)},
        {LVTrackTimeScaleAttribute, reader(&Helper::timeScale)},
        {LVTrackUsageInMovieAttribute, reader(&Helper::usageInMovie), writer(&Helper::setUsageInMovie)},
        {LVTrackUsageInPosterAttribute, reader(&Helper::usageInPoster), writer(&Helper::setUsageInPoster)},
        {LVTrackUsageInPreviewAttribute, reader(&Helper::usageInPreview), writer(&Helper::setUsageInPreview)},
        {LVTrackVolumeAttribute, reader(&Helper::volume), writer(&Helper::setVolume)},
        {LVTrackHasAudioAttribute, reader(&Helper::hasAudio)},
        {LVTrackIsVisualAttribute, reader(&Helper::isVisual)},
        {LVTrackAudioGainAttribute, reader(&Helper::gain), writer(&Helper::setGain)},
        {LVTrackAudioBassAttribute, reader(&Helper::bass), writer(&Helper::setBass)},
        {LVTrackAudioTrebleAttribute, reader(&Helper::treble), writer(&Helper::setTreble)},
        {LVTrackAudioIsMutedAttribute, reader(&Helper::muted), writer(&Helper::setMuted)},
        {LVTrackHighQualityVideoAttribute, reader(&Helper::highQualityVideo), writer(&Helper::setHighQualityVideo)},
        {LVTrackDeinterlaceVideoAttribute, reader(&Helper::deinterlaceVideo), writer(&Helper::setDeinterlaceVideo)},
        {LVTrackSingleFieldVideoAttribute, reader(&Helper::singleFieldVideo), writer(&Helper::setSingleFieldVideo)},
        {LVTrackPreloadTrackAttribute, reader(&Helper::preloadHint), writer(&Helper::setPreloadHint)},
        {LVTrackPreloadRangeAttribute, reader(&Helper::preloadRange), writer(&Helper::setPreloadRange)},
        {LVTrackNeverPurgeTrackAttribute, reader(&Helper::neverPurgeHint), writer(&Helper::setNeverPurgeHint)},
        {LVTrackChapterlistAttribute, reader(&Helper::chapterlist), writer(&Helper::setChapterlist)},
        {LVTrackMatrixAttribute, reader(&Helper::matrix), writer(&Helper::setMatrix)},
        {LVTrackHrefAttribute, reader(&Helper::href), writer(&Helper::setHref)},
        {LVTrackLanguageAttribute, reader(&Helper::language), writer(&Helper::setLanguage)},
        {LVTrackMaskAttribute, reader(&Helper::mask), writer(&Helper::setMask)},
        {LVTrackOperationColorAttribute, reader(&Helper::operationColor), writer(&Helper::setOperationColor)},
        {LVTrackPositionAttribute, reader(&Helper::position), writer(&Helper::setPosition)},
        {LVTrackTransferModeAttribute, reader(&Helper::transferMode),
            writer<Helper, std::int64_t>(&Helper::setTransferMode)},
        {LVTrackBalanceAttribute, reader(&Helper::balance), writer(&Helper::setBalance)},
        {LVTrackSourceDimensionsAttribute, reader(&Helper::sourceDimensions), writer(&Helper::setSourceDimensions)},
        {LVTrackSourcePositionAttribute, reader(&Helper::sourcePosition), writer(&Helper::setSourcePosition)},
        {LVTrackIsDRMProtectedAttribute, reader(&Helper::isDRMProtected)},
        {LVTrackIsDRMAuthorizedAttribute, reader(&Helper::isDRMAuthorized)},
        {LVTrackCanDRMInteractWithUserAttribute, reader(&Helper::canDRMInteractWithUser),
            writer(&Helper::setCanDRMInteractWithUser)},
        {LVTrackMediaTypeInMediaAttribute, reader(&Helper::mediaTypeInMedia)},
        {LVTrackMediaSubTypeAttribute, reader(&Helper::mediaSubType)},
        {LVTrackScaledBoundsAttribute, reader(&Helper::scaledBounds), writer(&Helper::setScaledBounds)},
    };
    return table;
}

} // namespace

const AttributeTable& AttributeTable::ofTracks()
{
    static constexpr AttributeTable table("LVTrack", rules);
    return table;
}

Value LVTrackAttributesGetAttribute(Helper& helper, std::string_view key)
{
    return attribute::get(accessors(), helper, key);
}

void LVTrackAttributesSetAttribute(Helper& helper, std::string_view key, const Value& value)
{
    attribute::set(accessors(), helper, key, value);
}

} // namespace lumavex

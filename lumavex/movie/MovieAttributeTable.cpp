#include <lumavex/movie/AttributeAccess.h>
#include <lumavex/movie/LVDataReference.h>
#include <lumavex/movie/LVMovieMediaHelper.h>
#include <lumavex/platform/graphics/ZKAffineTransform.h>
#include <lumavex/platform/graphics/ZKColor.h>
#include <lumavex/render/LVImageConsumer.h>

namespace lumavex {
namespace {

using namespace attribute;
using Helper = LVMovieMediaHelper;

// Key, visibility; availability for getting, setting and opening; notification after and before a change.
// clang-format off
constexpr LVMovieAttributeProps rules[] = {
    {LVMovieActiveSegmentAttribute, reported, unrestricted, unrestricted, unrestricted},
    {LVMovieApertureModeAttribute, reported, always, always, always, LVMovieApertureModeDidChangeNotification},
    {LVMovieAutoAlternatesAttribute, reported, always, always, always},
    {LVMovieCopyrightAttribute, reported, always, unrestricted, unrestricted},
    {LVMovieCreationTimeAttribute, reported, always, never, never},
    {LVMovieCurrentSizeAttribute, reported, unrestricted, unrestricted, unrestricted, LVMovieSizeDidChangeNotification},
    {LVMovieCurrentTimeAttribute, reported, always, always, always, LVMovieTimeDidChangeNotification},
    {LVMovieDataReferenceAttribute, reported, always, never, always},
    {LVMovieDataSizeAttribute, reported, always, never, never},
    {LVMovieDelegateAttribute, reported, always, always, always},
    {LVMovieDisplayNameAttribute, reported, always, unrestricted, unrestricted},
    {LVMovieDurationAttribute, reported, always, never, never},
    {LVMovieEditableAttribute, reported, always, unrestricted, unrestricted, LVMovieEditabilityDidChangeNotification},
    {LVMovieFileNameAttribute, reported, always, never, always},
    {LVMovieHasApertureModeDimensionsAttribute, reported, always, never, never},
    {LVMovieHasAudioAttribute, reported, always, never, never},
    {LVMovieHasDurationAttribute, reported, always, never, never},
    {LVMovieHasVideoAttribute, reported, always, never, never},
    {LVMovieIsActiveAttribute, reported, always, always, always},
    {LVMovieIsInteractiveAttribute, reported, always, never, never},
    {LVMovieIsLinearAttribute, reported, always, never, never},
    {LVMovieIsSteppableAttribute, reported, always, never, never},
    {LVMovieLoadStateAttribute, reported, always, never, never, LVMovieLoadStateDidChangeNotification},
    {LVMovieLoadStateErrorAttribute, reported, always, never, never},
    {LVMovieLoopsAttribute, reported, always, always, always, LVMovieLoopModeDidChangeNotification},
    {LVMovieLoopsBackAndForthAttribute, reported, always, always, always, LVMovieLoopModeDidChangeNotification},
    {LVMovieModificationTimeAttribute, reported, always, never, never},
    {LVMovieMutedAttribute, reported, always, always, always},
    {LVMovieNaturalSizeAttribute, reported, always, never, never, LVMovieNaturalSizeDidChangeNotification},
    {LVMoviePlaysAllFramesAttribute, reported, unrestricted, unrestricted, unrestricted},
    {LVMoviePlaysSelectionOnlyAttribute, reported, unrestricted, unrestricted, unrestricted},
    {LVMoviePosterTimeAttribute, reported, always, unrestricted, unrestricted},
    {LVMoviePreferredMutedAttribute, reported, always, unrestricted, unrestricted},
    {LVMoviePreferredRateAttribute, reported, always, unrestricted, unrestricted},
    {LVMoviePreferredVolumeAttribute, reported, always, unrestricted, unrestricted},
    {LVMoviePreviewModeAttribute, reported, always, unrestricted, unrestricted},
    {LVMoviePreviewRangeAttribute, reported, always, unrestricted, unrestricted},
    {LVMovieRateAttribute, reported, always, always, always, LVMovieRateDidChangeNotification},
    {LVMovieSelectionAttribute, reported, unrestricted, unrestricted, unrestricted, LVMovieSelectionDidChangeNotification},
    {LVMovieTimeScaleAttribute, reported, always, unrestricted, unrestricted},
    {LVMovieURLAttribute, reported, always, never, always},
    {LVMovieVolumeAttribute, reported, always, always, always, LVMovieVolumeDidChangeNotification},
    {LVMovieRateChangesPreservePitchAttribute, reported, always, never, always},
    {LVMovieAudioBalanceAttribute, extended, always, always, always, LVMovieBalanceDidChangeNotification},
    {LVMovieAudioBassAttribute, extended, always, always, always, LVMovieBassDidChangeNotification},
    {LVMovieAudioGainAttribute, extended, always, always, always},
    {LVMovieAudioTrebleAttribute, extended, always, always, always, LVMovieTrebleDidChangeNotification},
    {LVMovieAudioIsMutedAttribute, extended, always, always, always, LVMovieMutedDidChangeNotification},
    {LVMovieVolumeMeteringIsEnabledAttribute, extended, never, never, never},
    {LVMovieVolumePowerLevelsAttribute, extended, never, never, never},
    {LVMovieVolumePeakLevelsAttribute, extended, never, never, never},
    {LVMovieUsesPreferredLanguageAttribute, extended, never, unrestricted, unrestricted},
    {LVMovieVisualBackgroundColorAttribute, extended, always, unrestricted, unrestricted, LVMovieBackgroundColorDidChangeNotification},
    {LVMovieVisualMovieBoxBackgroundColorAttribute, extended, always, unrestricted, unrestricted, LVMovieMovieBoxBackgroundColorDidChangeNotification},
    {LVMovieVisualDrawsMovieBoxBackgroundColorAttribute, extended, always, unrestricted, unrestricted, LVMovieDrawsMovieBoxBackgroundColorDidChangeNotification},
    {LVMovieVisualMovieBoxIsOpaqueAttribute, extended, always, never, never, LVMovieBoxIsOpaqueDidChangeNotification},
    {LVMovieMIMETypeAttribute, extended, always, never, never},
    {LVMovieAvailableRangesAttribute, extended, always, never, never, LVMovieAvailableRangesDidChangeNotification},
    {LVMovieLoadedRangesAttribute, extended, always, never, never, LVMovieLoadedRangesDidChangeNotification},
    {LVMoviePanAngleAttribute, extended, always, always, always},
    {LVMovieTiltAngleAttribute, extended, always, always, always},
    {LVMovieFieldOfViewAttribute, extended, always, always, always},
    {LVMoviePanTiltSpeedAttribute, extended, always, always, always},
    {LVMovieZoomRateAttribute, extended, always, always, always},
    {LVMovieHotspotsAreVisibleAttribute, extended, always, always, always},
    {LVMovieHotspotCountAttribute, extended, always, never, never},
    {LVMovieNodeCountAttribute, extended, always, never, never},
    {LVMovieIsVRMovieAttribute, extended, always, never, never},
    {LVMoviePreferredTransformAttribute, extended, always, never, never},
    {LVMovieIsDRMProtectedAttribute, extended, always, never, never},
    {LVMovieIsDRMAuthorizedAttribute, extended, always, never, never},
    {LVMovieCanDRMInteractWithUserAttribute, extended, always, always, always},
    {LVMovieUseHardwareVideoDecoderIfAvailableAttribute, extended, always, always, always},
    {LVMovieUsesHardwareVideoDecoderAttribute, extended, always, never, never},
    {LVMovieInteractivityFeaturesAttribute, extended, always, never, never},
    {LVMovieVisualHueAttribute, internal, never, never, never},
    {LVMovieVisualSaturationAttribute, internal, never, never, never},
    {LVMovieVisualBrightnessAttribute, internal, never, never, never},
    {LVMovieVisualContrastAttribute, internal, never, never, never},
    {LVMovieWouldUseVisualContextAttribute, internal, always, never, never, LVMovieWouldUseVisualContextDidChangeNotification},
    {LVMovieCompositingModeAttribute, internal, always, never, never, LVMovieCompositingModeDidChangeNotification},
    {LVMovieControllerTypeAttribute, internal, always, never, never, LVMovieControllerDidChangeNotification},
    {LVMovieChapterListAttribute, internal, always, never, never, LVMovieChapterListDidChangeNotification},
    {LVMovieMediaHelperAttribute, internal, always, never, never, LVMovieMediaHelperDidChangeNotification},
    {LVMovieImageConsumersAttribute, internal, always, never, never, LVMovieImageConsumersDidChangeNotification, LVMovieImageConsumersWillChangeNotification},
    {LVMoviePasteboardAttribute, reported, never, never, always},
    {LVMovieDataAttribute, reported, never, never, always},
    {LVMovieFileOffsetAttribute, reported, never, never, always},
    {LVMovieResolveDataRefsAttribute, reported, never, never, always},
    {LVMovieAskUnresolvedDataRefsAttribute, reported, never, never, always},
    {LVMovieOpenAsyncOKAttribute, reported, never, never, always},
    {LVMovieOpenAsyncRequiredAttribute, reported, never, never, always},
    {LVMovieOpenForPlaybackAttribute, reported, never, never, always},
    {LVMovieIdleImportOKAttribute, extended, never, never, always},
    {LVSecurityPolicyZonePolicyAttribute, extended, never, never, unrestricted},
    {LVSecurityPolicySelfContainedAttribute, extended, never, never, unrestricted},
    {LVSecurityPolicyNoCrossSiteAttribute, extended, never, never, always},
    {LVSecurityPolicyNoRemoteToLocalSiteAttribute, extended, never, never, always},
    {LVSecurityPolicyNoLocalToRemoteSiteAttribute, extended, never, never, always},
    {LVSecurityPolicyNoLocalToLocalSiteAttribute, extended, never, never, always},
    {LVSecurityPolicyBlockAllWiredActionsAttribute, extended, always, always, always},
    {LVMovieRemoteUIClientAttribute, extended, never, never, always},
    {LVMovieEnableForkedH264DecodingAttribute, extended, never, never, always},
    {LVMovieAllowPersistentCacheAttribute, extended, never, never, always},
    {LVMovieDataHandlerSyncReadTimeoutAttribute, extended, never, never, always},
    {LVMoviePreventExternalURLLinksAttribute, extended, never, never, always},
    {LVMoviePreventRefMoviesAttribute, extended, never, never, always},
    {LVMovieMovieStructureAvailableCallbackAttribute, extended, never, never, always},
    {LVMovieAllowDRMContentAttribute, extended, never, never, always},
    {LVMovieDontInteractWithUserAttribute, extended, never, never, always},
    {LVMovieKeyframePlaybackThresholdRateAttribute, extended, never, never, always},
    {LVMovieImportSampleDurationAttribute, extended, never, never, always},
    {LVMovieImportTimeScaleAttribute, extended, never, never, always},
    {LVMovieLimitReadAheadAttribute, extended, always, always, always},
    {LVMovieInitializingThreadRunLoopAttribute, internal, never, never, always},
    {LVMovieInitializingThreadAttribute, internal, never, never, always},
    {LVMovieWillMigrateToMainThreadAttribute, internal, never, never, always},
    {LVMovieMediaHelperClassNameAttribute, internal, never, never, always},
};
// clang-format on

Value imageConsumerObjects(Helper& helper)
{
    Array objects;
    for (const auto& consumer : helper.imageConsumers())
        objects.emplace_back(std::dynamic_pointer_cast<ZKObject>(consumer));
    return objects;
}

// A table, one attribute a line, read as a table rather than as steps.
// NOLINTNEXTLINE(readability-function-size)
const std::vector<Accessors<Helper>>& accessors()
{
    static const auto& table = *new std::vector<Accessors<Helper>> {
        {LVMovieActiveSegmentAttribute, reader(&Helper::activeSegment), writer(&Helper::setActiveSegment)},
        {LVMovieApertureModeAttribute, reader(&Helper::apertureMode), writer(&Helper::setApertureMode)},
        {LVMovieAutoAlternatesAttribute, reader(&Helper::autoAlternates), writer(&Helper::setAutoAlternates)},
        {LVMovieCopyrightAttribute, reader(&Helper::copyright), writer(&Helper::setCopyright)},
        {LVMovieCreationTimeAttribute, reader(&Helper::creationTime)},
        {LVMovieCurrentSizeAttribute, reader(&Helper::currentSize), writer(&Helper::setCurrentSize)},
        {LVMovieCurrentTimeAttribute, reader(&Helper::currentTime), writer<Helper, LVTime>(&Helper::setCurrentTime)},
        {LVMovieDataReferenceAttribute, reader(&Helper::initialDataReference)},
        {LVMovieDataSizeAttribute, reader(&Helper::dataSize)},
        {LVMovieDelegateAttribute, reader(&Helper::delegate), writer(&Helper::setDelegate)},
        {LVMovieDisplayNameAttribute, reader(&Helper::displayName), writer(&Helper::setDisplayName)},
        {LVMovieDurationAttribute, reader(&Helper::duration)},
        {LVMovieEditableAttribute, reader(&Helper::editable), writer(&Helper::setEditable)},
        {LVMovieFileNameAttribute, reader(&Helper::fileName)},
        {LVMovieHasApertureModeDimensionsAttribute, reader(&Helper::hasApertureModeDimensions)},
        {LVMovieHasAudioAttribute, reader(&Helper::hasAudio)},
        {LVMovieHasDurationAttribute, reader(&Helper::hasDuration)},
        {LVMovieHasVideoAttribute, reader(&Helper::hasVideo)},
        {LVMovieIsActiveAttribute, reader(&Helper::isActive), writer(&Helper::setActive)},
        {LVMovieIsInteractiveAttribute, reader(&Helper::isInteractive)},
        {LVMovieIsLinearAttribute, reader(&Helper::isLinear)},
        {LVMovieIsSteppableAttribute, reader(&Helper::isSteppable)},
        {LVMovieLoadStateAttribute, reader(&Helper::loadState)},
        {LVMovieLoadStateErrorAttribute, reader(&Helper::loadStateError)},
        {LVMovieLoopsAttribute, reader(&Helper::loops), writer(&Helper::setLoops)},
        {LVMovieLoopsBackAndForthAttribute, reader(&Helper::loopsBackAndForth), writer(&Helper::setLoopsBackAndForth)},
        {LVMovieModificationTimeAttribute, reader(&Helper::modificationTime)},
        {LVMovieMutedAttribute, reader(&Helper::isMuted), writer(&Helper::setMuted)},
        {LVMovieNaturalSizeAttribute, reader(&Helper::naturalSize)},
        {LVMoviePlaysAllFramesAttribute, reader(&Helper::playsAllFrames), writer(&Helper::setPlaysAllFrames)},
        {LVMoviePlaysSelectionOnlyAttribute, reader(&Helper::playsSelectionOnly),
            writer(&Helper::setPlaysSelectionOnly)},
        {LVMoviePosterTimeAttribute, reader(&Helper::posterTime), writer(&Helper::setPosterTime)},
        {LVMoviePreferredMutedAttribute, reader(&Helper::preferredMuted), writer(&Helper::setPreferredMuted)},
        {LVMoviePreferredRateAttribute, reader(&Helper::preferredRate), writer(&Helper::setPreferredRate)},
        {LVMoviePreferredVolumeAttribute, reader(&Helper::preferredVolume), writer(&Helper::setPreferredVolume)},
        {LVMoviePreviewModeAttribute, reader(&Helper::previewMode), writer(&Helper::setPreviewMode)},
        {LVMoviePreviewRangeAttribute, reader(&Helper::previewRange), writer(&Helper::setPreviewRange)},
        {LVMovieRateAttribute, reader(&Helper::rate), writer(&Helper::setRate)},
        {LVMovieSelectionAttribute, reader(&Helper::selection), writer(&Helper::setSelection)},
        {LVMovieTimeScaleAttribute, reader(&Helper::timeScale), writer(&Helper::setTimeScale)},
        {LVMovieURLAttribute, reader(&Helper::URL)},
        {LVMovieVolumeAttribute, reader(&Helper::volume), writer(&Helper::setVolume)},
        {LVMovieRateChangesPreservePitchAttribute, reader(&Helper::rateChangePreservesPitch)},
        {LVMovieAudioBalanceAttribute, reader(&Helper::balance), writer(&Helper::setBalance)},
        {LVMovieAudioBassAttribute, reader(&Helper::bass), writer(&Helper::setBass)},
        {LVMovieAudioGainAttribute, reader(&Helper::gain), writer(&Helper::setGain)},
        {LVMovieAudioTrebleAttribute, reader(&Helper::treble), writer(&Helper::setTreble)},
        {LVMovieAudioIsMutedAttribute, reader(&Helper::isMuted), writer(&Helper::setMuted)},
        {LVMovieUsesPreferredLanguageAttribute, nullptr, writer(&Helper::setUsesPreferredLanguage)},
        {LVMovieVisualBackgroundColorAttribute, reader(&Helper::visualBackgroundColor),
            writer(&Helper::setVisualBackgroundColor)},
        {LVMovieVisualMovieBoxBackgroundColorAttribute, reader(&Helper::visualMovieBoxBackgroundColor),
            writer(&Helper::setVisualMovieBoxBackgroundColor)},
        {LVMovieVisualDrawsMovieBoxBackgroundColorAttribute, reader(&Helper::visualDrawsMovieBoxBackgroundColor),
            writer(&Helper::setVisualDrawsMovieBoxBackgroundColor)},
        {LVMovieVisualMovieBoxIsOpaqueAttribute, reader(&Helper::visualMovieBoxIsOpaque)},
        {LVMovieMIMETypeAttribute, reader(&Helper::MIMEType)},
        {LVMovieAvailableRangesAttribute, reader(&Helper::availableRanges)},
        {LVMovieLoadedRangesAttribute, reader(&Helper::loadedRanges)},
        {LVMoviePanAngleAttribute, reader(&Helper::panAngle), writer(&Helper::setPanAngle)},
        {LVMovieTiltAngleAttribute, reader(&Helper::tiltAngle), writer(&Helper::setTiltAngle)},
        {LVMovieFieldOfViewAttribute, reader(&Helper::fieldOfView), writer(&Helper::setFieldOfView)},
        {LVMoviePanTiltSpeedAttribute, reader(&Helper::panTiltSpeed), writer(&Helper::setPanTiltSpeed)},
        {LVMovieZoomRateAttribute, reader(&Helper::zoomRate), writer(&Helper::setZoomRate)},
        {LVMovieHotspotsAreVisibleAttribute, reader(&Helper::hotspotsVisible), writer(&Helper::setHotspotsVisible)},
        {LVMovieHotspotCountAttribute, reader(&Helper::hotspotCount)},
        {LVMovieNodeCountAttribute, reader(&Helper::nodeCount)},
        {LVMovieIsVRMovieAttribute, reader(&Helper::isVRMovie)},
        {LVMoviePreferredTransformAttribute, reader(&Helper::preferredTransform)},
        {LVMovieIsDRMProtectedAttribute, reader(&Helper::isDRMProtected)},
        {LVMovieIsDRMAuthorizedAttribute, reader(&Helper::isDRMAuthorized)},
        {LVMovieCanDRMInteractWithUserAttribute, reader(&Helper::canDRMInteractWithUser),
            writer(&Helper::setCanDRMInteractWithUser)},
        {LVMovieUseHardwareVideoDecoderIfAvailableAttribute, reader(&Helper::useHardwareVideoDecoderIfAvailable),
            writer(&Helper::setUseHardwareVideoDecoderIfAvailable, true)},
        {LVMovieUsesHardwareVideoDecoderAttribute, reader(&Helper::usesHardwareVideoDecoder)},
        {LVMovieInteractivityFeaturesAttribute, reader(&Helper::interactivityFeatures)},
        {LVMovieWouldUseVisualContextAttribute, reader(&Helper::wouldUseVisualContext)},
        {LVMovieCompositingModeAttribute, reader(&Helper::compositingMode)},
        {LVMovieControllerTypeAttribute, reader(&Helper::controllerType)},
        {LVMovieChapterListAttribute, reader(&Helper::chapterList)},
        {LVMovieImageConsumersAttribute, imageConsumerObjects},
        {LVSecurityPolicyBlockAllWiredActionsAttribute, reader(&Helper::_blocksAllWiredActions),
            writer(&Helper::_setBlocksAllWiredActions)},
        {LVMovieLimitReadAheadAttribute, reader(&Helper::limitReadAhead), writer(&Helper::setLimitReadAhead)},
    };
    return table;
}

} // namespace

const AttributeTable& AttributeTable::ofMovies()
{
    static constexpr AttributeTable table("LVMovie", rules);
    return table;
}

Value LVMovieAttributesGetAttribute(Helper& helper, std::string_view key)
{
    return attribute::get(accessors(), helper, key);
}

void LVMovieAttributesSetAttribute(Helper& helper, std::string_view key, const Value& value)
{
    attribute::set(accessors(), helper, key, value);
}

} // namespace lumavex

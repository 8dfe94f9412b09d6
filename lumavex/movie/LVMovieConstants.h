/*
 * Gathers the names and numbers that movie code shares with its callers: load states, option bits,
 * movie types, edit commands, and the string keys of attributes, notifications and dictionaries.
 * The strings are views of literals, which live as long as the program, so a view can be kept
 * without copying the text. Most spell out their own constant's name, but those for frame image
 * types, aperture modes, controller types and one pasteboard type don't, so use the constant and
 * not its name in quotes. The one function here picks a movie type from a URL scheme.
 */
#pragma once

#include <lumavex/platform/base/FourCharCode.h>

#include <cstdint>
#include <string_view>

namespace lumavex {

// An exception name held as a string, not a class, so a handler can't catch it by type and has to
// compare names.
inline constexpr std::string_view LVDisallowedForInitializationPurposeException
    = "LVDisallowedForInitializationPurposeException";
inline constexpr std::string_view LVMovieUneditableException = "LVMovieUneditableException";

// Negative, so that it falls below every other state: a test such as state >=
// LVMovieLoadStateLoaded fails for a movie in error without a separate check.
inline constexpr std::int64_t LVMovieLoadStateError = -1;
// Lower than LVMovieLoadStateLoaded, so a movie in this state fails a test for known tracks, size
// and duration: 1000 >= 2000 is false.
inline constexpr std::int64_t LVMovieLoadStateLoading = 1000;
/// Its tracks, size and duration are known.
inline constexpr std::int64_t LVMovieLoadStateLoaded = 2000;
// The states rise in value, so test for at least a state and not for equality. A playable movie
// passes the test for loaded, as 10000 >= 2000, but would fail state == LVMovieLoadStateLoaded.
inline constexpr std::int64_t LVMovieLoadStatePlayable = 10000;
// Sits between playable and complete, so a test for at least LVMovieLoadStatePlayable accepts it
// and one for LVMovieLoadStateComplete doesn't.
inline constexpr std::int64_t LVMovieLoadStatePlaythroughOK = 20000;
// The highest state, which passes a test for at least any of the others. At 100000 it doesn't fit
// in 16 bits, so don't narrow the type that carries a state.
inline constexpr std::int64_t LVMovieLoadStateComplete = 100000;

/// Bits of the mask that `movieFileTypes` and `canInitWithFile` take. With neither of the first two,
/// only the legacy engine is asked.
enum LVMovieFileTypeOptions : std::uint32_t {
    // Combines with the other bits by or: with LVIncludeDynamicTypes it makes 0x88. The
    // enumeration is unscoped, so the result is a plain integer and needs a cast to become
    // LVMovieFileTypeOptions again.
    LVIncludeBothEngines = 0x80,
    // A separate bit from LVIncludeBothEngines, not a refinement of it. A mask can carry both, as
    // 0x180, so the order in which code tests the two decides which one wins.
    LVIncludeOnlyModernEngine = 0x100,
    // Says nothing about engines: a mask of 0x200 alone has neither engine bit, and so asks the
    // legacy engine only.
    LVIncludeProtectedMedia = 0x200,
    /// Keeps the type identifiers that are made up for file types that have none.
    LVIncludeDynamicTypes = 8,
    // Sets the low 16 bits, which include the four named above. Both engine bits are therefore on,
    // LVIncludeOnlyModernEngine too, and so a bare test for that bit succeeds with this mask.
    LVIncludeAllTypes = 0xFFFF,
};

/// How a movie's data arrives, as `movieType` answers it; 0 when the engine doesn't say.
enum LVMovieType : Tetrakind {
    /// An ordinary file, or a URL that is read as one.
    LVMovieTypeLocalFile = 1,
    /// Over http, https or daap, playable as it arrives.
    LVMovieTypeDownload = 2,
    /// A stream of indefinite duration.
    LVMovieTypeLiveStream = 3,
    /// A stream of known duration.
    LVMovieTypeStoredStream = 4,
};

/// The type of a movie that isn't a stream, by the lower-case scheme of the URL that it comes from.
[[nodiscard]] constexpr LVMovieType LVMovieTypeOfScheme(std::string_view scheme)
{
    // The comparison is exact: "https" gives LVMovieTypeDownload, while "HTTPS", "file" and an
    // empty scheme all give LVMovieTypeLocalFile. Callers must lower the case first. The two
    // stream types never come from here, so a stream has to be recognised before this is called.
    return scheme == "http" || scheme == "https" || scheme == "daap" ? LVMovieTypeDownload : LVMovieTypeLocalFile;
}

// Commands are four-character codes, and the enumeration is unscoped, so its values convert to
// plain integers without a cast.
enum LVEditCommand : Tetrakind {
    // The underscore fills the three-letter word up to the four characters of a code, and it is
    // part of the value. LVEditCommandCut is padded in the same way.
    LVEditCommandAdd = fourCC("add_"),
    LVEditCommandAddScaled = fourCC("adsc"),
    LVEditCommandCopy = fourCC("copy"),
    LVEditCommandCut = fourCC("cut_"),
    // The code is shortened from the word, as those for paste and replace are: "delt", "pste" and
    // "rplc". Use the enumerator, since the spelling can't be guessed.
    LVEditCommandDelete = fourCC("delt"),
    LVEditCommandPaste = fourCC("pste"),
    LVEditCommandReplace = fourCC("rplc"),
    LVEditCommandTrim = fourCC("trim"),
    /// The undo manager's business; a movie ignores it.
    LVEditCommandUndo = fourCC("undo"),
};

// Attributes of an open movie. MovieAttributeTable.cpp says which can be read, set and given when opening.
inline constexpr std::string_view LVMovieActiveSegmentAttribute = "LVMovieActiveSegmentAttribute";
// The mode strings are the LVMovieApertureMode constants near the end, such as "clas" and "prod",
// which are shorter than their constants' names.
inline constexpr std::string_view LVMovieApertureModeAttribute = "LVMovieApertureModeAttribute";
inline constexpr std::string_view LVMovieAutoAlternatesAttribute = "LVMovieAutoAlternatesAttribute";
inline constexpr std::string_view LVMovieCopyrightAttribute = "LVMovieCopyrightAttribute";
inline constexpr std::string_view LVMovieCreationTimeAttribute = "LVMovieCreationTimeAttribute";
// A different key from LVMovieNaturalSizeAttribute. Each also has a notification name of its own
// below, LVMovieSizeDidChangeNotification and LVMovieNaturalSizeDidChangeNotification.
inline constexpr std::string_view LVMovieCurrentSizeAttribute = "LVMovieCurrentSizeAttribute";
inline constexpr std::string_view LVMovieCurrentTimeAttribute = "LVMovieCurrentTimeAttribute";
inline constexpr std::string_view LVMovieDataReferenceAttribute = "LVMovieDataReferenceAttribute";
// One of three keys that begin alike: LVMovieDataReferenceAttribute is another attribute of an
// open movie, and LVMovieDataAttribute only says what to open.
inline constexpr std::string_view LVMovieDataSizeAttribute = "LVMovieDataSizeAttribute";
inline constexpr std::string_view LVMovieDelegateAttribute = "LVMovieDelegateAttribute";
// Not interchangeable with LVMovieFileNameAttribute, which is a key in its own right.
inline constexpr std::string_view LVMovieDisplayNameAttribute = "LVMovieDisplayNameAttribute";
// The duration is known from LVMovieLoadStateLoaded on, so check the load state before relying on
// it.
inline constexpr std::string_view LVMovieDurationAttribute = "LVMovieDurationAttribute";
inline constexpr std::string_view LVMovieEditableAttribute = "LVMovieEditableAttribute";
inline constexpr std::string_view LVMovieFileNameAttribute = "LVMovieFileNameAttribute";
inline constexpr std::string_view LVMovieHasApertureModeDimensionsAttribute
    = "LVMovieHasApertureModeDimensionsAttribute";
inline constexpr std::string_view LVMovieHasAudioAttribute = "LVMovieHasAudioAttribute";
// Asks about the duration separately from its value, a distinction that matters for
// LVMovieTypeLiveStream, whose duration is indefinite.
inline constexpr std::string_view LVMovieHasDurationAttribute = "LVMovieHasDurationAttribute";
inline constexpr std::string_view LVMovieHasVideoAttribute = "LVMovieHasVideoAttribute";
inline constexpr std::string_view LVMovieIsActiveAttribute = "LVMovieIsActiveAttribute";
inline constexpr std::string_view LVMovieIsInteractiveAttribute = "LVMovieIsInteractiveAttribute";
inline constexpr std::string_view LVMovieIsLinearAttribute = "LVMovieIsLinearAttribute";
inline constexpr std::string_view LVMovieIsSteppableAttribute = "LVMovieIsSteppableAttribute";
// Its numbers are the LVMovieLoadState constants above, which are meant to be compared by order.
inline constexpr std::string_view LVMovieLoadStateAttribute = "LVMovieLoadStateAttribute";
// A separate key from the state itself: LVMovieLoadStateError says that loading failed, but as a
// bare number it carries no details.
inline constexpr std::string_view LVMovieLoadStateErrorAttribute = "LVMovieLoadStateErrorAttribute";
// Looping has two keys, this one and LVMovieLoopsBackAndForthAttribute, but a single notification
// name, LVMovieLoopModeDidChangeNotification, so an observer of that name should look at both.
inline constexpr std::string_view LVMovieLoopsAttribute = "LVMovieLoopsAttribute";
inline constexpr std::string_view LVMovieLoopsBackAndForthAttribute = "LVMovieLoopsBackAndForthAttribute";
inline constexpr std::string_view LVMovieModificationTimeAttribute = "LVMovieModificationTimeAttribute";
// Three keys speak of muting: this one, LVMoviePreferredMutedAttribute and
// LVMovieAudioIsMutedAttribute. They are different strings, so a value stored in a dictionary
// under one isn't found under another.
inline constexpr std::string_view LVMovieMutedAttribute = "LVMovieMutedAttribute";
inline constexpr std::string_view LVMovieNaturalSizeAttribute = "LVMovieNaturalSizeAttribute";
inline constexpr std::string_view LVMoviePlaysAllFramesAttribute = "LVMoviePlaysAllFramesAttribute";
inline constexpr std::string_view LVMoviePlaysSelectionOnlyAttribute = "LVMoviePlaysSelectionOnlyAttribute";
inline constexpr std::string_view LVMoviePosterTimeAttribute = "LVMoviePosterTimeAttribute";
// The preferred keys for muting, rate and volume each stand beside a key without that word. Mixing
// up the two still compiles, as all of them are plain string views.
inline constexpr std::string_view LVMoviePreferredMutedAttribute = "LVMoviePreferredMutedAttribute";
inline constexpr std::string_view LVMoviePreferredRateAttribute = "LVMoviePreferredRateAttribute";
inline constexpr std::string_view LVMoviePreferredVolumeAttribute = "LVMoviePreferredVolumeAttribute";
inline constexpr std::string_view LVMoviePreviewModeAttribute = "LVMoviePreviewModeAttribute";
inline constexpr std::string_view LVMoviePreviewRangeAttribute = "LVMoviePreviewRangeAttribute";
inline constexpr std::string_view LVMovieRateAttribute = "LVMovieRateAttribute";
inline constexpr std::string_view LVMovieSelectionAttribute = "LVMovieSelectionAttribute";
inline constexpr std::string_view LVMovieTimeScaleAttribute = "LVMovieTimeScaleAttribute";
inline constexpr std::string_view LVMovieURLAttribute = "LVMovieURLAttribute";
inline constexpr std::string_view LVMovieVolumeAttribute = "LVMovieVolumeAttribute";
inline constexpr std::string_view LVMovieRateChangesPreservePitchAttribute = "LVMovieRateChangesPreservePitchAttribute";
inline constexpr std::string_view LVMovieAudioBalanceAttribute = "LVMovieAudioBalanceAttribute";
inline constexpr std::string_view LVMovieAudioBassAttribute = "LVMovieAudioBassAttribute";
inline constexpr std::string_view LVMovieAudioGainAttribute = "LVMovieAudioGainAttribute";
inline constexpr std::string_view LVMovieAudioTrebleAttribute = "LVMovieAudioTrebleAttribute";
inline constexpr std::string_view LVMovieAudioIsMutedAttribute = "LVMovieAudioIsMutedAttribute";
inline constexpr std::string_view LVMovieVolumeMeteringIsEnabledAttribute = "LVMovieVolumeMeteringIsEnabledAttribute";
inline constexpr std::string_view LVMovieVolumePowerLevelsAttribute = "LVMovieVolumePowerLevelsAttribute";
inline constexpr std::string_view LVMovieVolumePeakLevelsAttribute = "LVMovieVolumePeakLevelsAttribute";
inline constexpr std::string_view LVMovieUsesPreferredLanguageAttribute = "LVMovieUsesPreferredLanguageAttribute";
// Not the colour of the movie box, which has the next key. The two also have separate notification
// names, LVMovieBackgroundColorDidChangeNotification and
// LVMovieMovieBoxBackgroundColorDidChangeNotification.
inline constexpr std::string_view LVMovieVisualBackgroundColorAttribute = "LVMovieVisualBackgroundColorAttribute";
inline constexpr std::string_view LVMovieVisualMovieBoxBackgroundColorAttribute
    = "LVMovieVisualMovieBoxBackgroundColorAttribute";
// Whether the box colour is drawn is a separate key from the colour, so setting
// LVMovieVisualMovieBoxBackgroundColorAttribute alone says nothing about this one.
inline constexpr std::string_view LVMovieVisualDrawsMovieBoxBackgroundColorAttribute
    = "LVMovieVisualDrawsMovieBoxBackgroundColorAttribute";
inline constexpr std::string_view LVMovieVisualMovieBoxIsOpaqueAttribute = "LVMovieVisualMovieBoxIsOpaqueAttribute";
inline constexpr std::string_view LVMovieMIMETypeAttribute = "LVMovieMIMETypeAttribute";
// Available and loaded ranges are distinct attributes, each with its own change notification name,
// so an observer that needs both has to register for both.
inline constexpr std::string_view LVMovieAvailableRangesAttribute = "LVMovieAvailableRangesAttribute";
inline constexpr std::string_view LVMovieLoadedRangesAttribute = "LVMovieLoadedRangesAttribute";
// The keys from here to LVMovieIsVRMovieAttribute belong together: they cover the view angles,
// movement, hotspots and nodes of a VR movie.
inline constexpr std::string_view LVMoviePanAngleAttribute = "LVMoviePanAngleAttribute";
inline constexpr std::string_view LVMovieTiltAngleAttribute = "LVMovieTiltAngleAttribute";
inline constexpr std::string_view LVMovieFieldOfViewAttribute = "LVMovieFieldOfViewAttribute";
inline constexpr std::string_view LVMoviePanTiltSpeedAttribute = "LVMoviePanTiltSpeedAttribute";
inline constexpr std::string_view LVMovieZoomRateAttribute = "LVMovieZoomRateAttribute";
inline constexpr std::string_view LVMovieHotspotsAreVisibleAttribute = "LVMovieHotspotsAreVisibleAttribute";
inline constexpr std::string_view LVMovieHotspotCountAttribute = "LVMovieHotspotCountAttribute";
inline constexpr std::string_view LVMovieNodeCountAttribute = "LVMovieNodeCountAttribute";
inline constexpr std::string_view LVMovieIsVRMovieAttribute = "LVMovieIsVRMovieAttribute";
inline constexpr std::string_view LVMoviePreferredTransformAttribute = "LVMoviePreferredTransformAttribute";
inline constexpr std::string_view LVMovieIsDRMProtectedAttribute = "LVMovieIsDRMProtectedAttribute";
inline constexpr std::string_view LVMovieIsDRMAuthorizedAttribute = "LVMovieIsDRMAuthorizedAttribute";
inline constexpr std::string_view LVMovieCanDRMInteractWithUserAttribute = "LVMovieCanDRMInteractWithUserAttribute";
// One letter apart from LVMovieUsesHardwareVideoDecoderAttribute: "Use ... IfAvailable" words a
// request, "Uses" a state. Check which is meant, since the compiler accepts either.
inline constexpr std::string_view LVMovieUseHardwareVideoDecoderIfAvailableAttribute
    = "LVMovieUseHardwareVideoDecoderIfAvailableAttribute";
inline constexpr std::string_view LVMovieUsesHardwareVideoDecoderAttribute = "LVMovieUsesHardwareVideoDecoderAttribute";
inline constexpr std::string_view LVMovieInteractivityFeaturesAttribute = "LVMovieInteractivityFeaturesAttribute";
inline constexpr std::string_view LVMovieVisualHueAttribute = "LVMovieVisualHueAttribute";
inline constexpr std::string_view LVMovieVisualSaturationAttribute = "LVMovieVisualSaturationAttribute";
inline constexpr std::string_view LVMovieVisualBrightnessAttribute = "LVMovieVisualBrightnessAttribute";
inline constexpr std::string_view LVMovieVisualContrastAttribute = "LVMovieVisualContrastAttribute";
inline constexpr std::string_view LVMovieWouldUseVisualContextAttribute = "LVMovieWouldUseVisualContextAttribute";
inline constexpr std::string_view LVMovieCompositingModeAttribute = "LVMovieCompositingModeAttribute";
// The LVMovieStdControllerDarkType and LVMovieVantrelControllerType strings near the end name
// controller types.
inline constexpr std::string_view LVMovieControllerTypeAttribute = "LVMovieControllerTypeAttribute";
inline constexpr std::string_view LVMovieChapterListAttribute = "LVMovieChapterListAttribute";
// The helper itself has this key; the name of its class has another,
// LVMovieMediaHelperClassNameAttribute, which is among the keys for opening.
inline constexpr std::string_view LVMovieMediaHelperAttribute = "LVMovieMediaHelperAttribute";
inline constexpr std::string_view LVMovieImageConsumersAttribute = "LVMovieImageConsumersAttribute";
// Starts with LVSecurityPolicy and not LVMovie, as several of the opening keys do, so code that
// picks out attributes by the prefix LVMovie would pass it over.
inline constexpr std::string_view LVSecurityPolicyBlockAllWiredActionsAttribute
    = "LVSecurityPolicyBlockAllWiredActionsAttribute";
inline constexpr std::string_view LVMovieLimitReadAheadAttribute = "LVMovieLimitReadAheadAttribute";

// Attributes that only say what to open, and how.
inline constexpr std::string_view LVMoviePasteboardAttribute = "LVMoviePasteboardAttribute";
// Names the data to open, whereas LVMovieDataSizeAttribute and LVMovieDataReferenceAttribute above
// are attributes of an open movie.
inline constexpr std::string_view LVMovieDataAttribute = "LVMovieDataAttribute";
inline constexpr std::string_view LVMovieFileOffsetAttribute = "LVMovieFileOffsetAttribute";
inline constexpr std::string_view LVMovieResolveDataRefsAttribute = "LVMovieResolveDataRefsAttribute";
inline constexpr std::string_view LVMovieAskUnresolvedDataRefsAttribute = "LVMovieAskUnresolvedDataRefsAttribute";
// Permission and requirement are separate keys: this one says that opening asynchronously is
// acceptable, and the next that it is demanded. Setting one doesn't set the other in a dictionary.
inline constexpr std::string_view LVMovieOpenAsyncOKAttribute = "LVMovieOpenAsyncOKAttribute";
inline constexpr std::string_view LVMovieOpenAsyncRequiredAttribute = "LVMovieOpenAsyncRequiredAttribute";
inline constexpr std::string_view LVMovieOpenForPlaybackAttribute = "LVMovieOpenForPlaybackAttribute";
inline constexpr std::string_view LVMovieIdleImportOKAttribute = "LVMovieIdleImportOKAttribute";
inline constexpr std::string_view LVSecurityPolicyZonePolicyAttribute = "LVSecurityPolicyZonePolicyAttribute";
inline constexpr std::string_view LVSecurityPolicySelfContainedAttribute = "LVSecurityPolicySelfContainedAttribute";
inline constexpr std::string_view LVSecurityPolicyNoCrossSiteAttribute = "LVSecurityPolicyNoCrossSiteAttribute";
// This key and the next two differ only in direction: remote to local, local to remote, local to
// local. Swapping them compiles without complaint, so read the order of the words closely.
inline constexpr std::string_view LVSecurityPolicyNoRemoteToLocalSiteAttribute
    = "LVSecurityPolicyNoRemoteToLocalSiteAttribute";
inline constexpr std::string_view LVSecurityPolicyNoLocalToRemoteSiteAttribute
    = "LVSecurityPolicyNoLocalToRemoteSiteAttribute";
inline constexpr std::string_view LVSecurityPolicyNoLocalToLocalSiteAttribute
    = "LVSecurityPolicyNoLocalToLocalSiteAttribute";
inline constexpr std::string_view LVMovieRemoteUIClientAttribute = "LVMovieRemoteUIClientAttribute";
inline constexpr std::string_view LVMovieEnableForkedH264DecodingAttribute = "LVMovieEnableForkedH264DecodingAttribute";
inline constexpr std::string_view LVMovieAllowPersistentCacheAttribute = "LVMovieAllowPersistentCacheAttribute";
inline constexpr std::string_view LVMovieDataHandlerSyncReadTimeoutAttribute
    = "LVMovieDataHandlerSyncReadTimeoutAttribute";
inline constexpr std::string_view LVMoviePreventExternalURLLinksAttribute = "LVMoviePreventExternalURLLinksAttribute";
inline constexpr std::string_view LVMoviePreventRefMoviesAttribute = "LVMoviePreventRefMoviesAttribute";
inline constexpr std::string_view LVMovieMovieStructureAvailableCallbackAttribute
    = "LVMovieMovieStructureAvailableCallbackAttribute";
inline constexpr std::string_view LVMovieAllowDRMContentAttribute = "LVMovieAllowDRMContentAttribute";
inline constexpr std::string_view LVMovieDontInteractWithUserAttribute = "LVMovieDontInteractWithUserAttribute";
inline constexpr std::string_view LVMovieKeyframePlaybackThresholdRateAttribute
    = "LVMovieKeyframePlaybackThresholdRateAttribute";
inline constexpr std::string_view LVMovieImportSampleDurationAttribute = "LVMovieImportSampleDurationAttribute";
inline constexpr std::string_view LVMovieImportTimeScaleAttribute = "LVMovieImportTimeScaleAttribute";
// Holds a run loop, and LVMovieInitializingThreadAttribute a thread. The shorter name isn't a
// prefix of this one as a whole string, since both end in Attribute, but the two are easy to
// confuse.
inline constexpr std::string_view LVMovieInitializingThreadRunLoopAttribute
    = "LVMovieInitializingThreadRunLoopAttribute";
inline constexpr std::string_view LVMovieInitializingThreadAttribute = "LVMovieInitializingThreadAttribute";
inline constexpr std::string_view LVMovieWillMigrateToMainThreadAttribute = "LVMovieWillMigrateToMainThreadAttribute";
inline constexpr std::string_view LVMovieMediaHelperClassNameAttribute = "LVMovieMediaHelperClassNameAttribute";

// Notifications, which a movie posts with itself as sender.
inline constexpr std::string_view LVMovieApertureModeDidChangeNotification = "LVMovieApertureModeDidChangeNotification";
// Carries no value in its name or string: a notification name only says what changed, and its
// details, where there are any, come under the user information keys below.
inline constexpr std::string_view LVMovieAvailableRangesDidChangeNotification
    = "LVMovieAvailableRangesDidChangeNotification";
inline constexpr std::string_view LVMovieBackgroundColorDidChangeNotification
    = "LVMovieBackgroundColorDidChangeNotification";
inline constexpr std::string_view LVMovieBalanceDidChangeNotification = "LVMovieBalanceDidChangeNotification";
inline constexpr std::string_view LVMovieBassDidChangeNotification = "LVMovieBassDidChangeNotification";
inline constexpr std::string_view LVMovieBoxIsOpaqueDidChangeNotification = "LVMovieBoxIsOpaqueDidChangeNotification";
// Concerns the chapter, and LVMovieChapterListDidChangeNotification the list of chapters.
// Observing one name doesn't bring the other.
inline constexpr std::string_view LVMovieChapterDidChangeNotification = "LVMovieChapterDidChangeNotification";
inline constexpr std::string_view LVMovieChapterListDidChangeNotification = "LVMovieChapterListDidChangeNotification";
// Posting is switched by setPostsClosedCaptionDidChangeNotifications: selecting a closed caption
// track turns it on, and deselecting one turns it off.
inline constexpr std::string_view LVMovieClosedCaptionDidChangeNotification
    = "LVMovieClosedCaptionDidChangeNotification";
inline constexpr std::string_view LVMovieCompositingModeDidChangeNotification
    = "LVMovieCompositingModeDidChangeNotification";
inline constexpr std::string_view LVMovieControllerDidChangeNotification = "LVMovieControllerDidChangeNotification";
inline constexpr std::string_view LVMovieDidEndNotification = "LVMovieDidEndNotification";
// Posted by deselectAlternateGroupTrack once change notifications are off and the captions hidden,
// so an observer can take it as the end of the changes and clear what it shows. Nothing is posted
// if the track was already disabled.
inline constexpr std::string_view LVMovieDidSuspendClosedCaptionChangeNotification
    = "LVMovieDidSuspendClosedCaptionChangeNotification";
// The counterpart for subtitles, posted last in the same way. Sound and text tracks have no such
// notification; deselecting a sound track mutes it instead.
inline constexpr std::string_view LVMovieDidSuspendSubtitleChangeNotification
    = "LVMovieDidSuspendSubtitleChangeNotification";
inline constexpr std::string_view LVMovieDrawsMovieBoxBackgroundColorDidChangeNotification
    = "LVMovieDrawsMovieBoxBackgroundColorDidChangeNotification";
inline constexpr std::string_view LVMovieEditabilityDidChangeNotification = "LVMovieEditabilityDidChangeNotification";
inline constexpr std::string_view LVMovieEditedNotification = "LVMovieEditedNotification";
inline constexpr std::string_view LVMovieImageConsumersDidChangeNotification
    = "LVMovieImageConsumersDidChangeNotification";
// The one name in this list that announces a change to come. Its partner above tells of the same
// change afterwards, so an observer that must let go of something beforehand needs this one.
inline constexpr std::string_view LVMovieImageConsumersWillChangeNotification
    = "LVMovieImageConsumersWillChangeNotification";
inline constexpr std::string_view LVMovieLoadStateDidChangeNotification = "LVMovieLoadStateDidChangeNotification";
inline constexpr std::string_view LVMovieLoadedRangesDidChangeNotification = "LVMovieLoadedRangesDidChangeNotification";
inline constexpr std::string_view LVMovieLoopModeDidChangeNotification = "LVMovieLoopModeDidChangeNotification";
inline constexpr std::string_view LVMovieMediaHelperDidChangeNotification = "LVMovieMediaHelperDidChangeNotification";
inline constexpr std::string_view LVMovieMessageStringPostedNotification = "LVMovieMessageStringPostedNotification";
inline constexpr std::string_view LVMovieMovieBoxBackgroundColorDidChangeNotification
    = "LVMovieMovieBoxBackgroundColorDidChangeNotification";
inline constexpr std::string_view LVMovieMutedDidChangeNotification = "LVMovieMutedDidChangeNotification";
inline constexpr std::string_view LVMovieNaturalSizeDidChangeNotification = "LVMovieNaturalSizeDidChangeNotification";
inline constexpr std::string_view LVMovieRateDidChangeNotification = "LVMovieRateDidChangeNotification";
inline constexpr std::string_view LVMovieSelectionDidChangeNotification = "LVMovieSelectionDidChangeNotification";
inline constexpr std::string_view LVMovieSizeDidChangeNotification = "LVMovieSizeDidChangeNotification";
// Has a user information key below, LVMovieStatusStringNotificationParameter.
// LVMovieMessageStringPostedNotification is a separate name, and no key here is named after it.
inline constexpr std::string_view LVMovieStatusStringPostedNotification = "LVMovieStatusStringPostedNotification";
inline constexpr std::string_view LVMovieSubtitleDidChangeNotification = "LVMovieSubtitleDidChangeNotification";
inline constexpr std::string_view LVMovieTimeDidChangeNotification = "LVMovieTimeDidChangeNotification";
inline constexpr std::string_view LVMovieTimedMetadataNotification = "LVMovieTimedMetadataNotification";
inline constexpr std::string_view LVMovieTrebleDidChangeNotification = "LVMovieTrebleDidChangeNotification";
inline constexpr std::string_view LVMovieVolumeDidChangeNotification = "LVMovieVolumeDidChangeNotification";
inline constexpr std::string_view LVMovieWouldUseVisualContextDidChangeNotification
    = "LVMovieWouldUseVisualContextDidChangeNotification";

// Keys of notifications' user information.
inline constexpr std::string_view LVMovieClosedCaptionNotificationCommandDataParameter
    = "LVMovieClosedCaptionNotificationCommandDataParameter";
// The command and its data have separate keys, which differ only by the word Data.
inline constexpr std::string_view LVMovieClosedCaptionNotificationCommandParameter
    = "LVMovieClosedCaptionNotificationCommandParameter";
// This key is the notification's name with Parameter added, but that is no general rule:
// LVMovieStatusStringPostedNotification goes with LVMovieStatusStringNotificationParameter,
// without Posted. Use the constants and don't build keys from notification names.
inline constexpr std::string_view LVMovieRateDidChangeNotificationParameter
    = "LVMovieRateDidChangeNotificationParameter";
inline constexpr std::string_view LVMovieStatusStringNotificationParameter = "LVMovieStatusStringNotificationParameter";
inline constexpr std::string_view LVMovieSubtitleNotificationAttributedStringParameter
    = "LVMovieSubtitleNotificationAttributedStringParameter";
inline constexpr std::string_view LVMovieTimedMetadataNotificationDataParameter
    = "LVMovieTimedMetadataNotificationDataParameter";
inline constexpr std::string_view LVMovieTimedMetadataNotificationKeyParameter
    = "LVMovieTimedMetadataNotificationKeyParameter";
inline constexpr std::string_view LVMovieTimedMetadataNotificationNamespaceParameter
    = "LVMovieTimedMetadataNotificationNamespaceParameter";
// A fourth key beside those for data, key and namespace, and not a common prefix of them: the
// others have their own word before Parameter.
inline constexpr std::string_view LVMovieTimedMetadataNotificationParameter
    = "LVMovieTimedMetadataNotificationParameter";

// Keys for `writeToFile`.
inline constexpr std::string_view LVMovieExport = "LVMovieExport";
// Begins with the whole of LVMovieExport, so compare keys in full; a prefix test for that key
// would match this one too.
inline constexpr std::string_view LVMovieExportSize = "LVMovieExportSize";
inline constexpr std::string_view LVMovieFlatten = "LVMovieFlatten";

// Keys for `frameImageAtTime`, and the values of `LVMovieFrameImageType`.
inline constexpr std::string_view LVMovieFrameImageCloneMovie = "LVMovieFrameImageCloneMovie";
inline constexpr std::string_view LVMovieFrameImageDeinterlaceFields = "LVMovieFrameImageDeinterlaceFields";
inline constexpr std::string_view LVMovieFrameImageHighQuality = "LVMovieFrameImageHighQuality";
inline constexpr std::string_view LVMovieFrameImageOpenGLContext = "LVMovieFrameImageOpenGLContext";
inline constexpr std::string_view LVMovieFrameImagePixelFormat = "LVMovieFrameImagePixelFormat";
inline constexpr std::string_view LVMovieFrameImagePreviousKeyframeOK = "LVMovieFrameImagePreviousKeyframeOK";
// Not the same key as LVMovieFrameImageType, to which the type constants below belong.
inline constexpr std::string_view LVMovieFrameImageRepresentationsType = "LVMovieFrameImageRepresentationsType";
inline constexpr std::string_view LVMovieFrameImageSessionMode = "LVMovieFrameImageSessionMode";
inline constexpr std::string_view LVMovieFrameImageSingleField = "LVMovieFrameImageSingleField";
inline constexpr std::string_view LVMovieFrameImageSize = "LVMovieFrameImageSize";
inline constexpr std::string_view LVMovieFrameImageType = "LVMovieFrameImageType";
// From here to LVMovieFrameImageTypeZKImage the string is just the type's name, "DWImageRef" and
// not the constant's name. These are values to store under LVMovieFrameImageType, not keys.
inline constexpr std::string_view LVMovieFrameImageTypeDWImageRef = "DWImageRef";
inline constexpr std::string_view LVMovieFrameImageTypePXOpenGLTextureRef = "PXOpenGLTextureRef";
inline constexpr std::string_view LVMovieFrameImageTypePXPixelBufferRef = "PXPixelBufferRef";
inline constexpr std::string_view LVMovieFrameImageTypeSBImage = "SBImage";
inline constexpr std::string_view LVMovieFrameImageTypeZKImage = "ZKImage";

// Keys of chapters, album artwork and sound devices.
inline constexpr std::string_view LVMovieAlbumArtworkData = "LVMovieAlbumArtworkData";
inline constexpr std::string_view LVMovieAlbumArtworkType = "LVMovieAlbumArtworkType";
// Ends in Attribute but is a key for sound devices, kept apart from the attributes of a movie
// above.
inline constexpr std::string_view LVMovieAudioChannelsAttribute = "LVMovieAudioChannelsAttribute";
inline constexpr std::string_view LVMovieChapterEndTime = "LVMovieChapterEndTime";
inline constexpr std::string_view LVMovieChapterName = "LVMovieChapterName";
inline constexpr std::string_view LVMovieChapterStartTime = "LVMovieChapterStartTime";
// Likewise a chapter key in spite of its ending.
inline constexpr std::string_view LVMovieChapterTargetTrackAttribute = "LVMovieChapterTargetTrackAttribute";

// Keys of `alternatesForMediaType`.
inline constexpr std::string_view LVAlternates_AlternateTrack = "LVAlternates_AlternateTrack";
// Holds the track's first reference of type "fall".
inline constexpr std::string_view LVAlternates_FallbackTrack = "LVAlternates_FallbackTrack";
// Holds the described track itself, which can be passed on to selectAlternateGroupTrack.
inline constexpr std::string_view LVAlternates_LVTrack = "LVAlternates_LVTrack";
// Present when the track's ISO language code isn't 0, and holds that code as a string.
inline constexpr std::string_view LVAlternates_LanguageCodeEncoding_ISO_639_2T
    = "LVAlternates_LanguageCodeEncoding_ISO_639_2T";
inline constexpr std::string_view LVAlternates_LanguageCodeEncoding_RFC_4646
    = "LVAlternates_LanguageCodeEncoding_RFC_4646";
// Present only when the ISO code isn't 0 and the language number lies from 1 to 1023. A track with
// language 1024 has to be read through the ISO key.
inline constexpr std::string_view LVAlternates_LanguageCodeEncoding_TarnType_LangCode
    = "LVAlternates_LanguageCodeEncoding_TarnType_LangCode";
// Holds an array of the encoding keys above, in order: first the TarnType or ISO one, if there is
// a language code, then the RFC 4646 one. An element such as
// LVAlternates_LanguageCodeEncoding_ISO_639_2T is to be used as a key into the same dictionary.
inline constexpr std::string_view LVAlternates_LanguageCodeNativeEncoding = "LVAlternates_LanguageCodeNativeEncoding";
// Tells whether automatic selection passes the track over. Such a track is still listed, and
// selectAlternateGroupTrack accepts it.
inline constexpr std::string_view LVAlternates_TrackIsAutoExcluded = "LVAlternates_TrackIsAutoExcluded";

// For `tracksWithCharacteristic`.
inline constexpr std::string_view LVMediaCharacteristicAudio = "LVMediaCharacteristicAudio";
inline constexpr std::string_view LVMediaCharacteristicVisual = "LVMediaCharacteristicVisual";

// Mode strings are the first four letters of the mode. Classic and clean share "cl" and "a" or "e"
// tells them apart, so compare the whole string.
inline constexpr std::string_view LVMovieApertureModeClassic = "clas";
inline constexpr std::string_view LVMovieApertureModeClean = "clea";
inline constexpr std::string_view LVMovieApertureModeEncodedPixels = "enco";
inline constexpr std::string_view LVMovieApertureModeProduction = "prod";

// Begins with the whole of LVMovieVantrelControllerType, "Vantrel", so a prefix test for that type
// would match this one too. Compare for equality.
inline constexpr std::string_view LVMovieStdControllerDarkType = "Vantrelstd";
inline constexpr std::string_view LVMovieVantrelControllerType = "Vantrel";

// Names a type of pasteboard content, unlike LVMoviePasteboardAttribute, which is a key for
// opening a movie.
inline constexpr std::string_view LVMoviePasteboardType = "LVMoviePasteboardType";
// The space and the hexadecimal digits are part of the type's name, which is matched as text:
// changing the case of a digit would make it another type.
inline constexpr std::string_view LVTervinMoviePasteboardType = "ClipweaveFlavorType 0x6D6F6F76";

} // namespace lumavex

/*
 * Names the string keys for a track's attributes, and the names of the notifications about changes
 * to its sound settings. Each constant is a constexpr view of a literal that spells the constant's
 * own name, so a key reads the same in a printed dictionary as in the source. Being inline, the
 * constants have one definition however many sources include them. The literals live as long as
 * the program, so a copied view stays valid.
 */
#pragma once

#include <string_view>

namespace lumavex {

// TrackAttributeTable.cpp says which attributes can be set.
inline constexpr std::string_view LVTrackAudioBassAttribute = "LVTrackAudioBassAttribute";
// Gain has an attribute key but no DidChange name at the end of this list, where bass, treble,
// muting, balance and volume each have one. Code that follows changes by notification finds no
// name for gain here.
inline constexpr std::string_view LVTrackAudioGainAttribute = "LVTrackAudioGainAttribute";
inline constexpr std::string_view LVTrackAudioIsMutedAttribute = "LVTrackAudioIsMutedAttribute";
inline constexpr std::string_view LVTrackAudioTrebleAttribute = "LVTrackAudioTrebleAttribute";
inline constexpr std::string_view LVTrackBalanceAttribute = "LVTrackBalanceAttribute";
inline constexpr std::string_view LVTrackBoundsAttribute = "LVTrackBoundsAttribute";
inline constexpr std::string_view LVTrackCanDRMInteractWithUserAttribute = "LVTrackCanDRMInteractWithUserAttribute";
inline constexpr std::string_view LVTrackChapterlistAttribute = "LVTrackChapterlistAttribute";
inline constexpr std::string_view LVTrackContentsAttribute = "LVTrackContentsAttribute";
inline constexpr std::string_view LVTrackCreationTimeAttribute = "LVTrackCreationTimeAttribute";
inline constexpr std::string_view LVTrackDeinterlaceVideoAttribute = "LVTrackDeinterlaceVideoAttribute";
inline constexpr std::string_view LVTrackDimensionsAttribute = "LVTrackDimensionsAttribute";
inline constexpr std::string_view LVTrackDisplayNameAttribute = "LVTrackDisplayNameAttribute";
inline constexpr std::string_view LVTrackEnabledAttribute = "LVTrackEnabledAttribute";
inline constexpr std::string_view LVTrackFormatSummaryAttribute = "LVTrackFormatSummaryAttribute";
// The value must stay the exact spelling of the name, also where the line is broken in two: keys
// are plain text, and a typing slip compiles and then simply matches no attribute.
inline constexpr std::string_view LVTrackHasApertureModeDimensionsAttribute
    = "LVTrackHasApertureModeDimensionsAttribute";
inline constexpr std::string_view LVTrackHasAudioAttribute = "LVTrackHasAudioAttribute";
inline constexpr std::string_view LVTrackHighQualityVideoAttribute = "LVTrackHighQualityVideoAttribute";
inline constexpr std::string_view LVTrackHrefAttribute = "LVTrackHrefAttribute";
inline constexpr std::string_view LVTrackIDAttribute = "LVTrackIDAttribute";
inline constexpr std::string_view LVTrackIsChapterTrackAttribute = "LVTrackIsChapterTrackAttribute";
inline constexpr std::string_view LVTrackIsDRMAuthorizedAttribute = "LVTrackIsDRMAuthorizedAttribute";
inline constexpr std::string_view LVTrackIsDRMProtectedAttribute = "LVTrackIsDRMProtectedAttribute";
inline constexpr std::string_view LVTrackIsVisualAttribute = "LVTrackIsVisualAttribute";
inline constexpr std::string_view LVTrackLanguageAttribute = "LVTrackLanguageAttribute";
inline constexpr std::string_view LVTrackLayerAttribute = "LVTrackLayerAttribute";
inline constexpr std::string_view LVTrackMaskAttribute = "LVTrackMaskAttribute";
inline constexpr std::string_view LVTrackMatrixAttribute = "LVTrackMatrixAttribute";
inline constexpr std::string_view LVTrackMediaSubTypeAttribute = "LVTrackMediaSubTypeAttribute";
inline constexpr std::string_view LVTrackMediaTypeAttribute = "LVTrackMediaTypeAttribute";
// This key and LVTrackMediaTypeAttribute share their first 16 characters, so keys have to be
// compared whole. Comparing string_views does that, by content and not by address, so a key built
// at run time works as well as the constant.
inline constexpr std::string_view LVTrackMediaTypeInMediaAttribute = "LVTrackMediaTypeInMediaAttribute";
inline constexpr std::string_view LVTrackModificationTimeAttribute = "LVTrackModificationTimeAttribute";
inline constexpr std::string_view LVTrackNeverPurgeTrackAttribute = "LVTrackNeverPurgeTrackAttribute";
inline constexpr std::string_view LVTrackOperationColorAttribute = "LVTrackOperationColorAttribute";
inline constexpr std::string_view LVTrackPositionAttribute = "LVTrackPositionAttribute";
inline constexpr std::string_view LVTrackPreloadRangeAttribute = "LVTrackPreloadRangeAttribute";
inline constexpr std::string_view LVTrackPreloadTrackAttribute = "LVTrackPreloadTrackAttribute";
inline constexpr std::string_view LVTrackRangeAttribute = "LVTrackRangeAttribute";
inline constexpr std::string_view LVTrackScaledBoundsAttribute = "LVTrackScaledBoundsAttribute";
inline constexpr std::string_view LVTrackSingleFieldVideoAttribute = "LVTrackSingleFieldVideoAttribute";
inline constexpr std::string_view LVTrackSourceDimensionsAttribute = "LVTrackSourceDimensionsAttribute";
inline constexpr std::string_view LVTrackSourcePositionAttribute = "LVTrackSourcePositionAttribute";
inline constexpr std::string_view LVTrackTimeScaleAttribute = "LVTrackTimeScaleAttribute";
inline constexpr std::string_view LVTrackTransferModeAttribute = "LVTrackTransferModeAttribute";
inline constexpr std::string_view LVTrackUsageInMovieAttribute = "LVTrackUsageInMovieAttribute";
inline constexpr std::string_view LVTrackUsageInPosterAttribute = "LVTrackUsageInPosterAttribute";
inline constexpr std::string_view LVTrackUsageInPreviewAttribute = "LVTrackUsageInPreviewAttribute";
inline constexpr std::string_view LVTrackVolumeAttribute = "LVTrackVolumeAttribute";

// These names can't be derived from the attribute keys by swapping the ending:
// LVTrackAudioBassAttribute goes with LVTrackBassDidChangeNotification, without Audio, and
// LVTrackAudioIsMutedAttribute with LVTrackMutedDidChangeNotification, without AudioIs. Only
// balance and volume have the same stem in both. Code that maps one to the other needs an explicit
// table.
inline constexpr std::string_view LVTrackBalanceDidChangeNotification = "LVTrackBalanceDidChangeNotification";
inline constexpr std::string_view LVTrackBassDidChangeNotification = "LVTrackBassDidChangeNotification";
inline constexpr std::string_view LVTrackMutedDidChangeNotification = "LVTrackMutedDidChangeNotification";
inline constexpr std::string_view LVTrackTrebleDidChangeNotification = "LVTrackTrebleDidChangeNotification";
inline constexpr std::string_view LVTrackVolumeDidChangeNotification = "LVTrackVolumeDidChangeNotification";

} // namespace lumavex

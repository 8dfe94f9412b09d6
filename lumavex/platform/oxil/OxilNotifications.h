#pragma once

#include <string_view>

namespace lumavex {

// The engine's notifications. They are posted through the default centre, in order, on a queue of the
// engine's; never from within a call to the engine.

// From a player.

inline constexpr std::string_view kOxilPlayerNotification_RateDidChange = "OxilPlayerRateDidChange";
inline constexpr std::string_view kOxilPlayerParameter_Rate = "Rate";
inline constexpr std::string_view kOxilPlayerNotification_VolumeDidChange = "OxilPlayerVolumeDidChange";

inline constexpr std::string_view kOxilPlayerNotification_SubtitleChanged = "OxilPlayerSubtitleChanged";
/// An OxilSubtitleSample::Text; absent when the subtitle is cleared.
inline constexpr std::string_view kOxilPlayerParameter_SubtitleContent = "SubtitleContent";
/// Clearing a forced subtitle is itself forced.
inline constexpr std::string_view kOxilPlayerParameter_SubtitleIsForced = "Forced";

inline constexpr std::string_view kOxilPlayerNotification_ClosedCaptionCommand = "OxilPlayerClosedCaptionCommand";
/// An OxilCaptionCommand.
inline constexpr std::string_view kOxilPlayerParameter_CaptionCommand = "Command";
/// The bytes of an OxilCaptionCommandData, if the command has any.
inline constexpr std::string_view kOxilPlayerParameter_CaptionCommandData = "CommandData";

/// When another chapter track is chosen, so that the chapters have other names. Its object is the
/// playback item rather than the player.
inline constexpr std::string_view kOxilPlayerNotification_ChapterNameChanged = "OxilPlayerChapterNameChanged";

inline constexpr std::string_view kOxilPlayerNotification_TimedMetadata = "OxilPlayerTimedMetadata";
/// What `OxilTimedMetadataValues` gives.
inline constexpr std::string_view kOxilPlayerTimedMetadataNotificationKey_ValueArray = "ValueArray";

// From a playback item.

inline constexpr std::string_view kOxilPlaybackItemNotification_TimeJumped = "OxilPlaybackItemTimeJumped";
/// In either direction.
inline constexpr std::string_view kOxilPlaybackItemNotification_DidPlayToTheEnd = "OxilPlaybackItemDidPlayToTheEnd";
inline constexpr std::string_view kOxilPlaybackItemNotification_DimensionsChanged = "OxilPlaybackItemDimensionsChanged";
inline constexpr std::string_view kOxilPlaybackItemNotification_TimebaseChanged = "OxilPlaybackItemTimebaseChanged";
inline constexpr std::string_view kOxilPlaybackItemNotification_SeekableRangeChanged
    = "OxilPlaybackItemSeekableRangeChanged";
inline constexpr std::string_view kOxilPlaybackItemNotification_PlayableRangeChanged
    = "OxilPlaybackItemPlayableRangeChanged";

/// On joining the play queue.
inline constexpr std::string_view kOxilPlaybackItemNotification_ReadyForPlayback = "OxilPlaybackItemReadyForPlayback";
inline constexpr std::string_view kOxilPlaybackItemNotification_ItemWasRemovedFromPlayQueue
    = "OxilPlaybackItemWasRemovedFromPlayQueue";
/// These three come while the item is in the play queue. A local file is likely to keep up from the start.
inline constexpr std::string_view kOxilPlaybackItemNotification_StreamLikelyToKeepUp
    = "OxilPlaybackItemStreamLikelyToKeepUp";
inline constexpr std::string_view kOxilPlaybackItemNotification_StreamUnlikelyToKeepUp
    = "OxilPlaybackItemStreamUnlikelyToKeepUp";
inline constexpr std::string_view kOxilPlaybackItemNotification_StreamRanDry = "OxilPlaybackItemStreamRanDry";

inline constexpr std::string_view kOxilPlaybackItemNotification_FailedToBecomeReadyForInspection
    = "OxilPlaybackItemFailedToBecomeReadyForInspection";
/// Also when a download breaks off, or playing comes to samples that can't be read.
inline constexpr std::string_view kOxilPlaybackItemNotification_FailedToBecomeReadyForPlayback
    = "OxilPlaybackItemFailedToBecomeReadyForPlayback";
/// The status, which both failures carry and no other notification does.
inline constexpr std::string_view kOxilPlaybackItemParameter_Result = "Result";

} // namespace lumavex

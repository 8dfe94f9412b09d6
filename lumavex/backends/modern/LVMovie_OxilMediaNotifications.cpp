/*
 * Turns the engine's notifications into movie notifications and keeps the load state.
 * `_registerForPropertyChanges` ties each engine notification to a handler. A handler copies what
 * it needs and passes it to the opening thread through `post` or `performOnInitializingThread`;
 * the timebase change alone is posted on the spot. For loading, the handler chooses a state,
 * `_setLoadState` records it and wakes waiters, and `_postLoadStateChangedNotificationAndAutoplay`
 * tells the observers and starts a play that was waiting.
 */
#include <lumavex/backends/modern/LVMovie_OxilMedia.h>
#include <lumavex/backends/modern/PelloroSubtitles.h>
#include <lumavex/core/LVError.h>
#include <lumavex/platform/oxil/OxilTimedMetadata.h>

namespace lumavex {

// Needs a player with its item already in `_engine`, since it dereferences the player. The caller
// must not hold `_mutex`, which is taken below and is not recursive.
void LVMovie_OxilMedia::_registerForPropertyChanges()
{
    using Self = LVMovie_OxilMedia;
    const ZKObject* player = _engine.player.get();
    const ZKObject* item = _engine.player->playbackItem().get();
    // Each row names the sender too, so that notifications from other players and items do not
    // reach this helper. A new engine notification needs a row here and a handler that keeps to
    // the thread rules.
    const struct {
        std::string_view name;
        const ZKObject* sender;
        void (Self::*handler)(const ZKNotification&);
    } listeners[] = {
        {kOxilPlayerNotification_RateDidChange, player, &Self::lvOMMovieRateDidChange},
        {kOxilPlayerNotification_VolumeDidChange, player, &Self::lvOMMovieVolumeDidChange},
        {kOxilPlayerNotification_SubtitleChanged, player, &Self::lvOMMovieSubtitleDidChange},
        {kOxilPlayerNotification_ClosedCaptionCommand, player, &Self::lvOMMovieClosedCaptionDidChange},
        {kOxilPlayerNotification_TimedMetadata, player, &Self::lvOMMovieTimedMetadataDidChange},
        {kOxilPlaybackItemNotification_TimeJumped, item, &Self::lvOMMovieTimeDidChange},
        {kOxilPlaybackItemNotification_DidPlayToTheEnd, item, &Self::lvOMMovieDidPlayToTheEnd},
        {kOxilPlaybackItemNotification_FailedToBecomeReadyForInspection, item, &Self::lvOMMovieLoadStateDidChange},
        {kOxilPlaybackItemNotification_ReadyForPlayback, item, &Self::lvOMMovieLoadStateDidChange},
        {kOxilPlaybackItemNotification_FailedToBecomeReadyForPlayback, item, &Self::lvOMMovieLoadStateDidChange},
        {kOxilPlaybackItemNotification_ItemWasRemovedFromPlayQueue, item, &Self::lvOMMovieLoadStateDidChange},
        {kOxilPlaybackItemNotification_StreamLikelyToKeepUp, item, &Self::lvOMMovieLoadStateDidChange},
        {kOxilPlaybackItemNotification_StreamUnlikelyToKeepUp, item, &Self::lvOMMovieLoadStateDidChange},
        {kOxilPlaybackItemNotification_StreamRanDry, item, &Self::lvOMMovieLoadStateDidChange},
        {kOxilPlaybackItemNotification_DimensionsChanged, item, &Self::lvOMMovieNaturalSizeDidChange},
        // The player's notification, which names the item that it is about.
        {kOxilPlayerNotification_ChapterNameChanged, item, &Self::lvOMMovieChapterDidChange},
        {kOxilPlaybackItemNotification_TimebaseChanged, item, &Self::lvOMMovieTimebaseDidChange},
        {kOxilPlaybackItemNotification_SeekableRangeChanged, item, &Self::lvOMMovieSeekableRangeDidChange},
        {kOxilPlaybackItemNotification_PlayableRangeChanged, item, &Self::lvOMMoviePlayableRangeDidChange},
    };

    auto& center = ZKNotificationCenter::defaultCenter();
    // Handlers can start on other threads as soon as the first row is registered. One that needs
    // `_mutex` then waits until the whole list is stored.
    std::scoped_lock lock(_mutex);
    for (const auto& [name, sender, handler] : listeners)
        _engine.observations.push_back(center.addObserver(name, sender, weakly(this, handler)));
    // The sender is the opening thread itself, so the end of some other thread does not count.
    _engine.observations.push_back(center.addObserver(
        ZKThreadWillExitNotification, _initializingThread, weakly(this, &Self::_initializingThreadWillExit)));
}

void LVMovie_OxilMedia::post(std::string_view name, Dictionary userInfo, bool delays)
{
    // Reads only a constant member, so it needs no lock and can be called from an engine thread.
    postMovieNotificationName(name, std::move(userInfo), *_initializingThread, delays);
}

// The work receives the helper as its argument. Lambdas should use that and not capture `this`,
// because they run later, when the helper may be gone.
void LVMovie_OxilMedia::performOnInitializingThread(std::function<void(LVMovie_OxilMedia&)> work)
{
    _initializingThread->perform(weakly(this, std::move(work)), notificationModes());
}

// Load states

void LVMovie_OxilMedia::lvOMMovieLoadStateDidChange(const ZKNotification& notification)
{
    const std::string& name = notification.name;
    if (name == kOxilPlaybackItemNotification_ReadyForPlayback) {
        // Readiness is not a load state: it wakes a waiter but posts nothing. The flag is set
        // under the lock so that a waiter cannot miss it between testing its condition and going
        // to sleep.
        std::scoped_lock lock(_mutex);
        _isReadyForPlayback = true;
        _readinessDidChange.notify_all();
    } else if (name == kOxilPlaybackItemNotification_StreamLikelyToKeepUp) {
        _setLoadState(LVMovieLoadStatePlaythroughOK);
    } else if (const Value& result = notification.userInfo[kOxilPlaybackItemParameter_Result]; !result.isNil()) {
        // Decided by the presence of a result and not by the name, so each remaining notification
        // that carries one counts as a failure. The same notification without a result is treated
        // as a stall below.
        _setLoadState(LVMovieLoadStateError, result.intValue());
    } else {
        // Running dry also arms a restart, which the milder warning of a slow stream does not.
        // Whether the movie is playing is asked on the opening thread, and that work is queued
        // ahead of the state change below.
        if (name == kOxilPlaybackItemNotification_StreamRanDry)
            performOnInitializingThread([](LVMovie_OxilMedia& self) {
                if (self.isPlaying())
                    self._playWhenReady = true;
            });
        // A stall can lower the state but not raise it: playthrough drops to playable, while a
        // movie that is still loading stays as it is.
        _setLoadState(std::min(loadState(), LVMovieLoadStatePlayable));
    }
}

void LVMovie_OxilMedia::_setLoadState(std::int64_t state, Errstat errorCode)
{
    {
        std::scoped_lock lock(_mutex);
        // A repeated state ends here, so observers are not told twice. Test and store share one
        // lock; otherwise two threads could both pass the test, and a late stall could overwrite a
        // failure.
        if (_loadState == LVMovieLoadStateError || _loadState == state)
            return;
        // The code is stored before the state because `loadStateError` reads both without the
        // lock. Once it sees a failure, the matching code has to be there.
        _loadStateErrorCode.store(errorCode);
        _loadState = state;
        // Failure has to wake waiters too, or one that waits for readiness would sleep on after
        // the movie has failed.
        _readinessDidChange.notify_all();
    }
    // The lock is released by now. That matters because observers run inside the post when this is
    // the opening thread, and they may call methods that take `_mutex`.
    if (_initializingThread->isCurrent())
        _postLoadStateChangedNotificationAndAutoplay();
    else
        performOnInitializingThread(&LVMovie_OxilMedia::_postLoadStateChangedNotificationAndAutoplay);
}

void LVMovie_OxilMedia::_postLoadStateChangedNotificationAndAutoplay()
{
    // Observers hear of the change before a waiting play is tried. If this call was queued, the
    // state may have moved on since; the notification names no state, so observers read the
    // current one.
    postMovieNotificationName(LVMovieLoadStateDidChangeNotification);
    if (_playWhenReady)
        autoplay(_playWhenReadyRate);
}

std::shared_ptr<ZKError> LVMovie_OxilMedia::loadStateError()
{
    // The code means something only in the failed state, the one below zero. In other states the
    // answer is null.
    return _loadState < 0 ? LVErrorFromErrstat(_loadStateErrorCode) : nullptr;
}

// What the player and the item do

void LVMovie_OxilMedia::lvOMMovieRateDidChange(const ZKNotification& notification)
{
    // The rate comes from the notification and not from the player, whose rate may have changed
    // again by the time this is delivered.
    post(LVMovieRateDidChangeNotification,
        {{LVMovieRateDidChangeNotificationParameter, notification.userInfo[kOxilPlayerParameter_Rate]}}, true);
}

void LVMovie_OxilMedia::lvOMMovieVolumeDidChange(const ZKNotification&)
{
    post(LVMovieVolumeDidChangeNotification, {}, true);
}

void LVMovie_OxilMedia::lvOMMovieTimeDidChange(const ZKNotification&)
{
    post(LVMovieTimeDidChangeNotification, {}, true);
    // A jump in time can land in another chapter, so the chapter is checked as well.
    performOnInitializingThread(&LVMovie_OxilMedia::_checkForChapterChanges);
}

void LVMovie_OxilMedia::lvOMMovieDidPlayToTheEnd(const ZKNotification&)
{
    performOnInitializingThread(&LVMovie_OxilMedia::_handleMovieDidPlayToTheEnd);
}

void LVMovie_OxilMedia::lvOMMovieNaturalSizeDidChange(const ZKNotification&)
{
    post(LVMovieNaturalSizeDidChangeNotification, {}, true);
    // For a stream, a change of size is announced as an edit too.
    if (_containsStreamingSource)
        post(LVMovieEditedNotification, {}, true);
}

void LVMovie_OxilMedia::lvOMMovieChapterDidChange(const ZKNotification&) { post(LVMovieChapterDidChangeNotification); }

void LVMovie_OxilMedia::lvOMMovieTimebaseDidChange(const ZKNotification&)
{
    // Does not go through `post`, so observers run on the engine's thread and have to change
    // threads themselves if they need to. The sender is the helper, not the movie.
    ZKNotificationCenter::defaultCenter().postNotificationName(
        LVMovie_OxilMediaTimebaseDidChangeNotification, shared(this));
}

void LVMovie_OxilMedia::lvOMMovieSeekableRangeDidChange(const ZKNotification&)
{
    post(LVMovieAvailableRangesDidChangeNotification);
}
void LVMovie_OxilMedia::lvOMMoviePlayableRangeDidChange(const ZKNotification&)
{
    post(LVMovieLoadedRangesDidChangeNotification);
}

// Subtitles, captions and timed metadata

void LVMovie_OxilMedia::setPostsNonForcedSubtitleDidChangeNotifications(bool posts)
{
    // The exchange stores the new value and returns the old one in a single step. Only a change
    // from off to on asks for the subtitle again; setting true twice asks once. The switch has to
    // be on before the repeat, or the handler would drop a subtitle that is not forced.
    bool didPost = _postsNonForcedSubtitleChangeNotifications.exchange(posts);
    if (auto player = oxilPlayer(); player && posts && !didPost)
        player->repeatSubtitle();
}

void LVMovie_OxilMedia::setPostsClosedCaptionDidChangeNotifications(bool posts)
{
    // Stored even without a player. The flag is tested again at delivery, so commands that were
    // already queued when it is switched off are dropped.
    _postsClosedCaptionChangeNotifications = posts;
    if (auto player = oxilPlayer())
        player->setPostsClosedCaptionCommands(posts);
}

void LVMovie_OxilMedia::lvOMMovieSubtitleDidChange(const ZKNotification& notification)
{
    bool isForced = notification.userInfo[kOxilPlayerParameter_SubtitleIsForced].boolValue();
    Dictionary userInfo;
    // Without text the dictionary stays empty, but the notification is still sent.
    if (auto content = notification.userInfo[kOxilPlayerParameter_SubtitleContent].object<OxilSubtitleSample::Text>())
        userInfo.set(
            LVMovieSubtitleNotificationAttributedStringParameter, createPelloroSubtitlesFromOxilAttributes(*content));
    // The switch is read at delivery and not on arrival. A forced subtitle passes even when the
    // switch is off; one that is not forced is dropped then.
    performOnInitializingThread([isForced, userInfo](LVMovie_OxilMedia& self) {
        if (isForced || self._postsNonForcedSubtitleChangeNotifications)
            self.postMovieNotificationName(LVMovieSubtitleDidChangeNotification, userInfo);
    });
}

void LVMovie_OxilMedia::lvOMMovieClosedCaptionDidChange(const ZKNotification& notification)
{
    Dictionary userInfo {
        {LVMovieClosedCaptionNotificationCommandParameter, notification.userInfo[kOxilPlayerParameter_CaptionCommand]},
        {LVMovieClosedCaptionNotificationCommandDataParameter,
            notification.userInfo[kOxilPlayerParameter_CaptionCommandData]}};
    performOnInitializingThread([userInfo](LVMovie_OxilMedia& self) {
        if (self._postsClosedCaptionChangeNotifications)
            self.postMovieNotificationName(LVMovieClosedCaptionDidChangeNotification, userInfo);
    });
}

void LVMovie_OxilMedia::lvOMMovieTimedMetadataDidChange(const ZKNotification& notification)
{
    // Renames the engine's keys to the movie's own and sends all the values as one array in one
    // notification. An empty list is still posted.
    Array entries;
    for (const Value& element :
        notification.userInfo[kOxilPlayerTimedMetadataNotificationKey_ValueArray].arrayValue()) {
        const Dictionary& value = element.dictionaryValue();
        entries.emplace_back(
            Dictionary {{LVMovieTimedMetadataNotificationDataParameter, value[kOxilTimedMetadataKey_Data]},
                {LVMovieTimedMetadataNotificationKeyParameter, value[kOxilTimedMetadataKey_Key]},
                {LVMovieTimedMetadataNotificationNamespaceParameter, value[kOxilTimedMetadataKey_Namespace]}});
    }
    post(LVMovieTimedMetadataNotification, {{LVMovieTimedMetadataNotificationParameter, entries}});
}

} // namespace lumavex

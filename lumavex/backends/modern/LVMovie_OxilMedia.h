/*
 * Declares a movie helper that answers the general movie interface from an engine player and its
 * item. Requests go down through `oxilPlayer`, `oxilPlaybackItem` or `loadedItem`, which can yield
 * null, so each caller has to test the pointer it gets. Events come up through the `lvOMMovie...`
 * handlers and leave as movie notifications. The load state joins the two directions:
 * `_setLoadState` writes it under `_mutex` and wakes waiters, and `loadedItem` depends on it. Many
 * small queries are written inline here in terms of a few central ones, such as `setRate`,
 * `setCurrentTime`, `tracksMatching` and `engineChapters`.
 */
#pragma once

#include <lumavex/movie/LVMovieMediaHelper.h>
#include <lumavex/platform/base/ZKNotificationCenter.h>
#include <lumavex/platform/base/ZKThread.h>
#include <lumavex/platform/oxil/OxilPlayer.h>

namespace lumavex {

// These types appear in this header only inside smart pointers, so an incomplete type is enough. A
// source that dereferences one of them needs the full definition.
class LVMovieOxilVisualContextRenderHelper;
class LVMovie_OxilMedia_OccasionalCaller;
class LVTrack_OxilMedia;

/// Posted by the helper, on an engine thread.
inline constexpr std::string_view LVMovie_OxilMediaTimebaseDidChangeNotification
    = "LVMovie_OxilMediaTimebaseDidChangeNotification";

/// A movie that plays in this process, on the Oxil engine: one player with one playback item. It never
/// edits. Its notifications go to the thread that opened it, and it fails when that thread ends. Only
/// a movie that was opened on the main thread can be given a rate.
///
/// The engine's notifications arrive on its own threads. There they change only the load state; all
/// else is handed to the opening thread.
class LVMovie_OxilMedia final : public LVMovieMediaHelper {
public:
    using Tracks = std::vector<std::shared_ptr<LVTrack>>;
    using Items = std::vector<std::shared_ptr<LVMetadataItem>>;
    using Text = std::optional<std::string>;

    /// The attributes must include those of `ModernBackend::validationAttributes`. It waits until the
    /// movie has been read, and unless asynchronous opening is refused, until it can play or has failed.
    [[nodiscard]] static std::shared_ptr<LVMovie_OxilMedia> initWithAttributes(const Dictionary& attributes,
        const std::shared_ptr<LVMovie>& parent, std::shared_ptr<ZKError>* error = nullptr);
    ~LVMovie_OxilMedia() override;

    void invalidate() override;
    void didBecomeMediaHelperForMovie(LVMovie& movie) override;
    std::shared_ptr<LVMovieMediaHelper> copyForParent(const std::shared_ptr<LVMovie>& parent) override;
    void copyStateFromMediaHelper(LVMovieMediaHelper& other) override;
    bool attachToCurrentThread() override;
    // Moves nothing itself. It only reports the flag, so a movie that is not to migrate answers
    // false.
    bool detachFromCurrentThread() override { return _willMigrateToMainThread; }

    // The engine. All are null after `invalidate`.

    [[nodiscard]] std::shared_ptr<OxilPlayer> oxilPlayer() const;
    // Take the pointer into a local once and test that. Two calls can differ if the helper is
    // invalidated between them.
    [[nodiscard]] std::shared_ptr<OxilPlaybackItem> oxilPlaybackItem() const;
    [[nodiscard]] std::shared_ptr<TLTimebase> _timebase() const;
    void _setVisualContext(const std::shared_ptr<OxilVisualContext>& visualContext);
    /// The helper that stands for a track, while it lives.
    [[nodiscard]] std::weak_ptr<LVTrack_OxilMedia>& trackHelperSlot(std::int32_t trackID)
    {
        // An unknown ID gets an empty slot, so asking also adds to the map. The caller has to lock
        // the weak pointer and fill the slot if it is empty or expired. The reference stays good
        // while other IDs are added, because `std::map` does not move its nodes.
        return _trackHelpers[trackID];
    }

    // What it is

    std::string diagnosticString() override { return "Vantrel"; }
    Text controllerType() override { return std::string(LVMovieVantrelControllerType); }
    bool usesOxilMedia() override { return true; }
    bool editable() override { return false; }
    bool isSteppable() override { return true; }
    bool isLinear() override { return true; }
    bool isStreaming() override { return _containsStreamingSource; }
    bool isDRMProtected() override { return _containsProtectedMedia; }
    // Protected media never counts as authorized: this is the exact opposite of `isDRMProtected`,
    // and both read the one flag that is fixed at construction.
    bool isDRMAuthorized() override { return !_containsProtectedMedia; }

    // Loading

    std::int64_t loadState() override { return _loadState; }
    std::shared_ptr<ZKError> loadStateError() override;
    std::vector<LVTimeRange> availableRanges() override;
    std::vector<LVTimeRange> loadedRanges() override;
    LVTime maxTimeLoaded() override;
    bool limitReadAhead() override;
    void setLimitReadAhead(bool limits) override;
    std::uint64_t dataSize() override;
    int dataRate() override;
    Tetrakind movieType() override;
    std::optional<ZKURL> URL() override;
    Text fileName() override;
    Text sourceString() override;
    std::shared_ptr<LVDataReference> dataReference() override;
    std::shared_ptr<LVDataReference> initialDataReference() override { return dataReference(); }
    std::pair<std::string_view, Value> getDefaultDataLocatorAttributeKey() override
    {
        return {LVMovieURLAttribute, URL()};
    }

    // Playing

    void play() override { setRate(1); }
    void stop() override { setRate(0); }
    void autoplay() override { autoplay(1); }
    void autoplay(float rate) override;
    // A nonzero rate of either sign counts as playing: at -1 the answer is true.
    bool isPlaying() override { return rate() != 0; }
    float rate() override;
    void setRate(float rate) override;
    float preferredRate() override;
    bool isActive() override { return _isActive; }
    void setActive(bool isActive) override;
    // This and `loopsBackAndForth` are both read from `_loopMode`, which holds one mode at a time,
    // so they cannot both be true at one moment.
    bool loops() override { return _loopMode == LoopMode::Loop; }
    void setLoops(bool loops) override { setLoopMode(LoopMode::Loop, loops); }
    bool loopsBackAndForth() override { return _loopMode == LoopMode::BackAndForth; }
    void setLoopsBackAndForth(bool loops) override { setLoopMode(LoopMode::BackAndForth, loops); }

    // Time

    LVTime duration() override;
    // A length of zero is taken to mean that there is no duration.
    bool hasDuration() override { return LVTimeCompare(duration(), LVZeroTime) != 0; }
    std::int64_t timeScale() override;
    LVTime currentTime() override;
    void setCurrentTime(LVTime time) override;
    void setCurrentTime(LVTime time, LVTimeRange tolerated) override;
    // Beginning and end are those of the playback range, not of the movie, while the poster time
    // is zero whatever the range is. With a range that starts at 10 s and lasts 5 s, these three
    // go to 10 s, 15 s and 0 s.
    void gotoBeginning() override { setCurrentTime(playbackRange().time); }
    void gotoEnd() override { setCurrentTime(LVTimeRangeEnd(playbackRange())); }
    void gotoPosterTime() override { setCurrentTime(LVZeroTime); }
    void stepForward() override { step(1); }
    void stepBackward() override { step(-1); }
    void step(int count) override;
    LVTime keyframeStartTime(LVTime time) override;
    LVTimeRange playbackRange() override;
    void setPlaybackRange(LVTimeRange range) override;

    // Sound

    float volume() override;
    void setVolume(float volume) override;
    // The movie is muted whenever a volume is stored, not when that volume is nonzero. A movie
    // muted at volume 0 therefore still counts as muted.
    bool isMuted() override { return _volumeAtMuting.has_value(); }
    void setMuted(bool isMuted) override;
    bool setAudioDevice(std::string_view deviceID, std::shared_ptr<ZKError>* error) override;
    std::optional<AudioChannelLayout> audioChannelLayout() override;
    bool setAudioChannelLayout(const AudioChannelLayout& layout, std::shared_ptr<ZKError>* error) override;

    // Pictures

    DWSize naturalSize() override;
    DWSize currentSize() override { return naturalSize(); }
    MatrixRecord originalMovieMatrix() override;
    Text apertureMode() override;
    void setApertureMode(const Text& mode) override;
    void addImageConsumerNoNotify(const std::shared_ptr<LVImageConsumer>& consumer) override;
    bool usesVisualContext() override;
    bool wouldUseVisualContext() override { return true; }
    /// The engine has only software decoders, so this is a wish that is never granted.
    bool useHardwareVideoDecoderIfAvailable() override { return oxilPlayer() && _mayUseHardwareVideoDecoder; }
    void setUseHardwareVideoDecoderIfAvailable(bool mayUse) override { _mayUseHardwareVideoDecoder = mayUse; }
    // Depends on an enabled video track, so the answer can change when tracks are switched on or
    // off.
    bool hasFrameRate() override { return hasVideo(); }
    float staticFrameRate() override;
    double dynamicFrameRate() override;
    std::uint64_t droppedVideoFrameCount() override;
    using LVMovieMediaHelper::frameImageAtTime;
    // The using-declaration above is needed because this override would otherwise hide the base
    // class's other overloads of the same name.
    std::shared_ptr<ZKObject> frameImageAtTime(
        LVTime time, const Dictionary& attributes, std::shared_ptr<ZKError>* error) override;

    // Tracks

    Tracks tracks() override { return tracksMatching(std::nullopt, false); }
    Tracks tracksOfMediaType(std::string_view type) override { return tracksMatching(type, false); }
    std::optional<LVTrackEnumerator> trackEnumerator() override { return LVTrackEnumerator(tracks()); }
    int trackCount() override;
    std::shared_ptr<LVTrack> trackAtIndex(int index) override;
    std::shared_ptr<LVTrack> trackByID(std::int64_t trackID) override;
    std::shared_ptr<LVTrack> trackByIndexAndType(std::int64_t index, Tetrakind mediaType, std::int64_t flags) override;
    bool hasAudio() override { return _hasEnabledTrackOfType(kTLMediaType_Audio); }
    bool hasVideo() override { return _hasEnabledTrackOfType(kTLMediaType_Video); }
    bool hasSubtitles() override { return _hasEnabledTrackOfType(kTLMediaType_Subtitle); }
    bool hasClosedCaptions() override { return _hasEnabledTrackOfType(kTLMediaType_ClosedCaption); }
    bool postsNonForcedSubtitleDidChangeNotifications() override { return _postsNonForcedSubtitleChangeNotifications; }
    void setPostsNonForcedSubtitleDidChangeNotifications(bool posts) override;
    void setPostsClosedCaptionDidChangeNotifications(bool posts) override;

    // Chapters

    bool hasChapters() override { return chapterCount() > 0; }
    // `engineChapters` returns its list by value, so each count builds the list again. In a loop,
    // take the count once.
    std::int64_t chapterCount() override { return std::ssize(engineChapters()); }
    std::vector<Dictionary> chapters() override;
    LVTime startTimeOfChapter(std::int64_t index) override;
    std::int64_t chapterIndexForTime(LVTime time) override;
    // Counts from one, unlike `chapterIndexForTime`: index 0 becomes 1 and index 2 becomes 3. An
    // index of -1 would become 0.
    std::uint32_t currentChapterIndex() override { return std::uint32_t(chapterIndexForTime(currentTime()) + 1); }
    void setCurrentChapterIndex(std::uint32_t index) override;
    Text currentChapterName() override;
    std::shared_ptr<LVTrack> chapterTrack() override;
    void setChapterTrack(const std::shared_ptr<LVTrack>& track) override;

    // Metadata

    Items commonMetadata() override;
    std::vector<std::string> availableMetadataFormats() override;
    Items metadataForFormat(std::string_view format) override;
    Dictionary annotations() override { return annotationsWithCommonKeys(); }
    Dictionary annotationsWithCommonKeys() override;
    Dictionary annotationsExtended() override;
    Text album() override;
    Text artist() override;
    Text author() override;
    Text copyright() override;
    // This is the title from the metadata, with no fallback to a file name, so it is null for a
    // movie without a title.
    Text displayName() override { return fullName(); }
    Text format() override;
    Text fullName() override;
    Text genre() override;
    Text metaDataDescription() override;
    std::optional<ZKDate> creationTime() override;
    std::optional<ZKDate> modificationTime() override;
    Dictionary albumArtworkAttributes() override;
    std::shared_ptr<LVMovie> albumArtworkMovie() override;

private:
    using Base = LVMovieMediaHelper;
    enum class LoopMode { None, Loop, BackAndForth };

    LVMovie_OxilMedia(const Dictionary& attributes, const std::shared_ptr<LVMovie>& parent, ZKURL url);
    [[nodiscard]] Errstat open(const Dictionary& attributes);
    void activate(bool waits);
    // Has to describe this movie well enough to open it a second time. `itemForFrameImage`
    // overrides the active flag in the result before it opens its clone.
    [[nodiscard]] Dictionary attributesForReopening() const;
    void tearDown();
    void _initializingThreadWillExit();
    /// The item once the load state says that it is loaded; else null.
    [[nodiscard]] std::shared_ptr<OxilPlaybackItem> loadedItem() const;
    void _createRenderHelperIfNecessary();

    void _registerForPropertyChanges();
    void post(std::string_view name, Dictionary userInfo = {}, bool delays = false);
    void performOnInitializingThread(std::function<void(LVMovie_OxilMedia&)> work);
    void lvOMMovieLoadStateDidChange(const ZKNotification& notification);
    void lvOMMovieRateDidChange(const ZKNotification& notification);
    void lvOMMovieVolumeDidChange(const ZKNotification&);
    void lvOMMovieTimeDidChange(const ZKNotification&);
    void lvOMMovieDidPlayToTheEnd(const ZKNotification&);
    void lvOMMovieNaturalSizeDidChange(const ZKNotification&);
    void lvOMMovieChapterDidChange(const ZKNotification&);
    void lvOMMovieTimebaseDidChange(const ZKNotification&);
    void lvOMMovieSeekableRangeDidChange(const ZKNotification&);
    void lvOMMoviePlayableRangeDidChange(const ZKNotification&);
    void lvOMMovieSubtitleDidChange(const ZKNotification& notification);
    void lvOMMovieClosedCaptionDidChange(const ZKNotification& notification);
    void lvOMMovieTimedMetadataDidChange(const ZKNotification& notification);

    /// Nothing leaves the failed state.
    void _setLoadState(std::int64_t state, Errstat errorCode = noErr);
    void _postLoadStateChangedNotificationAndAutoplay();
    // A rate of zero would make the later autoplay start nothing, so it is stored as 1. Other
    // rates, such as 0.5 or -1, are kept as they are.
    void _setPlayWhenReadyRate(float rate) { _playWhenReadyRate = rate == 0 ? 1 : rate; }
    void _handleMovieDidPlayToTheEnd();
    void _handleLoopEndpoint();
    void setLoopMode(LoopMode mode, bool isOn);
    [[nodiscard]] bool _isAtEnd();

    [[nodiscard]] Tracks tracksMatching(std::optional<std::string_view> mediaType, bool onlyEnabled);
    [[nodiscard]] bool _hasEnabledTrackOfType(Tetrakind type) const;
    [[nodiscard]] std::vector<TimedText> engineChapters() const;
    void observeChapters();
    void _checkForChapterChanges();
    [[nodiscard]] Items engineCommonMetadata() const;
    [[nodiscard]] Text _metaDataStringOfType(std::string_view commonKey) const;
    [[nodiscard]] std::shared_ptr<OxilPlaybackItem> itemForFrameImage(const Dictionary& attributes);

    /// What the helper holds of the engine, from opening until it is invalidated.
    struct Engine {
        // The playback item has no field of its own. It is reached through
        // `player->playbackItem()`.
        std::shared_ptr<OxilPlayer> player;

        std::shared_ptr<LVMovieOxilVisualContextRenderHelper> renderHelper;
        std::shared_ptr<LVMovie_OxilMedia_OccasionalCaller> chapterObserver;
        // Filled by `_registerForPropertyChanges`, and kept here so that the subscriptions go
        // together with the rest of the engine state.
        std::vector<Subscription> observations;
    };

    // This and the constants after it are fixed at construction, so other threads may read them
    // without a lock. The engine-thread handlers rely on that for `_initializingThread` and
    // `_containsStreamingSource`.
    const std::shared_ptr<ZKThread> _initializingThread;
    const bool _attachedToMainThread;
    const ZKURL _url;
    const SecurityPolicy _securityPolicy;
    const bool _usesDiskCache;
    const bool _containsProtectedMedia;
    const bool _containsStreamingSource;

    // Shared with other threads.
    mutable std::mutex _mutex;
    Engine _engine;
    // Signalled both when the item gets ready for playback and when the load state changes. A
    // wake-up does not say which, so a waiter has to test its own condition again under `_mutex`.
    std::condition_variable _readinessDidChange;
    // Not atomic, unlike its neighbours, so read and write it only with `_mutex` held.
    bool _isReadyForPlayback = false;
    // Atomic for readers, but written through `_setLoadState`, where `_mutex` makes test and store
    // one step. The code compares the values by size: a failure is below zero, and a stall caps
    // the state with `std::min`.
    std::atomic<std::int64_t> _loadState = LVMovieLoadStateLoading;
    std::atomic<Errstat> _loadStateErrorCode = noErr;
    std::atomic<bool> _isActive = false;
    // Marks a play that has to wait for the engine. It is looked at after a load state change,
    // which then starts the movie at `_playWhenReadyRate`.
    std::atomic<bool> _playWhenReady = false;
    std::atomic<float> _playWhenReadyRate = 1;
    std::atomic<LoopMode> _loopMode = LoopMode::None;
    std::atomic<std::uint32_t> _mostRecentlySetChapterIndex = 0;
    std::atomic<bool> _postsNonForcedSubtitleChangeNotifications = false;
    std::atomic<bool> _postsClosedCaptionChangeNotifications = false;

    // From here on the fields have neither a lock nor atomics. The engine-thread handlers do not
    // touch them, and new code there has to go through `performOnInitializingThread` to reach
    // them.
    bool _willMigrateToMainThread;
    bool _mayUseHardwareVideoDecoder = true;
    /// Set while the movie is muted.
    std::optional<float> _volumeAtMuting;
    // Kept because a mode can be set before the item is loaded; until then `apertureMode` answers
    // with it.
    Text _mostRecentlySetApertureMode;
    // Weak, so that the map does not keep a track helper alive. An entry can outlast its helper
    // and then locks to null.
    std::map<std::int32_t, std::weak_ptr<LVTrack_OxilMedia>> _trackHelpers;
    /// The copy that makes frame images in session mode.
    std::shared_ptr<LVMovie_OxilMedia> _sessionClone;
};

} // namespace lumavex

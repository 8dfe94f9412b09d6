/*
 * Defines the engine side of a movie as a wide interface with defaults, so that a backend must
 * supply just diagnosticString, loadState and copyForParent. The defaults read the attributes that
 * the movie was opened with or give fixed answers such as 0, false, null or an indefinite time,
 * and the property setters for the engine do nothing, so a default answer does not follow a set. A
 * helper is built with its attributes and parent, starts to post notifications once
 * didBecomeMediaHelperForMovie has run, and lets go of its state in invalidate. Access by key goes
 * through the two free functions at the end.
 */
#pragma once

#include <lumavex/movie/AttributeTable.h>
#include <lumavex/movie/LVMovieConstants.h>
#include <lumavex/movie/LVMovieDelegate.h>
#include <lumavex/movie/LVMovieViewCounterpart.h>
#include <lumavex/movie/LVTrackEnumerator.h>

#include <mutex>

namespace lumavex {

// Pointers and references to these are enough here, so their headers are included where the types
// are used in full, as the fan-out's is in the source file.
class LVImageConsumerFanOut;
class LVMovieControllerView;
class ZKThread;

/// The part of a movie that belongs to its engine. LVMovie forwards nearly everything here, and
/// documents it; a backend overrides what its engine can do and leaves the rest to these defaults.
///
/// It is used on its movie's thread. Only the link to the movie, the fan-out and the posting of
/// notifications may also be used from the engine's threads.
class LVMovieMediaHelper : public ZKObject {
public:
    // Does not call invalidate(), so an engine that needs an orderly shutdown can't count on
    // destruction to run its override. A call from here would not reach one either, because the
    // derived part is already gone.
    ~LVMovieMediaHelper() override;

    /// Names the engine in logs.
    [[nodiscard]] virtual std::string diagnosticString() = 0;
    [[nodiscard]] virtual std::int64_t loadState() = 0;
    /// Lets go of all that it holds. It goes on answering, with defaults.
    virtual void invalidate();
    // Takes `_mutex` through lvMovie(), so a log line written while that mutex is held must not
    // use it.
    [[nodiscard]] std::string description() const override;

    // Its movie

    /// Null once the movie is gone or has another helper.
    [[nodiscard]] std::shared_ptr<LVMovie> lvMovie() const;
    // Replaces the link but leaves the installed flag alone, so a helper that was installed goes
    // on posting, now for the new movie. An override has to call this version, since lvMovie() and
    // the notifications read the private link that it sets.
    virtual void setLVMovie(const std::shared_ptr<LVMovie>& movie);
    // The installed flag is still down at this point for a new helper, so a notification posted
    // from an override is dropped.
    virtual void willBecomeMediaHelperForMovie(LVMovie&) { }
    // Raises the flag that lets notifications through. An override must call this version, and
    // before it posts anything, or its postings are dropped without a sign. Nothing in the class
    // lowers the flag again.
    virtual void didBecomeMediaHelperForMovie(LVMovie&) { _didBecomeMediaHelperForMovie = true; }
    // Stays true after the movie is gone; postings test for that separately. It reads an atomic
    // and takes no lock, so engine threads may call it.
    [[nodiscard]] bool isMediaHelperForParentMovie() const { return _didBecomeMediaHelperForMovie; }
    // False when the attribute was not given, and after invalidate(). The key lists below depend
    // on it, so the same visibility can give other keys once the helper has been invalidated.
    [[nodiscard]] bool openedForPlayback() const { return initial<bool>(LVMovieOpenForPlaybackAttribute); }
    // The helper holds its delegate weakly, so the answer can turn null between two calls. Keep
    // the returned pointer for the length of a callback instead of asking twice.
    virtual std::shared_ptr<LVMovieDelegate> delegate();
    virtual void setDelegate(const std::shared_ptr<LVMovieDelegate>& delegate);

    // Copying

    [[nodiscard]] virtual std::shared_ptr<LVMovieMediaHelper> copyForParent(const std::shared_ptr<LVMovie>& parent) = 0;
    // Not virtual: an engine shapes the result by overriding copyForParent, which makes the copy,
    // and copyDeepStateFromMediaHelper, which then runs on it.
    [[nodiscard]] std::shared_ptr<LVMovieMediaHelper> deepCopyForParent(const std::shared_ptr<LVMovie>& parent);
    virtual void copyStateFromMediaHelper(LVMovieMediaHelper&) { }
    // Called on the fresh copy with the original as argument, before the caller of
    // deepCopyForParent sees the copy. The copy need not be installed yet, so an override should
    // not rely on its notifications going out.
    virtual void copyDeepStateFromMediaHelper(LVMovieMediaHelper&) { }
    /// Takes over the image consumers of the helper that this one replaces.
    void copyRenderingStateFromMediaHelper(LVMovieMediaHelper& old);

    // Attributes

    [[nodiscard]] AttributeKeys _readableAttributeKeysForVisibility(std::uint64_t visibility) const;
    // Unlike the readable keys, these are returned as the table gives them, without taking out the
    // helper's own key.
    [[nodiscard]] AttributeKeys _writableAttributeKeysForVisibility(std::uint64_t visibility) const;
    [[nodiscard]] Dictionary movieAttributesForVisibility(
        std::uint64_t visibility, bool requiresChangeNotification = false, const Value& nilMarker = {});
    // Sets one entry after another and does not roll back, so entries already applied stay when a
    // later one is ignored.
    void setMovieAttributes(const Dictionary& attributes);
    [[nodiscard]] Value attributeForKey(std::string_view key);
    // Takes the value first, whereas the free function behind it takes the key first.
    void setAttribute(const Value& value, std::string_view key);
    /// The annotations that have a common metadata key, under that key.
    [[nodiscard]] static Dictionary commonMetadataForLVAnnotations(const Dictionary& annotations);

    // Notifications, with the movie as sender. Nothing is posted before the helper is installed, or
    // after the movie is gone.

    /// At once, on the calling thread.
    void postMovieNotificationName(std::string_view name, Dictionary userInfo = {});
    /// On `thread`: at once if that is the caller's and `delays` is false, else on a later pass of its loop.
    void postMovieNotificationName(std::string_view name, Dictionary userInfo, ZKThread& thread, bool delays = false);
    /// At once, and in place of an equal one that waits in this thread's notification queue.
    void enqueueMovieNotificationName(std::string_view name);

    // Frames

    /// Where the engine sends its frames.
    [[nodiscard]] std::shared_ptr<LVImageConsumerFanOut> _imageConsumerFanOut();
    // Virtual, so an engine can act when it gains a consumer. Consumers taken over from an old
    // helper come this way too, so an override sees those as well as newly added ones.
    virtual void addImageConsumerNoNotify(const std::shared_ptr<LVImageConsumer>& consumer);
    // Not virtual, unlike the call for adding. An engine can override removeImageConsumer to see
    // removals, but the hand-over between helpers bypasses that one and comes straight here.
    void removeImageConsumerNoNotify(const std::shared_ptr<LVImageConsumer>& consumer, bool flush);

    // Playing

    virtual void play() { }
    virtual void stop() { }
    virtual void autoplay() { }
    // By the C++ lookup rules, a subclass that overrides one overload hides the others for calls
    // through the subclass, unless it brings them in with a using-declaration. This also holds for
    // setCurrentTime, frameImageAtTime and the other overloaded names below.
    virtual void autoplay(float) { }
    virtual bool isPlaying() { return false; }
    // The rate given on opening, or 0 without one. By default setRate has no effect on it: a movie
    // opened at 1.5 still answers 1.5 after setRate(2). An engine that can change its rate
    // overrides both, and the other pairs built like this one follow the same rule.
    virtual float rate() { return initial<float>(LVMovieRateAttribute); }
    virtual void setRate(float) { }
    virtual bool done() { return false; }
    virtual bool doneConsideringPlaySelectionOnly() { return false; }
    virtual bool isBuffering() { return false; }
    virtual bool loops() { return initial<bool>(LVMovieLoopsAttribute); }
    virtual void setLoops(bool) { }
    virtual bool loopsBackAndForth() { return initial<bool>(LVMovieLoopsBackAndForthAttribute); }
    virtual void setLoopsBackAndForth(bool) { }
    virtual bool playsAllFrames() { return initial<bool>(LVMoviePlaysAllFramesAttribute); }
    virtual void setPlaysAllFrames(bool) { }
    virtual bool playsSelectionOnly() { return initial<bool>(LVMoviePlaysSelectionOnlyAttribute); }
    virtual void setPlaysSelectionOnly(bool) { }
    virtual bool rateChangePreservesPitch() { return initial<bool>(LVMovieRateChangesPreservePitchAttribute); }
    virtual bool isActive() { return initial<bool>(LVMovieIsActiveAttribute); }
    virtual void setActive(bool) { }
    virtual void setActiveAndVisible(bool) { }
    virtual bool limitReadAhead() { return false; }
    virtual void setLimitReadAhead(bool) { }
    virtual bool useHardwareVideoDecoderIfAvailable()
    {
        return initial<bool>(LVMovieUseHardwareVideoDecoderIfAvailableAttribute);
    }
    virtual void setUseHardwareVideoDecoderIfAvailable(bool) { }
    virtual bool usesHardwareVideoDecoder() { return false; }
    virtual std::uint64_t droppedVideoFrameCount() { return 0; }

    // Time and position

    virtual LVTime duration() { return LVIndefiniteTime; }
    // 0 when the movie was opened without a time scale, so code that divides by it has to allow
    // for that.
    virtual std::int64_t timeScale() { return initial<std::int64_t>(LVMovieTimeScaleAttribute); }
    virtual void setTimeScale(std::int64_t) { }
    // The fallback is named, so a movie opened without this attribute answers with the same
    // indefinite time as duration(), whatever a value-initialised LVTime holds.
    virtual LVTime currentTime() { return initial<LVTime>(LVMovieCurrentTimeAttribute, LVIndefiniteTime); }
    virtual void setCurrentTime(LVTime) { }
    // The default drops the request and does not fall back to the form without a tolerance, so an
    // engine that can seek overrides both.
    virtual void setCurrentTime(LVTime /*time*/, LVTimeRange /*tolerated*/) { }
    virtual void gotoBeginning() { }
    virtual void gotoEnd() { }
    virtual void gotoPosterTime() { }
    virtual void gotoNextSelectionPoint() { }
    virtual void gotoPreviousSelectionPoint() { }
    virtual void stepForward() { }
    virtual void stepBackward() { }
    virtual void step(int) { }
    virtual void stepFrameForward() { }
    virtual void stepFrameBackward() { }
    // Like the two queries after it, this answers with an indefinite time whatever it is asked, so
    // callers test for that before they calculate with the result.
    virtual LVTime frameStartTime(LVTime) { return LVIndefiniteTime; }
    virtual LVTime frameEndTime(LVTime) { return LVIndefiniteTime; }
    virtual LVTime keyframeStartTime(LVTime) { return LVIndefiniteTime; }
    virtual LVTimeRange playbackRange() { return LVIndefiniteTimeRange; }
    virtual void setPlaybackRange(LVTimeRange) { }
    // A range takes the generic branch of `initial`, so a value of another kind counts as absent
    // and gives the indefinite range, just as a missing one does.
    virtual LVTimeRange activeSegment()
    {
        return initial<LVTimeRange>(LVMovieActiveSegmentAttribute, LVIndefiniteTimeRange);
    }
    virtual void setActiveSegment(LVTimeRange) { }

    // What the file asks of a player

    virtual float preferredRate() { return initial<float>(LVMoviePreferredRateAttribute); }
    virtual void setPreferredRate(float) { }
    // 0 when the attribute is missing. A caller can't tell that from a volume of 0 that was really
    // asked for.
    virtual float preferredVolume() { return initial<float>(LVMoviePreferredVolumeAttribute); }
    virtual void setPreferredVolume(float) { }
    virtual bool preferredMuted() { return initial<bool>(LVMoviePreferredMutedAttribute); }
    virtual void setPreferredMuted(bool) { }
    virtual LVTime posterTime() { return initial<LVTime>(LVMoviePosterTimeAttribute, LVIndefiniteTime); }
    virtual void setPosterTime(LVTime) { }
    virtual LVTimeRange previewRange()
    {
        return initial<LVTimeRange>(LVMoviePreviewRangeAttribute, LVIndefiniteTimeRange);
    }
    virtual void setPreviewRange(LVTimeRange) { }
    virtual bool previewMode() { return initial<bool>(LVMoviePreviewModeAttribute); }
    virtual void setPreviewMode(bool) { }
    // Not taken from the open attributes: without an override, this and the queries for closing
    // and quitting stay false whatever the movie was opened with.
    virtual bool isAutoPlay() { return false; }
    virtual void setAutoPlay(bool) { }
    virtual bool autoCloseWhenDone() { return false; }
    virtual void setAutoCloseWhenDone(bool) { }
    virtual bool autoQuitWhenDone() { return false; }
    virtual void setAutoQuitWhenDone(bool) { }
    // No value means that the engine names no controller type, which is distinct from an empty
    // string.
    virtual std::optional<std::string> controllerType() { return {}; }
    virtual void setControllerType(const std::optional<std::string>&) { }
    virtual void setAllowDynamicResize(bool) { }

    // The engine's own controllers, which a movie view hosts for the controller types that aren't the standard bar

    /// How tall the engine draws its controller: 16 where it doesn't say.
    virtual float _movieControllerHeight() { return 16; }
    /// Whether the engine's controller looks as it does in the key or main window.
    virtual void _setControllerActive(bool) { }
    /// Runs one of the engine's edit commands ("cut_", "copy", "pste", "delt", "add_", "adsc", "rplc", "trim")
    /// on the selection and the scrap that all movies share: 0 when it was done, else the refusal's status.
    /// An engine without them answers errUnsupported.
    virtual std::int32_t _executeCommand(Tetrakind) { return std::int32_t(errUnsupported); }
    /// The engine's own bar for the movie's controller type, for a movie view to host; null for none.
    virtual std::shared_ptr<LVMovieControllerView> makeControllerView(DWRect /*frame*/) { return nullptr; }
    /// A movie view's side in an engine that draws its movies in a process of its own; null for any other.
    virtual std::unique_ptr<LVMovieViewCounterpart> makeMovieViewCounterpart() { return nullptr; }

    // Loading

    virtual std::shared_ptr<ZKError> loadStateError() { return nullptr; }
    // The default is an error code, so a helper whose engine reports no status is not taken for
    // one that succeeded.
    virtual Errstat status() { return errInvalidArgument; }
    virtual LVTime maxTimeLoaded() { return LVIndefiniteTime; }
    // Both range lists are empty by default instead of holding an indefinite range, so a loop over
    // them does nothing.
    virtual std::vector<LVTimeRange> availableRanges() { return {}; }
    virtual std::vector<LVTimeRange> loadedRanges() { return {}; }

    // Sound

    virtual float volume() { return initial<float>(LVMovieVolumeAttribute); }
    virtual void setVolume(float) { }
    // LVMovieMutedAttribute wins whenever it is given, even as false. LVMovieAudioIsMutedAttribute
    // counts when the first is missing, and the answer is false when both are. With the first
    // false and the second true, the movie is not muted.
    virtual bool isMuted() { return initial(LVMovieMutedAttribute, initial<bool>(LVMovieAudioIsMutedAttribute)); }
    virtual void setMuted(bool) { }
    // Balance, bass, treble and gain fall back to 0 when the movie was opened without them, while
    // pitch() and classicVolume() are 0 without looking at the attributes.
    virtual float balance() { return initial<float>(LVMovieAudioBalanceAttribute); }
    virtual void setBalance(float) { }
    virtual float bass() { return initial<float>(LVMovieAudioBassAttribute); }
    virtual void setBass(float) { }
    virtual float treble() { return initial<float>(LVMovieAudioTrebleAttribute); }
    virtual void setTreble(float) { }
    virtual float gain() { return initial<float>(LVMovieAudioGainAttribute); }
    virtual void setGain(float) { }
    virtual float pitch() { return 0; }
    virtual void setPitch(float) { }
    virtual std::int16_t classicVolume() { return 0; }
    virtual void setClassicVolume(std::int16_t) { }
    virtual bool usesAudioContext() { return false; }
    virtual std::uint32_t audioRenderQuality() { return 0; }
    virtual void setAudioRenderQuality(std::uint32_t) { }
    // The calls that take an `error` share one form of refusal: they hand the pointer to
    // failAsUnsupported and return its result, as a bool here and as a shared pointer elsewhere.
    // An override takes over both the result and the filling of `error`.
    virtual bool setAudioDevice(std::string_view /*deviceID*/, std::shared_ptr<ZKError>* error)
    {
        return failAsUnsupported(error);
    }
    virtual std::optional<AudioChannelLayout> audioChannelLayout() { return {}; }
    virtual bool setAudioChannelLayout(const AudioChannelLayout& /*layout*/, std::shared_ptr<ZKError>* error)
    {
        return failAsUnsupported(error);
    }
    virtual bool volumeMeteringEnabled(std::int64_t) { return false; }
    virtual void setVolumeMeteringEnabled(bool /*isEnabled*/, std::int64_t /*mix*/) { }
    // Leaves `levels` untouched, so a caller that reads it afterwards must have given it values
    // first. The same goes for peakLevels and equalizerBandLevels.
    virtual void powerLevels(LVAudioVolumeLevels& /*levels*/, std::int64_t /*mix*/) { }
    virtual void peakLevels(LVAudioVolumeLevels& /*levels*/, std::int64_t /*mix*/) { }
    virtual bool hasEqualizer() { return false; }
    // The counts of 0 go with hasEqualizer() being false; an engine that overrides that one has to
    // answer these as well.
    virtual std::uint32_t numberOfEqualizerDeviceChannels() { return 0; }
    virtual std::uint32_t numberOfEqualizerBandLevels() { return 0; }
    virtual void setNumberOfEqualizerBandLevels(std::uint32_t) { }
    virtual void equalizerBandLevels(LVAudioFrequencyLevels&) { }

    // Pictures

    virtual DWSize naturalSize() { return {}; }
    // The size given on opening, or a value-initialised one. It does not fall back to
    // naturalSize(), so an engine that knows its natural size has to answer here too.
    virtual DWSize currentSize() { return initial<DWSize>(LVMovieCurrentSizeAttribute); }
    virtual void setCurrentSize(DWSize) { }
    virtual std::shared_ptr<ZKImage> frameImageAtTime(LVTime time);
    // Overriding this form is enough to serve the one above, which calls it with empty options. An
    // engine may return an object other than a ZKImage here, but callers of the shorter form then
    // get null.
    virtual std::shared_ptr<ZKObject> frameImageAtTime(
        LVTime /*time*/, const Dictionary&, std::shared_ptr<ZKError>* error)
    {
        return failAsUnsupported(error);
    }
    virtual std::shared_ptr<ZKImage> frameImageAtTimeWithRepresentations(
        LVTime /*time*/, const std::vector<std::string>& /*representations*/, std::shared_ptr<ZKError>* error)
    {
        return failAsUnsupported(error);
    }
    // False in step with the refusals above. An engine that can deliver frames overrides this
    // together with frameImageAtTime, or callers that ask first won't request one.
    virtual bool hasFrameImageAtTime(LVTime) { return false; }
    virtual bool hasPosterImage() { return false; }
    virtual std::shared_ptr<ZKImage> posterImage() { return nullptr; }
    // Puts the NoNotify form between the will-change and did-change notifications. An override
    // that does not call this version has to post both itself, or observers miss the change.
    virtual void addImageConsumer(const std::shared_ptr<LVImageConsumer>& consumer);
    virtual void removeImageConsumer(const std::shared_ptr<LVImageConsumer>& consumer, bool flush);
    // The pointers returned are strong, so the consumers live at least as long as the list. The
    // default goes through _imageConsumerFanOut() and so creates an empty fan-out when there is
    // none.
    virtual std::vector<std::shared_ptr<LVImageConsumer>> imageConsumers();
    virtual std::optional<std::string> apertureMode()
    {
        return initial<std::optional<std::string>>(LVMovieApertureModeAttribute);
    }
    virtual void setApertureMode(const std::optional<std::string>&) { }
    // A fixed code that does not follow apertureMode(): the attribute behind that one has no
    // effect here.
    virtual Tetrakind playerApertureMode() { return fourCC("clas"); }
    virtual void setPlayerApertureMode(Tetrakind) { }
    virtual bool hasApertureModeDimensions() { return false; }
    virtual void generateApertureModeDimensions() { }
    virtual void removeApertureModeDimensions() { }
    // Hue, saturation, brightness and contrast are fixed at 0 and ignore the open attributes,
    // unlike the background colours that follow.
    virtual float visualHue() { return 0; }
    virtual void setVisualHue(float) { }
    virtual float visualSaturation() { return 0; }
    virtual void setVisualSaturation(float) { }
    virtual float visualBrightness() { return 0; }
    virtual void setVisualBrightness(float) { }
    virtual float visualContrast() { return 0; }
    virtual void setVisualContrast(float) { }
    // No value when the attribute is missing or is not a colour. Callers must treat that apart
    // from a colour such as black.
    virtual std::optional<ZKColor> visualBackgroundColor();
    virtual void setVisualBackgroundColor(const std::optional<ZKColor>&) { }
    virtual std::optional<ZKColor> visualMovieBoxBackgroundColor();
    virtual void setVisualMovieBoxBackgroundColor(const std::optional<ZKColor>&) { }
    virtual bool visualDrawsMovieBoxBackgroundColor()
    {
        return initial<bool>(LVMovieVisualDrawsMovieBoxBackgroundColorAttribute);
    }
    virtual void setVisualDrawsMovieBoxBackgroundColor(bool) { }
    virtual bool visualMovieBoxIsOpaque() { return false; }
    virtual bool usesVisualContext() { return false; }
    virtual bool wouldUseVisualContext() { return false; }
    virtual std::uint32_t compositingMode() { return 0; }

    // Geometry

    virtual std::shared_ptr<ZKAffineTransform> preferredTransform();
    // The identity matrix leaves coordinates as they are. By default neither the setter nor the
    // calls to rotate, scale, skew, translate and flip change it, so an engine that supports any
    // of those overrides this as well.
    virtual MatrixRecord movieMatrix() { return LumavexIdentityMatrix; }
    virtual void setMovieMatrix(const MatrixRecord&) { }
    virtual MatrixRecord movieMatrixWithoutTranslation() { return LumavexIdentityMatrix; }
    // preferredTransform() converts this matrix, so an engine that overrides it gets the matching
    // transform without a second override.
    virtual MatrixRecord originalMovieMatrix() { return LumavexIdentityMatrix; }
    virtual DWPoint centerPoint() { return {}; }
    virtual void rotate(float /*degrees*/, DWPoint /*center*/) { }
    virtual void scale(float /*factor*/, DWPoint /*center*/) { }
    virtual void skew(DWPoint /*amount*/, DWPoint /*center*/) { }
    virtual void translate(DWPoint) { }
    virtual void flipX() { }
    virtual void flipY() { }

    // Tracks

    virtual std::vector<std::shared_ptr<LVTrack>> tracks() { return {}; }
    virtual std::vector<std::shared_ptr<LVTrack>> tracksOfMediaType(std::string_view) { return {}; }
    virtual std::vector<std::shared_ptr<LVTrack>> tracksWithCharacteristic(std::string_view) { return {}; }
    virtual std::vector<Dictionary> missingComponentsWithOptions(const Dictionary&) { return {}; }
    virtual std::optional<LVTrackEnumerator> trackEnumerator() { return {}; }
    // Not counted from tracks(). An engine that lists tracks overrides this, trackAtIndex and
    // queries such as hasAudio as well, so that the answers agree.
    virtual int trackCount() { return 0; }
    virtual std::shared_ptr<LVTrack> trackAtIndex(int) { return nullptr; }
    virtual std::shared_ptr<LVTrack> trackByID(std::int64_t) { return nullptr; }
    virtual std::shared_ptr<LVTrack> trackByIndexAndType(
        std::int64_t /*index*/, Tetrakind /*mediaType*/, std::int64_t /*flags*/)
    {
        return nullptr;
    }
    virtual bool containsTrackType(Tetrakind) { return false; }
    virtual bool hasAudio() { return false; }
    virtual bool hasVideo() { return false; }
    virtual bool hasTimeCodeTrack() { return false; }
    virtual std::shared_ptr<LVTrack> timeCodeTrack() { return nullptr; }
    virtual std::optional<std::string> currentTimeCodeForInfoPanel() { return {}; }
    virtual std::optional<std::string> timeCodeDurationForInfoPanel() { return {}; }

    // Languages, subtitles and captions

    virtual bool autoAlternates() { return initial(LVMovieAutoAlternatesAttribute, true); }
    // Without an override the movie keeps the answer it was opened with. That is true when the
    // attribute was not given, whereas the other bool attributes read here fall back to false.
    virtual void setAutoAlternates(bool) { }
    virtual std::shared_ptr<LVTrack> alternateTrack() { return nullptr; }
    virtual std::shared_ptr<LVTrack> subtitlesTrack() { return nullptr; }
    virtual std::vector<std::shared_ptr<LVTrack>> alternateTracks() { return {}; }
    virtual std::vector<std::shared_ptr<LVTrack>> audioLanguageTracks() { return {}; }
    virtual std::vector<std::shared_ptr<LVTrack>> subtitleTracks() { return {}; }
    virtual bool hasLanguages() { return false; }
    virtual std::int64_t language() { return 0; }
    virtual void setLanguage(std::int64_t) { }
    virtual void setUsesPreferredLanguage(bool) { }
    virtual void setMovieLanguage(const std::shared_ptr<LVTrack>&, int /*flag*/) { }
    virtual void setSubtitles(const std::shared_ptr<LVTrack>&, int /*flag*/) { }
    virtual bool hasSubtitles() { return false; }
    virtual bool areSubtitlesVisible() { return false; }
    virtual void setSubtitlesVisible(bool) { }
    virtual bool postsNonForcedSubtitleDidChangeNotifications() { return false; }
    virtual void setPostsNonForcedSubtitleDidChangeNotifications(bool) { }
    virtual bool hasClosedCaptions() { return false; }
    virtual bool areClosedCaptionsVisible() { return false; }
    virtual void setClosedCaptionsVisible(bool) { }
    virtual void setPostsClosedCaptionDidChangeNotifications(bool) { }

    // Chapters and text

    virtual bool hasChapters() { return false; }
    virtual std::int64_t chapterCount() { return 0; }
    virtual std::vector<Dictionary> chapters() { return {}; }
    virtual std::vector<Dictionary> chapterList() { return {}; }
    virtual LVTime startTimeOfChapter(std::int64_t) { return LVIndefiniteTime; }
    // -1 marks the absence of a chapter. currentChapterIndex() is unsigned and answers 0 even
    // without chapters, so ask hasChapters() before using that index.
    virtual std::int64_t chapterIndexForTime(LVTime) { return -1; }
    virtual std::uint32_t currentChapterIndex() { return 0; }
    virtual void setCurrentChapterIndex(std::uint32_t) { }
    virtual std::optional<std::string> currentChapterName() { return {}; }
    virtual int chapterMode() { return 0; }
    virtual std::shared_ptr<LVTrack> chapterTrack() { return nullptr; }
    virtual void setChapterTrack(const std::shared_ptr<LVTrack>&) { }
    virtual bool addChapters(const std::vector<Dictionary>&, const Dictionary&, std::shared_ptr<ZKError>* error)
    {
        return failAsUnsupported(error);
    }
    virtual bool removeChapters() { return false; }
    virtual std::shared_ptr<LVTrack> addTextTrack(const std::vector<std::string>& /*texts*/,
        const std::vector<LVTimeRange>& /*ranges*/, const Dictionary&, std::shared_ptr<ZKError>* error)
    {
        return failAsUnsupported(error);
    }
    virtual std::shared_ptr<LVTrack> addURLTrack(const std::vector<ZKURL>& /*urls*/,
        const std::vector<LVTimeRange>& /*ranges*/, const Dictionary&, std::shared_ptr<ZKError>* error)
    {
        return failAsUnsupported(error);
    }
    // -1 means that nothing was found, so test for it before using the result as a position.
    virtual std::int64_t findText(std::string_view /*text*/, std::int64_t /*trackIndex*/, LVTime /*start*/,
        std::int64_t /*offset*/, std::int64_t /*flags*/, Tetrakind /*result*/)
    {
        return -1;
    }

    // What it is

    virtual bool hasDuration() { return false; }
    virtual bool isLinear() { return false; }
    virtual bool isSteppable() { return false; }
    virtual bool isLoopable() { return false; }
    virtual bool isInteractive() { return false; }
    virtual bool isStreaming() { return false; }
    virtual bool isMPEG() { return false; }
    virtual bool isMIAM() { return false; }
    virtual bool isFlashMovie() { return false; }
    virtual bool hasSkin() { return false; }
    virtual bool hasMorivaComposer() { return false; }
    virtual Tetrakind movieType() { return 0; }
    virtual std::optional<std::string> format() { return {}; }
    virtual std::optional<std::string> MIMEType() { return {}; }
    // Ask this before using the two rates below: both are 0 by default, which would spoil a
    // division for the length of a frame.
    virtual bool hasFrameRate() { return false; }
    virtual float staticFrameRate() { return 0; }
    virtual double dynamicFrameRate() { return 0; }
    virtual std::uint64_t dataSize() { return 0; }
    virtual std::uint64_t sizeOfDataAtTime(LVTime /*time*/, LVTime /*duration*/) { return 0; }
    virtual int dataRate() { return 0; }
    virtual std::optional<ZKDate> creationTime() { return {}; }
    virtual std::optional<ZKDate> modificationTime() { return {}; }
    virtual bool isDRMProtected() { return false; }
    virtual bool isDRMAuthorized() { return false; }
    virtual bool canDRMInteractWithUser() { return initial<bool>(LVMovieCanDRMInteractWithUserAttribute); }
    virtual void setCanDRMInteractWithUser(bool) { }

    // Metadata

    virtual std::vector<std::shared_ptr<LVMetadataItem>> commonMetadata() { return {}; }
    virtual std::vector<std::string> availableMetadataFormats() { return {}; }
    virtual std::vector<std::shared_ptr<LVMetadataItem>> metadataForFormat(std::string_view) { return {}; }
    // This can refuse with an error, while setMetadata gives just true or false, so a caller that
    // needs a reason has to get it here.
    virtual bool validateMetadata(const std::vector<std::shared_ptr<LVMetadataItem>>&, std::string_view /*format*/,
        std::shared_ptr<ZKError>* error)
    {
        return failAsUnsupported(error);
    }
    virtual bool setMetadata(const std::vector<std::shared_ptr<LVMetadataItem>>&, std::string_view /*format*/)
    {
        return false;
    }
    // Does not fall back to fileName() or fullName(): without the attribute there is no value, and
    // the caller picks a substitute.
    virtual std::optional<std::string> displayName()
    {
        return initial<std::optional<std::string>>(LVMovieDisplayNameAttribute);
    }
    virtual void setDisplayName(const std::optional<std::string>&) { }
    virtual std::optional<std::string> fullName() { return {}; }
    virtual void setFullName(const std::optional<std::string>&) { }
    virtual std::optional<std::string> copyright()
    {
        return initial<std::optional<std::string>>(LVMovieCopyrightAttribute);
    }
    virtual void setCopyright(const std::optional<std::string>&) { }
    virtual std::optional<std::string> href() { return {}; }
    virtual void setHref(const std::optional<std::string>&) { }
    virtual std::optional<std::string> author() { return {}; }
    virtual std::optional<std::string> artist() { return {}; }
    virtual std::optional<std::string> album() { return {}; }
    virtual std::optional<std::string> genre() { return {}; }
    virtual std::optional<std::string> comments() { return {}; }
    virtual std::optional<std::string> information() { return {}; }
    virtual std::optional<std::string> metaDataDescription() { return {}; }
    virtual std::shared_ptr<LVMovie> albumArtworkMovie() { return nullptr; }
    virtual Dictionary albumArtworkAttributes() { return {}; }
    virtual Dictionary annotations() { return {}; }
    virtual void setAnnotations(const Dictionary&) { }
    virtual Dictionary annotationsExtended() { return {}; }
    // Not derived from annotations(). An engine can build the answer by passing those to the
    // static commonMetadataForLVAnnotations.
    virtual Dictionary annotationsWithCommonKeys() { return {}; }
    virtual Dictionary userDataAnnotations() { return {}; }
    virtual void setAnnotation(const std::optional<std::string>& /*text*/, Tetrakind /*type*/) { }
    // No value is distinct from a value without bytes. The form with an index is not reached from
    // this one, so an engine that holds user data overrides both, and the count.
    virtual std::optional<Data> userDataOfType(Tetrakind) { return {}; }
    virtual std::optional<Data> userDataOfType(Tetrakind /*type*/, std::int64_t /*index*/) { return {}; }
    virtual std::int64_t userDataCountOfType(Tetrakind) { return 0; }
    virtual std::optional<Data> userDataRef() { return {}; }
    virtual bool setUserData(const Data& /*data*/, Tetrakind /*type*/) { return false; }
    virtual bool setUserData(const Data& /*data*/, Tetrakind /*type*/, std::int64_t /*index*/) { return false; }
    virtual bool addUserData(const Data& /*data*/, Tetrakind /*type*/) { return false; }

    // Editing

    virtual bool editable() { return initial<bool>(LVMovieEditableAttribute); }
    // By default a movie stays as editable as it was opened: editable() reads the open attribute
    // and is false when that is missing.
    virtual void setEditable(bool) { }
    virtual bool isChanged() { return false; }
    virtual void setChanged(bool) { }
    virtual LVTimeRange selection() { return initial<LVTimeRange>(LVMovieSelectionAttribute, LVIndefiniteTimeRange); }
    virtual void setSelection(LVTimeRange) { }
    // Fixed, and not worked out from selection(). An engine that overrides selection() overrides
    // the start, end and duration along with it.
    virtual LVTime selectionStart() { return LVIndefiniteTime; }
    virtual LVTime selectionEnd() { return LVIndefiniteTime; }
    virtual LVTime selectionDuration() { return LVIndefiniteTime; }
    virtual LVTimeRange minimumRangeForEdit() { return LVIndefiniteTimeRange; }
    virtual void deleteSegment(LVTimeRange) { }
    virtual void insertEmptySegmentAt(LVTimeRange) { }
    virtual void scaleSegment(LVTimeRange /*range*/, LVTime /*newDuration*/) { }
    // The two forms differ in the destination: a point in time here, and in the next a range that
    // may be longer or shorter than the source range. Neither returns a result, so a caller can't
    // see from the call whether anything was inserted.
    virtual void insertSegmentOfMovie(const std::shared_ptr<LVMovie>&, LVTimeRange /*range*/, LVTime /*time*/) { }
    virtual void insertSegmentOfMovie(
        const std::shared_ptr<LVMovie>&, LVTimeRange /*range*/, LVTimeRange /*scaledRange*/)
    {
    }
    virtual void appendSelectionFromMovie(const std::shared_ptr<LVMovie>&) { }
    virtual void replaceSelectionWithSelectionFromMovie(const std::shared_ptr<LVMovie>&) { }
    virtual void addMovieScaledToSelection(const std::shared_ptr<LVMovie>&) { }
    // Becomes useful once an engine overrides targetTrackForInsertFromTrack: the default asks that
    // for a track, inserts there and returns it. Null means that nothing was inserted.
    virtual std::shared_ptr<LVTrack> insertSegmentOfTrack(
        const std::shared_ptr<LVTrack>& source, LVTimeRange range, LVTime time);
    virtual std::shared_ptr<LVTrack> insertSegmentOfTrack(
        const std::shared_ptr<LVTrack>& source, LVTimeRange range, LVTimeRange scaledRange);
    // Forwards virtually to the insertSegmentOfTrack with the same parameters, as the next form
    // does, so an engine that overrides those gets these as well.
    virtual std::shared_ptr<LVTrack> trackByInsertingSegmentOfTrack(
        const std::shared_ptr<LVTrack>& source, LVTimeRange range, LVTime time);
    virtual std::shared_ptr<LVTrack> trackByInsertingSegmentOfTrack(
        const std::shared_ptr<LVTrack>& source, LVTimeRange range, LVTimeRange scaledRange);
    // Returns the track that is to receive the segment. The insertSegmentOfTrack defaults do the
    // insertion themselves, so an override just finds or makes the track; null makes them do
    // nothing.
    virtual std::shared_ptr<LVTrack> targetTrackForInsertFromTrack(const std::shared_ptr<LVTrack>&) { return nullptr; }
    virtual std::shared_ptr<LVTrack> addTrack(
        const std::shared_ptr<LVTrack>&, bool /*copiesMedia*/, std::shared_ptr<ZKError>* error)
    {
        return failAsUnsupported(error);
    }
    virtual void removeTrack(const std::shared_ptr<LVTrack>&) { }
    virtual void deleteReferencesToTrack(const std::shared_ptr<LVTrack>&, std::string_view /*referenceType*/) { }
    virtual void addImage(const std::shared_ptr<ZKImage>&, LVTime /*duration*/, LVTime /*time*/, const Dictionary&) { }
    virtual bool addPXImageBuffer(const std::shared_ptr<PXImageBuffer>&, LVTimeRange /*range*/, const Dictionary&,
        std::shared_ptr<ZKError>* error)
    {
        return failAsUnsupported(error);
    }

    // Edit commands, on the selection and a scrap that movies share

    virtual bool canCut() { return false; }
    // The refusals here agree with the default of _executeCommand. An engine that carries out edit
    // commands overrides these along with it.
    virtual bool canCopy() { return false; }
    virtual bool canPaste() { return false; }
    virtual bool canUndo() { return false; }
    // Returns nothing, so a caller that must know whether the edit was done needs _executeCommand
    // and its status.
    virtual void doEditOperation(Tetrakind) { }
    virtual void addToScrap() { }
    virtual bool draggable() { return false; }
    virtual void setDraggable(bool) { }
    /// Where changes by key to the attributes that `undoAttributes` names register their undoing.
    virtual std::shared_ptr<ZKUndoManager> undoManager();
    // The manager is held by a strong pointer until another is set, and null lets it go. Unlike
    // most setters in this class, this one and setUndoAttributes work without an override.
    virtual void setUndoManager(const std::shared_ptr<ZKUndoManager>& manager);
    // To add an attribute, read this, extend it and hand the whole back, because setUndoAttributes
    // replaces the set and does not merge. The lock covers one call at a time, so keep such a
    // sequence on one thread.
    virtual Dictionary undoAttributes();
    virtual void setUndoAttributes(const Dictionary& attributes);
    virtual LVMovieEditState newMovieEditState() { return {}; }
    virtual void useMovieEditState(LVMovieEditState) { }

    // Saving

    virtual bool writeToFile(const std::string& /*path*/, const Dictionary&, std::shared_ptr<ZKError>* error)
    {
        return failAsUnsupported(error);
    }
    virtual bool writeToDataReference(
        const std::shared_ptr<LVDataReference>&, const Dictionary&, std::shared_ptr<ZKError>* error)
    {
        return failAsUnsupported(error);
    }
    // Lets a caller find out beforehand whether updateMovieFile() can work, since that call gives
    // no reason when it returns false.
    virtual bool canUpdateMovieFile() { return false; }
    virtual bool updateMovieFile() { return false; }
    virtual bool saveable() { return false; }
    virtual void setSaveable(bool) { }
    virtual bool saveSourceDataToDataReference(const std::shared_ptr<LVDataReference>&, std::shared_ptr<ZKError>* error)
    {
        return failAsUnsupported(error);
    }
    virtual std::optional<Data> movieFormatRepresentation() { return {}; }
    virtual Dictionary movieFormatRepresentationAndAnchor() { return {}; }
    virtual bool canSerialize() { return false; }
    virtual bool isMovieMarkedNonSerializable() { return false; }
    virtual bool conformed() { return false; }
    virtual void setConformed(bool) { }

    // Where it comes from

    virtual std::optional<ZKURL> URL() { return initial<std::optional<ZKURL>>(LVMovieURLAttribute); }
    // Read from its own attribute and not from URL(), so a movie opened with just a URL has no
    // file name here.
    virtual std::optional<std::string> fileName()
    {
        return initial<std::optional<std::string>>(LVMovieFileNameAttribute);
    }
    virtual std::optional<std::string> sourceString() { return {}; }
    virtual std::optional<std::string> internetLocation() { return {}; }
    // Null by default even when the movie was opened from a data reference; that one is what
    // initialDataReference() answers.
    virtual std::shared_ptr<LVDataReference> dataReference() { return nullptr; }
    virtual void setDataReference(const std::shared_ptr<LVDataReference>&) { }
    virtual std::shared_ptr<LVDataReference> initialDataReference();
    virtual std::vector<std::shared_ptr<LVDataReference>> dataReferences() { return {}; }
    virtual std::shared_ptr<LVDataReferenceEnumerator> mediaDataReferenceEnumerator() { return nullptr; }
    virtual void setDefaultDataReference(const Data& /*reference*/, Tetrakind /*type*/) { }
    /// The open attribute, and its value, that would open the movie again.
    virtual std::pair<std::string_view, Value> getDefaultDataLocatorAttributeKey() { return {}; }
    // False by default, as is the next query, so an engine that does not examine its data
    // references is not reported as having passed.
    virtual bool allMediaDataReferencesReferenceAllowedFileSystemEntities() { return false; }
    virtual bool allMediaDataReferencesSatisfyMovieSecurityPolicy() { return false; }
    // The five original flags from here down are fixed at false, and their setters drop the value:
    // setting one to true is not read back unless the engine overrides both calls.
    virtual bool originalKeepInactiveFlag() { return false; }
    virtual void setOriginalKeepInactiveFlag(bool) { }
    virtual bool originalDontInteractFlag() { return false; }
    virtual void setOriginalDontInteractFlag(bool) { }
    virtual bool originalDontResolveDataRefsFlag() { return false; }
    virtual void setOriginalDontResolveDataRefsFlag(bool) { }
    virtual bool originalDontAskUnresolvedDataRefsFlag() { return false; }
    virtual void setOriginalDontAskUnresolvedDataRefsFlag(bool) { }
    virtual bool originalPreventExternalURLLinksFlag() { return false; }
    virtual void setOriginalPreventExternalURLLinksFlag(bool) { }

    // Interactive and panorama movies

    /// The kinds of interaction that the movie offers; nothing when it offers none.
    virtual std::optional<Array> interactivityFeatures() { return std::nullopt; }
    virtual bool hasWiredActions() { return false; }
    // False when the attribute is missing and after invalidate(). An override that keeps a flag of
    // its own can take the starting value from initializationAttributes().
    virtual bool _blocksAllWiredActions() { return initial<bool>(LVSecurityPolicyBlockAllWiredActionsAttribute); }
    virtual void _setBlocksAllWiredActions(bool) { }
    virtual void executeFrameLoadedActionsAtTime(LVTime) { }
    virtual void executeWiredActionsAtTime(LVTime) { }
    virtual bool isVRMovie() { return false; }
    virtual bool hasVRController() { return false; }
    // The angles, the speed and the zoom rate come from the open attributes, with 0 for a missing
    // one. That includes fieldOfView(), so code that divides by it must allow for 0.
    virtual float panAngle() { return initial<float>(LVMoviePanAngleAttribute); }
    virtual void setPanAngle(float) { }
    virtual float tiltAngle() { return initial<float>(LVMovieTiltAngleAttribute); }
    virtual void setTiltAngle(float) { }
    virtual float fieldOfView() { return initial<float>(LVMovieFieldOfViewAttribute); }
    virtual void setFieldOfView(float) { }
    virtual float panTiltSpeed() { return initial<float>(LVMoviePanTiltSpeedAttribute); }
    virtual void setPanTiltSpeed(float) { }
    virtual float zoomRate() { return initial<float>(LVMovieZoomRateAttribute); }
    virtual void setZoomRate(float) { }
    virtual void zoom(float) { }
    virtual void setZoom(float) { }
    virtual void nudge(std::int64_t) { }
    virtual LVVRAngleRangeAtom constraints(std::int16_t) { return {}; }
    virtual void setConstraints(LVVRAngleRangeAtom /*limits*/, std::int16_t /*kind*/) { }
    virtual std::vector<std::shared_ptr<LVNode>> nodes() { return {}; }
    virtual int nodeCount() { return 0; }
    virtual std::shared_ptr<LVNode> nodeAtIndex(int) { return nullptr; }
    virtual std::shared_ptr<LVNode> currentNode() { return nullptr; }
    virtual void goToNode(std::int64_t) { }
    virtual void gotoPreviousNode() { }
    virtual bool hotspotsVisible() { return initial<bool>(LVMovieHotspotsAreVisibleAttribute); }
    virtual void setHotspotsVisible(bool) { }
    // Follows from currentNode() and hotspotCountForNode(), so overriding those two is enough.
    // currentNode() is null by default, and that null is passed on, so an override of
    // hotspotCountForNode has to accept it.
    virtual int hotspotCount() { return hotspotCountForNode(currentNode()); }
    virtual int hotspotCountForNode(const std::shared_ptr<LVNode>&) { return 0; }

    // Threads and idling

    virtual bool attachToCurrentThread() { return false; }
    // False like the default for attaching, so look at both results before moving a movie from one
    // thread to another.
    virtual bool detachFromCurrentThread() { return false; }
    virtual void idle() { }
    virtual bool isIdling() { return false; }
    virtual void setIdling(bool) { }

    // The engine behind it

    virtual bool usesOxilMedia() { return false; }
    virtual bool usesKestrane() { return false; }
    // 0 stands for none, here and for the two object tokens below.
    virtual LVProxy proxy() { return 0; }
    virtual int objectToken() { return 0; }
    virtual int movieControllerObjectToken() { return 0; }
    virtual bool _usingWindowRefForPort() { return false; }
    virtual void _startUsingPenCanvasesUsingWindowRefForPort(bool) { }
    virtual void _stopUsingPenCanvases() { }
    virtual void _syncWithView(ZKView&) { }
    virtual void _displayInWindowWithNumber(std::int64_t) { }
    virtual void _synchronizePortWithWindow() { }
    virtual void _invalidatePort() { }

protected:
    // Links the parent but does not install the helper, so notifications stay off until
    // didBecomeMediaHelperForMovie. The attributes come by value because the constructor takes the
    // delegate out of them and keeps the rest.
    LVMovieMediaHelper(Dictionary attributes, const std::shared_ptr<LVMovie>& parent);

    /// The modes in which a movie's notifications reach its thread.
    [[nodiscard]] static std::vector<std::string_view> notificationModes();
    /// Those that the movie was opened with, less its delegate.
    [[nodiscard]] const Dictionary& initializationAttributes() const { return _initializationAttributes; }

private:
    /// Reads an open attribute as leniently as `setAttribute` would.
    template <class T>
    [[nodiscard]] T initial(std::string_view key, const T& absent = {}) const
    {
        // For numbers and bools, nil gives `absent` and anything else is converted by to<T>(). An
        // LVTime goes through LVTimeValue, and other types count as absent when as<T>() finds no
        // match. With no rate given, initial<float>(LVMovieRateAttribute) is 0, while
        // initial(LVMovieAutoAlternatesAttribute, true) is true.
        const Value& given = _initializationAttributes[key];
        if constexpr (std::is_arithmetic_v<T>)
            return given.isNil() ? absent : given.to<T>();
        else if constexpr (std::same_as<T, LVTime>)
            return given.isNil() ? absent : LVTimeValue(given);
        else
            return given.as<T>().value_or(absent);
    }
    // Null covers both reasons not to post: the helper is not installed, or the movie is gone.
    // Otherwise the strong pointer keeps the movie alive through the posting.
    [[nodiscard]] std::shared_ptr<LVMovie> movieToPostFor() const;

    // Guards the links to the movie and delegate, the fan-out and the undo state.
    // `_initializationAttributes` is outside it and so is for the movie's thread. It is mutable so
    // that the const lvMovie() can lock it.
    mutable std::mutex _mutex;
    // Weak, so a helper does not keep its movie alive; an engine thread that outlasts the movie
    // gets null.
    std::weak_ptr<LVMovie> _lvMovie;
    // Weak, so being the delegate does not prolong an object's life. The constructor depends on
    // this being declared before `_initializationAttributes`.
    std::weak_ptr<LVMovieDelegate> _delegate;
    // Null until first asked for and again after invalidate(), so reach it through
    // _imageConsumerFanOut() instead of reading it directly.
    std::shared_ptr<LVImageConsumerFanOut> _fanOut;
    // Filled by the constructor and emptied by invalidate(). The setters don't write to it, which
    // is why the defaults keep giving the opening values.
    Dictionary _initializationAttributes;
    std::shared_ptr<ZKUndoManager> _undoManager;
    Dictionary _undoAttributes;
    // Atomic because postings read it on engine threads without taking `_mutex`, while
    // installation sets it on the movie's thread.
    std::atomic<bool> _didBecomeMediaHelperForMovie = false;
};

/// Between attribute keys and a helper's accessors. Unknown keys, and values of the wrong kind, are ignored.
[[nodiscard]] Value LVMovieAttributesGetAttribute(LVMovieMediaHelper& helper, std::string_view key);
// Returns nothing, so setAttribute and setMovieAttributes can't tell their callers that a key was
// ignored.
void LVMovieAttributesSetAttribute(LVMovieMediaHelper& helper, std::string_view key, const Value& value);

} // namespace lumavex

#pragma once

#include <lumavex/Utilities/LVInvalidationSet.h>
#include <lumavex/movie/AttributeTable.h>
#include <lumavex/movie/LVMovieConstants.h>
#include <lumavex/movie/LVMovieDelegate.h>
#include <lumavex/movie/LVTrackEnumerator.h>

namespace lumavex {

class LVMovieMediaHelper;

/// A movie: tracks of pictures, sound and text that play together.
///
///     auto movie = LVMovie::movieWithAttributes(
///         {{LVMovieFileNameAttribute, "holiday.mp4"}, {LVMovieOpenForPlaybackAttribute, true}});
///     movie->autoplay();
///     ZKRunLoop::currentRunLoop()->run();
///
/// A movie that is opened for playback only is the quickest to open and the cheapest to play. It is
/// restricted: what edits, selects, transforms or saves raises
/// `LVDisallowedForInitializationPurposeException`. On the main thread it opens in the background,
/// unless `LVMovieOpenAsyncOKAttribute` is false. Such an open doesn't fail at once: `loadState` and its
/// notification say how far it is, and `loadStateError` what went wrong. Until it has loaded the movie
/// has no tracks and can't play or seek, but it keeps consumers, `autoplay`, volume and looping for then.
///
/// Most such movies play on the modern engine, which has less to tell. It ignores tone, picture and
/// panorama settings, and has only a zero or an indefinite time for `done`, `isBuffering`,
/// `frameStartTime`, `posterTime` and the like. `LVMovieDidEndNotification` comes from either engine.
///
/// Use a movie on the thread that opened it, and keep that thread's run loop running: that is where
/// its notifications arrive. A failure comes back through `error`, as null or false.
class LVMovie : public ZKObject {
public:
    ~LVMovie() override;

    // Opening. Only attributes can ask for playback only; the others give a movie that can be edited.

    /// The source is `LVMovieFileNameAttribute`, `LVMovieURLAttribute` or `LVMovieDataReferenceAttribute`.
    [[nodiscard]] static std::shared_ptr<LVMovie> movieWithAttributes(
        const Dictionary& attributes, std::shared_ptr<ZKError>* error = nullptr);
    [[nodiscard]] static std::shared_ptr<LVMovie> movieWithFile(
        const std::string& path, std::shared_ptr<ZKError>* error = nullptr);
    [[nodiscard]] static std::shared_ptr<LVMovie> movieWithURL(
        const ZKURL& url, std::shared_ptr<ZKError>* error = nullptr);
    [[nodiscard]] static std::shared_ptr<LVMovie> movieWithData(
        const Data& data, std::shared_ptr<ZKError>* error = nullptr);
    [[nodiscard]] static std::shared_ptr<LVMovie> movieWithDataReference(
        const std::shared_ptr<LVDataReference>& reference, std::shared_ptr<ZKError>* error = nullptr);
    /// From movie data, the first of a list of files, or a URL: the first of these that it offers.
    [[nodiscard]] static std::shared_ptr<LVMovie> movieWithPasteboard(
        const ZKPasteboard& pasteboard, std::shared_ptr<ZKError>* error = nullptr);
    /// One of the application's resources; ".mov" is understood.
    [[nodiscard]] static std::shared_ptr<LVMovie> movieNamed(
        std::string_view name, std::shared_ptr<ZKError>* error = nullptr);

    // Making new movies

    /// An empty one.
    [[nodiscard]] static std::shared_ptr<LVMovie> movie(std::shared_ptr<ZKError>* error = nullptr);
    /// Empty ones that `updateMovieFile` saves to that place.
    [[nodiscard]] static std::shared_ptr<LVMovie> initToWritableFile(
        const std::string& path, std::shared_ptr<ZKError>* error = nullptr);
    [[nodiscard]] static std::shared_ptr<LVMovie> initToWritableData(
        const Data& data, std::shared_ptr<ZKError>* error = nullptr);
    [[nodiscard]] static std::shared_ptr<LVMovie> initToWritableDataReference(
        const std::shared_ptr<LVDataReference>& reference, std::shared_ptr<ZKError>* error = nullptr);
    // Their shorter names.
    [[nodiscard]] static auto initToFile(const std::string& path, std::shared_ptr<ZKError>* error = nullptr)
    {
        return initToWritableFile(path, error);
    }
    [[nodiscard]] static auto initToData(const Data& data, std::shared_ptr<ZKError>* error = nullptr)
    {
        return initToWritableData(data, error);
    }
    [[nodiscard]] static auto initToDataReference(
        const std::shared_ptr<LVDataReference>& reference, std::shared_ptr<ZKError>* error = nullptr)
    {
        return initToWritableDataReference(reference, error);
    }
    /// Of a part of another movie.
    [[nodiscard]] static std::shared_ptr<LVMovie> initWithMovie(
        const std::shared_ptr<LVMovie>& source, LVTimeRange range, std::shared_ptr<ZKError>* error = nullptr);
    [[nodiscard]] std::shared_ptr<LVMovie> movieWithTimeRange(
        LVTimeRange range, std::shared_ptr<ZKError>* error = nullptr);
    /// Null when the engine can't make one.
    [[nodiscard]] std::shared_ptr<LVMovie> copy() const;
    [[nodiscard]] std::shared_ptr<LVMovie> copyDeep() const;
    /// An archive whose data is no movie gives an empty movie whose load state is an error.
    [[nodiscard]] static std::shared_ptr<LVMovie> initWithCoder(ZKDecoder& coder);
    void encodeWithCoder(ZKCoder& coder) const override;

    // What can be opened. The masks are of `LVMovieFileTypeOptions`.

    [[nodiscard]] static bool canInitWithFile(
        const std::string& path, std::uint32_t fileTypes = 0, std::shared_ptr<ZKError>* error = nullptr);
    [[nodiscard]] static bool canInitWithURL(
        const ZKURL& url, std::uint32_t fileTypes = 0, std::shared_ptr<ZKError>* error = nullptr);
    [[nodiscard]] static bool canInitWithDataReference(const std::shared_ptr<LVDataReference>& reference,
        std::uint32_t fileTypes = 0, std::shared_ptr<ZKError>* error = nullptr);
    [[nodiscard]] static bool canInitWithPasteboard(const ZKPasteboard& pasteboard);
    [[nodiscard]] static std::vector<std::string> movieFileTypes(std::uint32_t options);
    [[nodiscard]] static std::vector<std::string> movieTypesWithOptions(std::uint32_t options);
    [[nodiscard]] static std::vector<std::string> movieMIMETypesWithOptions(std::uint32_t options);
    [[nodiscard]] static const std::vector<std::string>& movieUnfilteredFileTypes();
    [[nodiscard]] static const std::vector<std::string>& movieUnfilteredPasteboardTypes();
    static void addTypesToArray(std::vector<std::string>& types, Tetrakind componentType, bool usesExtension,
        bool usesNewFileImporters, bool usesAggressiveImporters);

    // Attributes by key. Keys that don't apply, and values of the wrong kind, are ignored.

    [[nodiscard]] Value attributeForKey(std::string_view key) const;
    void setAttribute(const Value& value, std::string_view key);
    [[nodiscard]] Dictionary movieAttributes() const;
    /// Sets none of them if the restriction forbids one.
    void setMovieAttributes(const Dictionary& attributes);
    /// The masks are of `LVAttributeVisibility`.
    [[nodiscard]] static AttributeKeys allGettableAttributeKeysForVisibility(std::uint64_t visibility);
    [[nodiscard]] static AttributeKeys allSettableAttributeKeysForVisibility(std::uint64_t visibility);
    [[nodiscard]] static AttributeKeys allInitializableAttributeKeysForVisibility(std::uint64_t visibility);
    [[nodiscard]] static AttributeKeys attributeKeysDisallowedForGettingUnderPlaybackAPIRestriction();
    [[nodiscard]] static AttributeKeys attributeKeysDisallowedForSettingUnderPlaybackAPIRestriction();
    [[nodiscard]] virtual bool restrictedToPlaybackAPI() const { return _isRestricted; }
    void setRestrictedToPlaybackAPI(bool isRestricted) { _isRestricted = isRestricted; }

    /// Held weakly.
    [[nodiscard]] std::shared_ptr<LVMovieDelegate> delegate() const;
    void setDelegate(const std::shared_ptr<LVMovieDelegate>& delegate);
    /// Lets go of the engine, for the movie and its tracks, without waiting for their last owner.
    void invalidate();
    [[nodiscard]] std::string description() const override;
    /// The keys that can be bound to: "rate", "currentTime", "volume" and so on. Their observers hear
    /// of the setters; what changes by playing or loading comes as a notification instead.
    [[nodiscard]] const KeyTable& keyTable() const override;

    // Playing

    /// Does nothing while the movie is still loading; `autoplay` waits for that.
    void play();
    void stop();
    /// Plays as soon as enough of the movie has loaded.
    void autoplay();
    void autoplay(float rate);
    [[nodiscard]] bool isPlaying() const;
    /// 1 is normal speed, 0 is stopped, and a negative rate plays backwards.
    [[nodiscard]] float rate() const;
    void setRate(float rate);
    /// Whether it has played to its end.
    [[nodiscard]] bool done() const;
    [[nodiscard]] bool doneConsideringPlaySelectionOnly() const;
    [[nodiscard]] bool isBuffering() const;
    [[nodiscard]] bool loops() const;
    void setLoops(bool flag);
    [[nodiscard]] bool loopsBackAndForth() const;
    void setLoopsBackAndForth(bool flag);
    /// Falls behind rather than drop a frame.
    [[nodiscard]] bool playsAllFrames() const;
    void setPlaysAllFrames(bool flag);
    [[nodiscard]] bool playsSelectionOnly() const;
    void setPlaysSelectionOnly(bool flag);
    [[nodiscard]] bool rateChangePreservesPitch() const;
    /// An inactive movie neither plays nor loads.
    [[nodiscard]] bool isActive() const;
    void setActive(bool flag);
    void setActiveAndVisible(bool isActiveAndVisible);
    [[nodiscard]] bool limitReadAhead() const;
    void setLimitReadAhead(bool flag);
    [[nodiscard]] bool useHardwareVideoDecoderIfAvailable() const;
    void setUseHardwareVideoDecoderIfAvailable(bool flag);
    [[nodiscard]] bool usesHardwareVideoDecoder() const;
    [[nodiscard]] std::uint64_t droppedVideoFrameCount() const;

    // Time and position

    [[nodiscard]] LVTime duration() const;
    [[nodiscard]] std::int64_t timeScale() const;
    void setTimeScale(std::int64_t scale);
    [[nodiscard]] LVTime currentTime() const;
    void setCurrentTime(LVTime time);
    /// Goes to the middle of the range, or anywhere in it that is quicker to reach.
    void setCurrentTimeInRange(LVTimeRange range);
    void gotoBeginning();
    void gotoEnd();
    void gotoPosterTime();
    void gotoNextSelectionPoint();
    void gotoPreviousSelectionPoint();
    void stepForward();
    void stepBackward();
    /// Stops, and moves by that many frames; backwards for a negative count.
    void step(int frameCount);
    void stepFrameForward();
    void stepFrameBackward();
    /// Of the frame that shows at the time.
    [[nodiscard]] LVTime frameStartTime(LVTime time) const;
    [[nodiscard]] LVTime frameEndTime(LVTime time) const;
    /// Of the last frame, at or before the time, that decoding can start from.
    [[nodiscard]] LVTime keyframeStartTime(LVTime time) const;
    /// The part that plays.
    [[nodiscard]] LVTimeRange playbackRange() const;
    void setPlaybackRange(LVTimeRange range);
    [[nodiscard]] LVTime playbackRangeDuration() const;
    /// The current time, counted from the start of the playback range.
    [[nodiscard]] LVTime playbackRangeCurrentTime() const;
    void setPlaybackRangeCurrentTime(LVTime time);
    [[nodiscard]] LVTime playbackRangeRemainingTime() const;
    [[nodiscard]] LVTimeRange activeSegment() const;
    void setActiveSegment(LVTimeRange segment);

    // What the file asks of a player

    [[nodiscard]] float preferredRate() const;
    void setPreferredRate(float rate);
    [[nodiscard]] float preferredVolume() const;
    void setPreferredVolume(float volume);
    [[nodiscard]] bool preferredMuted() const;
    void setPreferredMuted(bool flag);
    [[nodiscard]] LVTime posterTime() const;
    void setPosterTime(LVTime time);
    [[nodiscard]] LVTimeRange previewRange() const;
    void setPreviewRange(LVTimeRange range);
    [[nodiscard]] bool previewMode() const;
    void setPreviewMode(bool flag);
    [[nodiscard]] bool isAutoPlay() const;
    void setAutoPlay(bool flag);
    [[nodiscard]] bool autoCloseWhenDone() const;
    void setAutoCloseWhenDone(bool flag);
    [[nodiscard]] bool autoQuitWhenDone() const;
    void setAutoQuitWhenDone(bool flag);
    [[nodiscard]] std::optional<std::string> controllerType() const;
    void setControllerType(const std::optional<std::string>& type);
    void setAllowDynamicResize(bool allows);

    // Loading

    /// One of the `LVMovieLoadState…` values. It rises while an asynchronous open goes on.
    [[nodiscard]] std::int64_t loadState() const;
    [[nodiscard]] std::shared_ptr<ZKError> loadStateError() const;
    [[nodiscard]] Errstat status() const;
    [[nodiscard]] LVTime maxTimeLoaded() const;
    /// What can be sought to.
    [[nodiscard]] std::vector<LVTimeRange> availableRanges() const;
    [[nodiscard]] std::vector<LVTimeRange> loadedRanges() const;

    // Sound

    /// From 0, silent, to 1, as it was recorded. Muting leaves it as it is.
    [[nodiscard]] float volume() const;
    void setVolume(float volume);
    [[nodiscard]] virtual bool muted() const;
    [[nodiscard]] bool isMuted() const { return muted(); }
    void setMuted(bool muted);
    [[nodiscard]] float balance() const;
    void setBalance(float balance);
    [[nodiscard]] float bass() const;
    void setBass(float bass);
    [[nodiscard]] float treble() const;
    void setTreble(float treble);
    [[nodiscard]] float gain() const;
    void setGain(float gain);
    [[nodiscard]] float pitch() const;
    void setPitch(float pitch);
    /// The volume in 256ths.
    [[nodiscard]] std::int16_t classicVolume() const;
    void setClassicVolume(std::int16_t volume);
    [[nodiscard]] bool usesAudioContext() const;
    [[nodiscard]] std::uint32_t audioRenderQuality() const;
    void setAudioRenderQuality(std::uint32_t quality);
    bool setAudioDevice(std::string_view deviceID, std::shared_ptr<ZKError>* error = nullptr);
    /// Also picks the device's channels for one or two of ours: `LVMovieAudioChannelsAttribute`.
    bool setAudioDevice(
        std::string_view deviceID, const Dictionary& attributes, std::shared_ptr<ZKError>* error = nullptr);
    [[nodiscard]] std::optional<AudioChannelLayout> audioChannelLayout() const;
    bool setAudioChannelLayout(const AudioChannelLayout& layout, std::shared_ptr<ZKError>* error = nullptr);
    [[nodiscard]] bool volumeMeteringEnabled(std::int64_t mix) const;
    void setVolumeMeteringEnabled(bool isEnabled, std::int64_t mix);
    /// These fill no more levels than they are given.
    void powerLevels(LVAudioVolumeLevels& levels, std::int64_t mix);
    void peakLevels(LVAudioVolumeLevels& levels, std::int64_t mix);
    [[nodiscard]] bool hasEqualizer() const;
    [[nodiscard]] std::uint32_t numberOfEqualizerDeviceChannels() const;
    [[nodiscard]] std::uint32_t numberOfEqualizerBandLevels() const;
    void setNumberOfEqualizerBandLevels(std::uint32_t levels);
    void equalizerBandLevels(LVAudioFrequencyLevels& levels);

    // Pictures

    [[nodiscard]] DWSize naturalSize() const;
    [[nodiscard]] DWSize currentSize() const;
    void setCurrentSize(DWSize size);
    [[nodiscard]] std::shared_ptr<ZKImage> currentFrameImage() const;
    [[nodiscard]] std::shared_ptr<ZKImage> frameImageAtTime(LVTime time) const;
    /// An image of the kind that `LVMovieFrameImageType` asks for.
    [[nodiscard]] std::shared_ptr<ZKObject> frameImageAtTime(
        LVTime time, const Dictionary& attributes, std::shared_ptr<ZKError>* error = nullptr) const;
    [[nodiscard]] std::shared_ptr<ZKImage> frameImageAtTimeWithRepresentations(
        LVTime time, const std::vector<std::string>& representations, std::shared_ptr<ZKError>* error = nullptr) const;
    [[nodiscard]] bool hasFrameImageAtTime(LVTime time) const;
    [[nodiscard]] bool hasPosterImage() const;
    [[nodiscard]] std::shared_ptr<ZKImage> posterImage() const;
    /// The consumer gets each frame, ahead of time, with the host time at which to show it.
    void addImageConsumer(const std::shared_ptr<LVImageConsumer>& consumer);
    void removeImageConsumer(const std::shared_ptr<LVImageConsumer>& consumer, bool flush);
    [[nodiscard]] std::vector<std::shared_ptr<LVImageConsumer>> imageConsumers() const;
    /// One of the `LVMovieApertureMode…` values.
    [[nodiscard]] std::optional<std::string> apertureMode() const;
    void setApertureMode(const std::optional<std::string>& mode);
    [[nodiscard]] Tetrakind playerApertureMode() const;
    void setPlayerApertureMode(Tetrakind mode);
    [[nodiscard]] bool hasApertureModeDimensions() const;
    void generateApertureModeDimensions();
    void removeApertureModeDimensions();
    [[nodiscard]] float visualHue() const;
    void setVisualHue(float hue);
    [[nodiscard]] float visualSaturation() const;
    void setVisualSaturation(float saturation);
    [[nodiscard]] float visualBrightness() const;
    void setVisualBrightness(float brightness);
    [[nodiscard]] float visualContrast() const;
    void setVisualContrast(float contrast);
    [[nodiscard]] std::optional<ZKColor> visualBackgroundColor() const;
    void setVisualBackgroundColor(const std::optional<ZKColor>& color);
    [[nodiscard]] std::optional<ZKColor> visualMovieBoxBackgroundColor() const;
    void setVisualMovieBoxBackgroundColor(const std::optional<ZKColor>& color);
    [[nodiscard]] bool visualDrawsMovieBoxBackgroundColor() const;
    void setVisualDrawsMovieBoxBackgroundColor(bool flag);
    [[nodiscard]] bool visualMovieBoxIsOpaque() const;
    /// Whether it delivers frames to consumers, rather than draw into a window.
    [[nodiscard]] bool usesVisualContext() const;
    [[nodiscard]] bool wouldUseVisualContext() const;
    [[nodiscard]] std::uint32_t compositingMode() const;

    // Geometry

    [[nodiscard]] std::shared_ptr<ZKAffineTransform> preferredTransform() const;
    [[nodiscard]] MatrixRecord movieMatrix() const;
    void setMovieMatrix(const MatrixRecord& matrix);
    [[nodiscard]] MatrixRecord movieMatrixWithoutTranslation() const;
    [[nodiscard]] MatrixRecord originalMovieMatrix() const;
    [[nodiscard]] DWAffineTransform affineTransform() const;
    [[nodiscard]] std::shared_ptr<ZKAffineTransform> zkAffineTransform() const;
    void setAffineTransform(const DWAffineTransform& transform);
    [[nodiscard]] DWPoint centerPoint() const;
    void rotate(float degrees, DWPoint center);
    void scale(float factor, DWPoint center);
    void skew(DWPoint amount, DWPoint center);
    void translate(DWPoint offset);
    void flipX();
    void flipY();

    // Tracks

    [[nodiscard]] std::vector<std::shared_ptr<LVTrack>> tracks() const;
    [[nodiscard]] std::vector<std::shared_ptr<LVTrack>> tracksOfMediaType(std::string_view mediaType) const;
    [[nodiscard]] std::vector<std::shared_ptr<LVTrack>> tracksWithCharacteristic(std::string_view characteristic) const;
    [[nodiscard]] std::vector<std::shared_ptr<LVTrack>> tracksWithMissingCodec() const;
    [[nodiscard]] std::vector<Dictionary> missingComponentsWithOptions(const Dictionary& options) const;
    [[nodiscard]] std::optional<LVTrackEnumerator> trackEnumerator() const;
    [[nodiscard]] int trackCount() const;
    /// Counts from 0; null outside the list.
    [[nodiscard]] std::shared_ptr<LVTrack> trackAtIndex(int index) const;
    [[nodiscard]] std::shared_ptr<LVTrack> trackByID(std::int64_t trackID) const;
    /// Counts from 1. Flag 1 picks by media type, flag 2 by characteristic, and flag 4 only enabled tracks.
    [[nodiscard]] std::shared_ptr<LVTrack> trackByIndexAndType(
        std::int64_t index, Tetrakind mediaType, std::int64_t flags) const;
    [[nodiscard]] bool containsTrackType(Tetrakind mediaType) const;
    [[nodiscard]] bool hasAudio() const;
    [[nodiscard]] bool hasVideo() const;
    [[nodiscard]] bool hasTimeCodeTrack() const;
    [[nodiscard]] std::shared_ptr<LVTrack> timeCodeTrack() const;
    [[nodiscard]] std::optional<std::string> currentTimeCodeForInfoPanel() const;
    [[nodiscard]] std::optional<std::string> timeCodeDurationForInfoPanel() const;

    // Languages, subtitles and captions

    /// The media types in which the movie offers a choice of tracks.
    [[nodiscard]] std::vector<std::string> alternateGroupTypes() const;
    /// One dictionary of `LVAlternates_…` keys for each track to choose from.
    [[nodiscard]] std::vector<Dictionary> alternatesForMediaType(std::string_view mediaType) const;
    void selectAlternateGroupTrack(const std::shared_ptr<LVTrack>& track);
    void deselectAlternateGroupTrack(const std::shared_ptr<LVTrack>& track);
    [[nodiscard]] bool autoAlternates() const;
    void setAutoAlternates(bool flag);
    [[nodiscard]] std::shared_ptr<LVTrack> alternateTrack() const;
    [[nodiscard]] std::shared_ptr<LVTrack> subtitlesTrack() const;
    [[nodiscard]] std::vector<std::shared_ptr<LVTrack>> alternateTracks() const;
    [[nodiscard]] std::vector<std::shared_ptr<LVTrack>> audioLanguageTracks() const;
    [[nodiscard]] std::vector<std::shared_ptr<LVTrack>> subtitleTracks() const;
    [[nodiscard]] bool hasLanguages() const;
    [[nodiscard]] std::int64_t language() const;
    void setLanguage(std::int64_t language);
    void setUsesPreferredLanguage(bool uses);
    void setMovieLanguage(const std::shared_ptr<LVTrack>& track, int flag);
    void setSubtitles(const std::shared_ptr<LVTrack>& track, int flag);
    [[nodiscard]] bool hasSubtitles() const;
    [[nodiscard]] bool areSubtitlesVisible() const;
    void setSubtitlesVisible(bool flag);
    [[nodiscard]] bool postsNonForcedSubtitleDidChangeNotifications() const;
    void setPostsNonForcedSubtitleDidChangeNotifications(bool flag);
    [[nodiscard]] bool hasClosedCaptions() const;
    [[nodiscard]] bool areClosedCaptionsVisible() const;
    void setClosedCaptionsVisible(bool flag);
    void setPostsClosedCaptionDidChangeNotifications(bool posts);

    // Chapters and text

    [[nodiscard]] bool hasChapters() const;
    [[nodiscard]] std::int64_t chapterCount() const;
    /// With `LVMovieChapterName` and `LVMovieChapterStartTime`.
    [[nodiscard]] std::vector<Dictionary> chapters() const;
    [[nodiscard]] std::vector<Dictionary> chapterList() const;
    /// These two count chapters from 0.
    [[nodiscard]] LVTime startTimeOfChapter(std::int64_t index) const;
    [[nodiscard]] std::int64_t chapterIndexForTime(LVTime time) const;
    /// These two count from 1.
    [[nodiscard]] std::uint32_t currentChapterIndex() const;
    void setCurrentChapterIndex(std::uint32_t index);
    [[nodiscard]] std::optional<std::string> currentChapterName() const;
    [[nodiscard]] int chapterMode() const;
    [[nodiscard]] std::shared_ptr<LVTrack> chapterTrack() const;
    void setChapterTrack(const std::shared_ptr<LVTrack>& track);
    bool addChapters(const std::vector<Dictionary>& chapters, const Dictionary& attributes,
        std::shared_ptr<ZKError>* error = nullptr);
    bool removeChapters();
    std::shared_ptr<LVTrack> addTextTrack(const std::vector<std::string>& texts, const std::vector<LVTimeRange>& ranges,
        const Dictionary& attributes, std::shared_ptr<ZKError>* error = nullptr);
    std::shared_ptr<LVTrack> addURLTrack(const std::vector<ZKURL>& urls, const std::vector<LVTimeRange>& ranges,
        const Dictionary& attributes, std::shared_ptr<ZKError>* error = nullptr);
    /// The time value ("strt"), track index ("indx") or offset ("offs") of the next match, or -1.
    [[nodiscard]] std::int64_t findText(std::string_view text, std::int64_t trackIndex, LVTime start,
        std::int64_t offset, std::int64_t flags, Tetrakind result) const;
    [[nodiscard]] LVTime timeForText(
        std::string_view text, std::int64_t trackIndex, LVTime start, std::int64_t offset, std::int64_t flags) const;
    [[nodiscard]] std::int64_t trackIndexForText(
        std::string_view text, std::int64_t trackIndex, LVTime start, std::int64_t offset, std::int64_t flags) const;
    [[nodiscard]] std::int64_t offsetForText(
        std::string_view text, std::int64_t trackIndex, LVTime start, std::int64_t offset, std::int64_t flags) const;

    // What it is

    [[nodiscard]] bool hasDuration() const;
    [[nodiscard]] bool isLinear() const;
    [[nodiscard]] bool isSteppable() const;
    [[nodiscard]] bool isLoopable() const;
    [[nodiscard]] bool isInteractive() const;
    [[nodiscard]] bool isStreaming() const;
    [[nodiscard]] bool isMPEG() const;
    [[nodiscard]] bool isMIAM() const;
    [[nodiscard]] bool isFlashMovie() const;
    [[nodiscard]] bool hasSkin() const;
    [[nodiscard]] bool hasMorivaComposer() const;
    [[nodiscard]] Tetrakind movieType() const;
    [[nodiscard]] std::optional<std::string> format() const;
    [[nodiscard]] std::optional<std::string> MIMEType() const;
    [[nodiscard]] bool hasFrameRate() const;
    /// As the file states it.
    [[nodiscard]] float staticFrameRate() const;
    /// As it is playing now.
    [[nodiscard]] double dynamicFrameRate() const;
    [[nodiscard]] std::uint64_t dataSize() const;
    [[nodiscard]] std::uint64_t sizeOfDataAtTime(LVTime time, LVTime duration) const;
    [[nodiscard]] int dataRate() const;
    [[nodiscard]] std::optional<ZKDate> creationTime() const;
    [[nodiscard]] std::optional<ZKDate> modificationTime() const;
    [[nodiscard]] bool isDRMProtected() const;
    [[nodiscard]] bool isDRMAuthorized() const;
    [[nodiscard]] bool canDRMInteractWithUser() const;
    void setCanDRMInteractWithUser(bool flag);

    // Metadata

    /// Title, artist and the like, whichever format they are stored in.
    [[nodiscard]] std::vector<std::shared_ptr<LVMetadataItem>> commonMetadata() const;
    [[nodiscard]] std::vector<std::string> availableMetadataFormats() const;
    [[nodiscard]] std::vector<std::shared_ptr<LVMetadataItem>> metadataForFormat(std::string_view format) const;
    [[nodiscard]] bool validateMetadata(const std::vector<std::shared_ptr<LVMetadataItem>>& items,
        std::string_view format, std::shared_ptr<ZKError>* error = nullptr) const;
    bool setMetadata(const std::vector<std::shared_ptr<LVMetadataItem>>& items, std::string_view format);
    [[nodiscard]] std::optional<std::string> displayName() const;
    void setDisplayName(const std::optional<std::string>& text);
    [[nodiscard]] std::optional<std::string> fullName() const;
    void setFullName(const std::optional<std::string>& text);
    [[nodiscard]] std::optional<std::string> copyright() const;
    void setCopyright(const std::optional<std::string>& text);
    [[nodiscard]] std::optional<std::string> href() const;
    void setHref(const std::optional<std::string>& text);
    [[nodiscard]] std::optional<std::string> author() const;
    [[nodiscard]] std::optional<std::string> artist() const;
    [[nodiscard]] std::optional<std::string> album() const;
    [[nodiscard]] std::optional<std::string> genre() const;
    [[nodiscard]] std::optional<std::string> comments() const;
    [[nodiscard]] std::optional<std::string> information() const;
    [[nodiscard]] std::optional<std::string> metaDataDescription() const;
    [[nodiscard]] std::shared_ptr<LVMovie> albumArtworkMovie() const;
    [[nodiscard]] Dictionary albumArtworkAttributes() const;
    /// Texts by four-character code.
    [[nodiscard]] Dictionary annotations() const;
    void setAnnotations(const Dictionary& annotations);
    [[nodiscard]] Dictionary annotationsExtended() const;
    [[nodiscard]] Dictionary annotationsWithCommonKeys() const;
    [[nodiscard]] Dictionary userDataAnnotations() const;
    void setAnnotation(const std::optional<std::string>& text, Tetrakind type);
    [[nodiscard]] std::optional<Data> userDataOfType(Tetrakind type) const;
    /// Indexes count from 1.
    [[nodiscard]] std::optional<Data> userDataOfType(Tetrakind type, std::int64_t index) const;
    [[nodiscard]] std::int64_t userDataCountOfType(Tetrakind type) const;
    /// All of the user data, as it is stored.
    [[nodiscard]] std::optional<Data> userDataRef() const;
    bool setUserData(const Data& data, Tetrakind type);
    bool setUserData(const Data& data, Tetrakind type, std::int64_t index);
    bool addUserData(const Data& data, Tetrakind type);

    // Editing. Edits are exact to the frame and never re-encode; the movie must be editable.

    [[nodiscard]] bool editable() const;
    void setEditable(bool flag);
    [[nodiscard]] bool isChanged() const;
    void setChanged(bool flag);
    [[nodiscard]] LVTimeRange selection() const;
    void setSelection(LVTimeRange selection);
    [[nodiscard]] LVTime selectionStart() const;
    [[nodiscard]] LVTime selectionEnd() const;
    [[nodiscard]] LVTime selectionDuration() const;
    [[nodiscard]] LVTimeRange minimumRangeForEdit() const;
    /// What follows the range moves up.
    void deleteSegment(LVTimeRange range);
    void insertEmptySegmentAt(LVTimeRange range);
    /// Makes the range play faster or slower.
    void scaleSegment(LVTimeRange range, LVTime newDuration);
    void insertSegmentOfMovie(const std::shared_ptr<LVMovie>& source, LVTimeRange range, LVTime time);
    void insertSegmentOfMovie(const std::shared_ptr<LVMovie>& source, LVTimeRange range, LVTimeRange scaledRange);
    void appendSelectionFromMovie(const std::shared_ptr<LVMovie>& source);
    void replaceSelectionWithSelectionFromMovie(const std::shared_ptr<LVMovie>& source);
    void addMovieScaledToSelection(const std::shared_ptr<LVMovie>& source);
    /// These answer the track that took the segment.
    std::shared_ptr<LVTrack> insertSegmentOfTrack(
        const std::shared_ptr<LVTrack>& source, LVTimeRange range, LVTime time);
    std::shared_ptr<LVTrack> insertSegmentOfTrack(
        const std::shared_ptr<LVTrack>& source, LVTimeRange range, LVTimeRange scaledRange);
    std::shared_ptr<LVTrack> trackByInsertingSegmentOfTrack(
        const std::shared_ptr<LVTrack>& source, LVTimeRange range, LVTime time);
    std::shared_ptr<LVTrack> trackByInsertingSegmentOfTrack(
        const std::shared_ptr<LVTrack>& source, LVTimeRange range, LVTimeRange scaledRange);
    std::shared_ptr<LVTrack> targetTrackForInsertFromTrack(const std::shared_ptr<LVTrack>& source);
    std::shared_ptr<LVTrack> addTrack(
        const std::shared_ptr<LVTrack>& source, bool copiesMedia, std::shared_ptr<ZKError>* error = nullptr);
    /// Raises `LVMovieUneditableException` unless the movie is editable.
    void removeTrack(const std::shared_ptr<LVTrack>& track);
    void disposeTrack(const std::shared_ptr<LVTrack>& track);
    void deleteReferencesToTrack(const std::shared_ptr<LVTrack>& track, std::string_view referenceType);
    /// At the end of the movie.
    void addImage(const std::shared_ptr<ZKImage>& image, LVTime duration, const Dictionary& attributes);
    void addImage(const std::shared_ptr<ZKImage>& image, LVTimeRange range, const Dictionary& attributes);
    void addImage(const std::shared_ptr<ZKImage>& image, LVTime duration, LVTime time, const Dictionary& attributes);
    bool addPXImageBuffer(const std::shared_ptr<PXImageBuffer>& image, LVTimeRange range, const Dictionary& attributes,
        std::shared_ptr<ZKError>* error = nullptr);

    // Edit commands, on the selection and a scrap that movies share

    [[nodiscard]] bool canCut() const;
    [[nodiscard]] bool canCopy() const;
    [[nodiscard]] bool canPaste() const;
    [[nodiscard]] bool canUndo() const;
    [[nodiscard]] bool canPerformCutOperation() const { return canCut(); }
    [[nodiscard]] bool canPerformCopyOperation() const { return canCopy(); }
    [[nodiscard]] bool canPerformPasteOperation() const { return canPaste(); }
    void doCutOperation();
    void doCopyOperation();
    void doPasteOperation();
    void doDeleteOperation();
    void doReplaceOperation();
    void doTrimOperation();
    void doAddOperation();
    void doAddScaledOperation();
    /// One of `LVEditCommand`.
    void doEditOperation(Tetrakind command);
    void addToScrap();
    [[nodiscard]] bool draggable() const;
    void setDraggable(bool flag);
    [[nodiscard]] std::shared_ptr<ZKUndoManager> undoManager() const;
    void setUndoManager(const std::shared_ptr<ZKUndoManager>& manager);
    /// The keys whose changes register with the undo manager. Neither engine keeps one: use edit states.
    [[nodiscard]] Dictionary undoAttributes() const;
    void setUndoAttributes(const Dictionary& attributes);
    LVMovieEditState newMovieEditState();
    void useMovieEditState(LVMovieEditState state);

    // Saving

    /// With `LVMovieFlatten` the file holds the samples; without, it refers to their files.
    bool writeToFile(const std::string& path, const Dictionary& attributes, std::shared_ptr<ZKError>* error = nullptr);
    bool writeToDataReference(const std::shared_ptr<LVDataReference>& reference, const Dictionary& attributes,
        std::shared_ptr<ZKError>* error = nullptr);
    [[nodiscard]] bool canUpdateMovieFile() const;
    /// Saves into the file that the movie came from.
    bool updateMovieFile();
    [[nodiscard]] bool saveable() const;
    void setSaveable(bool flag);
    bool saveSourceDataToDataReference(
        const std::shared_ptr<LVDataReference>& reference, std::shared_ptr<ZKError>* error = nullptr);
    /// Bytes that `movieWithData` opens.
    [[nodiscard]] std::optional<Data> movieFormatRepresentation() const;
    [[nodiscard]] Dictionary movieFormatRepresentationAndAnchor() const;
    [[nodiscard]] bool canSerialize() const;
    [[nodiscard]] bool isMovieMarkedNonSerializable() const;
    [[nodiscard]] bool conformed() const;
    void setConformed(bool flag);

    // Where it comes from

    [[nodiscard]] std::optional<ZKURL> URL() const;
    [[nodiscard]] std::optional<std::string> fileName() const;
    [[nodiscard]] std::optional<std::string> sourceString() const;
    [[nodiscard]] std::optional<std::string> internetLocation() const;
    [[nodiscard]] std::shared_ptr<LVDataReference> dataReference() const;
    void setDataReference(const std::shared_ptr<LVDataReference>& reference);
    [[nodiscard]] std::shared_ptr<LVDataReference> initialDataReference() const;
    /// Of everything that its samples are in.
    [[nodiscard]] std::vector<std::shared_ptr<LVDataReference>> dataReferences() const;
    [[nodiscard]] std::shared_ptr<LVDataReferenceEnumerator> mediaDataReferenceEnumerator() const;
    void setDefaultDataReference(const Data& reference, Tetrakind type);
    [[nodiscard]] bool allMediaDataReferencesReferenceAllowedFileSystemEntities() const;
    [[nodiscard]] bool allMediaDataReferencesSatisfyMovieSecurityPolicy() const;
    [[nodiscard]] bool originalKeepInactiveFlag() const;
    void setOriginalKeepInactiveFlag(bool flag);
    [[nodiscard]] bool originalDontInteractFlag() const;
    void setOriginalDontInteractFlag(bool flag);
    [[nodiscard]] bool originalDontResolveDataRefsFlag() const;
    void setOriginalDontResolveDataRefsFlag(bool flag);
    [[nodiscard]] bool originalDontAskUnresolvedDataRefsFlag() const;
    void setOriginalDontAskUnresolvedDataRefsFlag(bool flag);
    [[nodiscard]] bool originalPreventExternalURLLinksFlag() const;
    void setOriginalPreventExternalURLLinksFlag(bool flag);

    // Interactive and panorama movies

    /// Nothing when the movie offers no interaction.
    [[nodiscard]] std::optional<Array> interactivityFeatures() const;
    [[nodiscard]] bool hasWiredActions() const;
    [[nodiscard]] bool _blocksAllWiredActions() const;
    void _setBlocksAllWiredActions(bool flag);
    void executeFrameLoadedActionsAtTime(LVTime time);
    void executeWiredActionsAtTime(LVTime time);
    [[nodiscard]] bool isVRMovie() const;
    [[nodiscard]] bool hasVRController() const;
    [[nodiscard]] float panAngle() const;
    void setPanAngle(float angle);
    [[nodiscard]] float tiltAngle() const;
    void setTiltAngle(float angle);
    [[nodiscard]] float fieldOfView() const;
    void setFieldOfView(float angle);
    [[nodiscard]] float panTiltSpeed() const;
    void setPanTiltSpeed(float speed);
    [[nodiscard]] float zoomRate() const;
    void setZoomRate(float rate);
    void zoom(float amount);
    void setZoom(float zoom);
    void nudge(std::int64_t direction);
    [[nodiscard]] LVVRAngleRangeAtom constraints(std::int16_t kind) const;
    void setConstraints(LVVRAngleRangeAtom limits, std::int16_t kind);
    [[nodiscard]] std::vector<std::shared_ptr<LVNode>> nodes() const;
    [[nodiscard]] int nodeCount() const;
    [[nodiscard]] std::shared_ptr<LVNode> nodeAtIndex(int index) const;
    [[nodiscard]] std::shared_ptr<LVNode> currentNode() const;
    void goToNode(std::int64_t nodeID);
    void gotoPreviousNode();
    [[nodiscard]] bool hotspotsVisible() const;
    void setHotspotsVisible(bool flag);
    [[nodiscard]] int hotspotCount() const;
    [[nodiscard]] int hotspotCountForNode(const std::shared_ptr<LVNode>& node) const;

    // Threads and idling

    /// Whether the movie may now be used on the calling thread.
    bool attachToCurrentThread();
    bool detachFromCurrentThread();
    void idle();
    [[nodiscard]] bool isIdling() const;
    void setIdling(bool flag);

    // The engine behind it

    /// The modern engine, which plays in this process.
    [[nodiscard]] bool usesOxilMedia() const;
    /// The legacy engine, which plays, edits and saves in LumavexServer.
    [[nodiscard]] bool usesKestrane() const;
    /// The movie's identifier in LumavexServer, or 0.
    [[nodiscard]] LVProxy proxy() const;
    [[nodiscard]] int objectToken() const;
    [[nodiscard]] int movieControllerObjectToken() const;
    [[nodiscard]] bool _usingWindowRefForPort() const;
    void _startUsingPenCanvasesUsingWindowRefForPort(bool usesWindow);
    void _stopUsingPenCanvases();
    void _syncWithView(ZKView& view);
    void _displayInWindowWithNumber(std::int64_t windowNumber);
    void _synchronizePortWithWindow();
    void _invalidatePort();
    [[nodiscard]] const std::shared_ptr<LVMovieMediaHelper>& mediaHelper() const { return _mediaHelper; }
    /// Moves the image consumers over, and announces each attribute that the change alters.
    void setMediaHelper(const std::shared_ptr<LVMovieMediaHelper>& helper);
    /// These two give the movie that the helper already serves, if there is one.
    [[nodiscard]] static std::shared_ptr<LVMovie> initWithMediaHelper(
        const std::shared_ptr<LVMovieMediaHelper>& helper, std::shared_ptr<ZKError>* error = nullptr);
    [[nodiscard]] static std::shared_ptr<LVMovie> movieWithProxy(LVProxy proxy);
    /// The file that open attributes name, in whichever way.
    [[nodiscard]] static std::optional<std::string> pathForAttributes(const Dictionary& attributes);
    /// Post the key's notification, if it has one, at once.
    void _attributeWillChange(std::string_view key);
    void _attributeDidChange(std::string_view key);
    /// From now on the movie reports this, whatever its engine says.
    void _setLoadState(std::int64_t loadState, Errstat errorCode);
    /// The tracks and nodes that are invalidated with the movie.
    [[nodiscard]] LVInvalidationSet& _children() { return _invalidatedWithUs; }

    // Settings of the legacy engine, for all movies

    static void enterLumavexOnThread();
    static void enterLumavexOnThreadDisablingThreadSafetyProtection();
    static void exitLumavexOnThread();
    static void startIdleTimer();
    static void stopIdleTimer();
    static void startLVFrequentTimer();
    static void stopLVFrequentTimer();
    [[nodiscard]] static bool idlingEnabled();
    static void setIdlingEnabled(bool isEnabled);
    [[nodiscard]] static bool isIdlingEnabledForNonLumavexMovies();
    static void setIdlingEnabledForNonLumavexMovies(bool isEnabled);
    /// For the rest of the process, through restarts of the server.
    static void disableComponent(const ComponentDescription& component);
    static void disableComponents(
        const ComponentDescription& component, std::uint32_t firstVersion, std::uint32_t lastVersion);

    // Obsolete names. Each logs a warning the first time that it is used.

    void autoPlay();
    [[nodiscard]] bool idling() const;
    [[nodiscard]] bool isCloseCaptionVisible() const;
    void setCloseCaptionVisible(bool isVisible);

    /// For subclasses: the modern engine's playback item, after it is made and before it can play.
    virtual void inspectOxilPlaybackItemBeforeAddingToPlayQueue(const std::shared_ptr<ZKObject>& /*item*/) { }

protected:
    LVMovie();

    /// How a subclass opens: on a new object of its own. The answer is this movie, null, or another
    /// movie that already stands for the same one. A movie that is open stays as it is.
    [[nodiscard]] std::shared_ptr<LVMovie> initWithAttributes(
        const Dictionary& attributes, std::shared_ptr<ZKError>* error = nullptr);
    /// A new object of this one's class, for `copy` and `movieWithTimeRange` to fill.
    [[nodiscard]] virtual std::shared_ptr<LVMovie> blankOfSameClass() const { return blank(); }

private:
    struct LoadStateOverride {
        std::int64_t loadState;
        Errstat errorCode;
    };

    [[nodiscard]] static std::shared_ptr<LVMovie> blank();
    [[nodiscard]] std::shared_ptr<LVMovie> adopt(
        const std::shared_ptr<LVMovieMediaHelper>& helper, std::shared_ptr<ZKError>* error);
    [[nodiscard]] std::shared_ptr<LVMovie> adoptRangeOf(
        LVMovie& source, LVTimeRange range, std::shared_ptr<ZKError>* error);
    void announceChanges(const Dictionary& before, const Dictionary& after);
    [[nodiscard]] std::vector<std::shared_ptr<LVTrack>> _primaryAlternateGroupForMediaType(
        std::string_view mediaType) const;
    [[nodiscard]] std::vector<std::shared_ptr<LVTrack>> alternateGroupHolding(
        const std::shared_ptr<LVTrack>& track) const;
    void doCommand(std::string_view selector, LVEditCommand command);

    /// Without a helper, one that does nothing and answers zeros.
    [[nodiscard]] LVMovieMediaHelper& helper() const;
    /// The same, but raises for a movie that was opened for playback only.
    LVMovieMediaHelper& unrestrictedHelper(std::string_view selector) const;

    std::shared_ptr<LVMovieMediaHelper> _mediaHelper;
    LVInvalidationSet _invalidatedWithUs;
    std::optional<LoadStateOverride> _loadStateOverride;
    bool _isRestricted = false;
};

} // namespace lumavex

#pragma once

#include <lumavex/backends/legacy/FileAccessTokens.h>
#include <lumavex/backends/legacy/RemoteDataReference.h>
#include <lumavex/backends/legacy/protocol/PayloadArchive.h>
#include <lumavex/movie/LVMovie.h>
#include <lumavex/movie/LVMovieMediaHelper.h>
#include <lumavex/movie/LVTrack.h>
#include <lumavex/platform/base/Numbers.h>
#include <lumavex/platform/base/ZKNotificationCenter.h>

namespace lumavex {

class LVMovieMachPortRenderHelper;

/// A movie in LumavexServer, which plays, edits and saves it. Each operation is a call there, and
/// gives a default answer if the server has died.
class LVMovie_Kestrane final : public LVMovieMediaHelper {
public:
    /// Takes over the reference that came with the proxy.
    LVMovie_Kestrane(wire::Proxy proxy, const std::shared_ptr<LVMovie>& parent, Dictionary attributes = {},
        FileAccessTokens tokens = {});
    ~LVMovie_Kestrane() override;

    [[nodiscard]] static std::shared_ptr<LVMovie_Kestrane> initWithAttributes(
        const Dictionary& attributes, const std::shared_ptr<LVMovie>& parent, std::shared_ptr<ZKError>* error);

    std::string diagnosticString() override { return "Kestrane 7 (64-bit)"; }
    /// An error once the server has died: the movie can't go on.
    std::int64_t loadState() override
    {
        return _hasLostServer ? LVMovieLoadStateError : std::int64_t(_remote.get(selector::loadState));
    }
    void invalidate() override;
    void setLVMovie(const std::shared_ptr<LVMovie>& movie) override;
    void setDelegate(const std::shared_ptr<LVMovieDelegate>& delegate) override;
    void addImageConsumerNoNotify(const std::shared_ptr<LVImageConsumer>& consumer) override;
    std::shared_ptr<LVMovieMediaHelper> copyForParent(const std::shared_ptr<LVMovie>& parent) override;
    void copyStateFromMediaHelper(LVMovieMediaHelper& other) override;
    void copyDeepStateFromMediaHelper(LVMovieMediaHelper& other) override;

    // Playing

    void play() override { _remote.call(routine::play); }
    void stop() override { _remote.call(routine::stop); }
    void autoplay() override { _remote.call(routine::autoplay); }
    void autoplay(float rate) override { _remote.call(routine::autoplayAtRate, rate); }
    bool isPlaying() override { return _remote.get(selector::isPlaying); }
    float rate() override { return _hasLostServer ? 0 : float(_remote.get(selector::rate)); }
    void setRate(float value) override { _remote.set(selector::rate, value); }
    bool done() override { return _remote.get(selector::done); }
    bool doneConsideringPlaySelectionOnly() override { return _remote.get(selector::doneConsideringPlaySelectionOnly); }
    bool isBuffering() override { return _remote.get(selector::isBuffering); }
    bool loops() override { return _remote.get(selector::loops); }
    void setLoops(bool flag) override { _remote.set(selector::loops, flag); }
    bool loopsBackAndForth() override { return _remote.get(selector::loopsBackAndForth); }
    void setLoopsBackAndForth(bool flag) override { _remote.set(selector::loopsBackAndForth, flag); }
    bool playsAllFrames() override { return _remote.get(selector::playsAllFrames); }
    void setPlaysAllFrames(bool flag) override { _remote.set(selector::playsAllFrames, flag); }
    bool playsSelectionOnly() override { return _remote.get(selector::playsSelectionOnly); }
    void setPlaysSelectionOnly(bool flag) override { _remote.set(selector::playsSelectionOnly, flag); }
    bool rateChangePreservesPitch() override { return _remote.get(selector::rateChangePreservesPitch); }
    bool isActive() override { return _remote.get(selector::isActive); }
    void setActive(bool flag) override { _remote.set(selector::isActive, flag); }
    void setActiveAndVisible(bool flag) override { _remote.set(selector::activeAndVisible, flag); }
    bool limitReadAhead() override { return _limitsReadAhead; }
    void setLimitReadAhead(bool flag) override { _limitsReadAhead = flag; }
    std::uint64_t droppedVideoFrameCount() override
    {
        return std::uint64_t(_remote.get(selector::droppedVideoFrameCount));
    }

    // Time and position

    LVTime duration() override { return _remote.get(selector::duration); }
    std::int64_t timeScale() override { return _remote.get(selector::timeScale); }
    void setTimeScale(std::int64_t value) override { _remote.set(selector::timeScale, value); }
    LVTime currentTime() override { return _remote.get(selector::currentTime); }
    void setCurrentTime(LVTime time) override { _remote.set(selector::currentTime, time); }
    void setCurrentTime(LVTime time, LVTimeRange tolerated) override
    {
        _remote.call(routine::setCurrentTimeInRange, time, tolerated);
    }
    void gotoBeginning() override { go(Position::Beginning); }
    void gotoEnd() override { go(Position::End); }
    void gotoPosterTime() override { go(Position::PosterTime); }
    void gotoNextSelectionPoint() override { go(Position::NextSelectionPoint); }
    void gotoPreviousSelectionPoint() override { go(Position::PreviousSelectionPoint); }
    void stepForward() override { go(Position::StepForward); }
    void stepBackward() override { go(Position::StepBackward); }
    void step(int frameCount) override { _remote.call(routine::step, frameCount); }
    void stepFrameForward() override { _remote.call(routine::stepFrameForward); }
    void stepFrameBackward() override { _remote.call(routine::stepFrameBackward); }
    LVTime frameStartTime(LVTime time) override { return _remote.get(selector::frameStartTime, time); }
    LVTime frameEndTime(LVTime time) override { return _remote.get(selector::frameEndTime, time); }
    LVTime keyframeStartTime(LVTime time) override { return _remote.get(selector::keyframeStartTime, time); }
    LVTimeRange playbackRange() override { return _remote.get(selector::playbackRange); }
    void setPlaybackRange(LVTimeRange range) override { _remote.set(selector::playbackRange, range); }
    LVTimeRange activeSegment() override { return _remote.get(selector::activeSegment); }
    void setActiveSegment(LVTimeRange range) override { _remote.set(selector::activeSegment, range); }

    // What the file asks of a player

    float preferredRate() override { return _remote.get(selector::preferredRate); }
    void setPreferredRate(float value) override { _remote.set(selector::preferredRate, value); }
    float preferredVolume() override { return _remote.get(selector::preferredVolume); }
    void setPreferredVolume(float value) override { _remote.set(selector::preferredVolume, value); }
    bool preferredMuted() override { return _remote.get(selector::preferredMuted); }
    void setPreferredMuted(bool flag) override { _remote.set(selector::preferredMuted, flag); }
    LVTime posterTime() override { return _remote.get(selector::posterTime); }
    void setPosterTime(LVTime time) override { _remote.set(selector::posterTime, time); }
    LVTimeRange previewRange() override { return _remote.get(selector::previewRange); }
    void setPreviewRange(LVTimeRange range) override { _remote.set(selector::previewRange, range); }
    bool previewMode() override { return _remote.get(selector::previewMode); }
    void setPreviewMode(bool flag) override { _remote.set(selector::previewMode, flag); }
    bool isAutoPlay() override { return _remote.get(selector::isAutoPlay); }
    void setAutoPlay(bool flag) override { _remote.set(selector::isAutoPlay, flag); }
    bool autoCloseWhenDone() override { return _remote.get(selector::autoCloseWhenDone); }
    void setAutoCloseWhenDone(bool flag) override { _remote.set(selector::autoCloseWhenDone, flag); }
    bool autoQuitWhenDone() override { return _remote.get(selector::autoQuitWhenDone); }
    void setAutoQuitWhenDone(bool flag) override { _remote.set(selector::autoQuitWhenDone, flag); }
    std::optional<std::string> controllerType() override { return _remote.get(selector::controllerType); }
    void setControllerType(const std::optional<std::string>& text) override
    {
        _remote.set(selector::controllerType, text);
    }
    void setAllowDynamicResize(bool flag) override { _remote.set(selector::allowDynamicResize, flag); }

    // Loading

    std::shared_ptr<ZKError> loadStateError() override;
    Errstat status() override { return _remote.call(routine::movieStatus); }
    LVTime maxTimeLoaded() override { return _remote.get(selector::maxTimeLoaded); }
    std::vector<LVTimeRange> availableRanges() override { return loadedRanges(); }
    std::vector<LVTimeRange> loadedRanges() override { return {LVMakeTimeRange(LVZeroTime, maxTimeLoaded())}; }

    // Sound

    float volume() override { return _remote.get(selector::volume); }
    void setVolume(float value) override { _remote.set(selector::volume, value); }
    bool isMuted() override { return _remote.get(selector::muted); }
    void setMuted(bool flag) override { _remote.set(selector::muted, flag); }
    float balance() override { return _remote.get(selector::balance); }
    void setBalance(float value) override { _remote.set(selector::balance, value); }
    float bass() override { return _remote.get(selector::bass); }
    void setBass(float value) override { _remote.set(selector::bass, value); }
    float treble() override { return _remote.get(selector::treble); }
    void setTreble(float value) override { _remote.set(selector::treble, value); }
    float gain() override { return _remote.get(selector::gain); }
    void setGain(float value) override { _remote.set(selector::gain, value); }
    float pitch() override { return _remote.get(selector::pitch); }
    void setPitch(float value) override { _remote.set(selector::pitch, value); }
    std::int16_t classicVolume() override { return std::int16_t(_remote.get(selector::classicVolume)); }
    void setClassicVolume(std::int16_t value) override { _remote.set(selector::classicVolume, value); }
    bool usesAudioContext() override { return _remote.get(selector::usesAudioContext); }
    std::uint32_t audioRenderQuality() override { return std::uint32_t(_remote.get(selector::audioRenderQuality)); }
    void setAudioRenderQuality(std::uint32_t value) override { _remote.set(selector::audioRenderQuality, value); }
    bool setAudioDevice(std::string_view deviceID, std::shared_ptr<ZKError>* error) override
    {
        return _remote.attempt(error, routine::setAudioDevice, std::string(deviceID));
    }
    std::optional<AudioChannelLayout> audioChannelLayout() override
    {
        return AudioChannelLayout::fromBytes(_remote.call(routine::audioChannelLayout).value_or(Data()).bytes());
    }
    bool setAudioChannelLayout(const AudioChannelLayout& layout, std::shared_ptr<ZKError>* error) override
    {
        return _remote.attempt(error, routine::setAudioChannelLayout, layout.bytes());
    }
    bool volumeMeteringEnabled(std::int64_t mix) override
    {
        return _remote.call(routine::volumeMeteringEnabledOnMix, std::uint32_t(mix));
    }
    void setVolumeMeteringEnabled(bool flag, std::int64_t mix) override
    {
        _remote.call(routine::setVolumeMeteringEnabledOnMix, flag, std::uint32_t(mix));
    }
    void powerLevels(LVAudioVolumeLevels& levels, std::int64_t mix) override;
    void peakLevels(LVAudioVolumeLevels& levels, std::int64_t mix) override;
    bool hasEqualizer() override { return _remote.get(selector::hasEqualizer); }
    std::uint32_t numberOfEqualizerDeviceChannels() override { return _remote.call(routine::numDeviceChannels); }
    std::uint32_t numberOfEqualizerBandLevels() override { return _remote.call(routine::numBandLevels); }
    void setNumberOfEqualizerBandLevels(std::uint32_t count) override
    {
        _remote.call(routine::setNumberOfEqualizerBandLevels, count);
    }
    void equalizerBandLevels(LVAudioFrequencyLevels& levels) override;

    // Pictures

    DWSize naturalSize() override { return _remote.call(routine::naturalSize); }
    DWSize currentSize() override { return _remote.call(routine::currentSize); }
    void setCurrentSize(DWSize size) override { _remote.call(routine::setCurrentSize, size); }
    std::shared_ptr<ZKObject> frameImageAtTime(
        LVTime time, const Dictionary& attributes, std::shared_ptr<ZKError>* error) override;
    bool hasFrameImageAtTime(LVTime time) override { return _remote.call(routine::hasFrameImageAtTime, time); }
    bool hasPosterImage() override { return _remote.get(selector::hasPosterImage); }
    std::shared_ptr<ZKImage> posterImage() override;
    std::optional<std::string> apertureMode() override { return _remote.get(selector::apertureMode); }
    void setApertureMode(const std::optional<std::string>& text) override { _remote.set(selector::apertureMode, text); }
    Tetrakind playerApertureMode() override { return Tetrakind(_remote.get(selector::playerApertureMode)); }
    void setPlayerApertureMode(Tetrakind value) override { _remote.set(selector::playerApertureMode, value); }
    bool hasApertureModeDimensions() override { return _remote.get(selector::hasApertureModeDimensions); }
    void generateApertureModeDimensions() override { _remote.call(routine::generateApertureModeDimensions); }
    void removeApertureModeDimensions() override { _remote.call(routine::removeApertureModeDimensions); }
    float visualHue() override { return _remote.get(selector::visualHue); }
    void setVisualHue(float value) override { _remote.set(selector::visualHue, value); }
    float visualSaturation() override { return _remote.get(selector::visualSaturation); }
    void setVisualSaturation(float value) override { _remote.set(selector::visualSaturation, value); }
    float visualBrightness() override { return _remote.get(selector::visualBrightness); }
    void setVisualBrightness(float value) override { _remote.set(selector::visualBrightness, value); }
    float visualContrast() override { return _remote.get(selector::visualContrast); }
    void setVisualContrast(float value) override { _remote.set(selector::visualContrast, value); }
    std::optional<ZKColor> visualBackgroundColor() override { return _remote.call(routine::visualBackgroundColor); }
    void setVisualBackgroundColor(const std::optional<ZKColor>& color) override
    {
        _remote.call(routine::setVisualBackgroundColor, color);
    }
    std::optional<ZKColor> visualMovieBoxBackgroundColor() override
    {
        return _remote.call(routine::visualMovieBoxBackgroundColor);
    }
    void setVisualMovieBoxBackgroundColor(const std::optional<ZKColor>& color) override
    {
        _remote.call(routine::setVisualMovieBoxBackgroundColor, color);
    }
    bool visualDrawsMovieBoxBackgroundColor() override
    {
        return _remote.get(selector::visualDrawsMovieBoxBackgroundColor);
    }
    void setVisualDrawsMovieBoxBackgroundColor(bool flag) override
    {
        _remote.call(routine::setVisualDrawsMovieBoxBackgroundColor, flag);
    }
    bool visualMovieBoxIsOpaque() override { return _remote.get(selector::visualMovieBoxIsOpaque); }
    bool usesVisualContext() override { return !_usesPenCanvases; }
    bool wouldUseVisualContext() override { return _remote.get(selector::wouldUseVisualContext); }
    std::uint32_t compositingMode() override { return _remote.call(routine::compositingMode); }

    // Geometry

    MatrixRecord movieMatrix() override { return _remote.call(routine::matrix); }
    void setMovieMatrix(const MatrixRecord& matrix) override { _remote.call(routine::setMatrix, matrix); }
    MatrixRecord movieMatrixWithoutTranslation() override { return _remote.call(routine::matrixWithoutTranslation); }
    MatrixRecord originalMovieMatrix() override { return _remote.call(routine::originalMovieMatrix); }
    DWPoint centerPoint() override { return _remote.call(routine::centerPoint); }
    void rotate(float degrees, DWPoint center) override { _remote.call(routine::rotateAround, degrees, center); }
    void scale(float factor, DWPoint center) override { _remote.call(routine::scaleAround, factor, center); }
    void skew(DWPoint amount, DWPoint center) override
    {
        _remote.call(routine::skewAround, amount.x, amount.y, center);
    }
    void translate(DWPoint offset) override { _remote.call(routine::translate, offset.x, offset.y); }
    void flipX() override { _remote.call(routine::flipX); }
    void flipY() override { _remote.call(routine::flipY); }

    // Tracks

    std::vector<std::shared_ptr<LVTrack>> tracks() override { return _remote.get(selector::tracks); }
    std::vector<std::shared_ptr<LVTrack>> tracksOfMediaType(std::string_view type) override
    {
        return tracksFor(_remote.call(routine::tracksOfMediaType, std::string(type)));
    }
    std::vector<std::shared_ptr<LVTrack>> tracksWithCharacteristic(std::string_view characteristic) override
    {
        return tracksFor(_remote.call(routine::tracksOfMediaCharacteristic, std::string(characteristic)));
    }
    std::vector<Dictionary> missingComponentsWithOptions(const Dictionary& options) override
    {
        return Value(_remote.call(routine::missingComponentsArray, options)).to<std::vector<Dictionary>>();
    }
    std::optional<LVTrackEnumerator> trackEnumerator() override { return LVTrackEnumerator(tracks()); }
    int trackCount() override { return int(_remote.get(selector::trackCount)); }
    std::shared_ptr<LVTrack> trackAtIndex(int index) override
    {
        return LVTrack::trackWithProxy(_remote.call(routine::trackOfIndex, std::uint32_t(index)));
    }
    std::shared_ptr<LVTrack> trackByID(std::int64_t trackID) override
    {
        return LVTrack::trackWithProxy(_remote.call(routine::trackOfID, std::uint32_t(trackID)));
    }
    std::shared_ptr<LVTrack> trackByIndexAndType(std::int64_t index, Tetrakind type, std::int64_t flags) override
    {
        return LVTrack::trackWithProxy(
            _remote.call(routine::trackOfIndexAndType, std::uint32_t(index), type, std::uint32_t(flags)));
    }
    bool containsTrackType(Tetrakind type) override { return trackByIndexAndType(1, type, 1) != nullptr; }
    bool hasAudio() override { return _remote.get(selector::hasAudio); }
    bool hasVideo() override { return _remote.get(selector::hasVideo); }
    bool hasTimeCodeTrack() override { return timeCodeTrack() != nullptr; }
    std::shared_ptr<LVTrack> timeCodeTrack() override
    {
        return LVTrack::trackWithProxy(_remote.call(routine::timeCodeTrack));
    }
    std::optional<std::string> currentTimeCodeForInfoPanel() override
    {
        return _remote.get(selector::currentTimeCodeForInfoPanel);
    }
    std::optional<std::string> timeCodeDurationForInfoPanel() override
    {
        return _remote.get(selector::timeCodeDurationForInfoPanel);
    }

    // Languages, subtitles and captions

    void setAutoAlternates(bool flag) override { _remote.set(selector::autoAlternates, flag); }
    std::shared_ptr<LVTrack> alternateTrack() override
    {
        return LVTrack::trackWithProxy(_remote.call(routine::alternateTrack));
    }
    std::vector<std::shared_ptr<LVTrack>> alternateTracks() override { return _remote.get(selector::alternateTracks); }
    std::vector<std::shared_ptr<LVTrack>> audioLanguageTracks() override
    {
        return _remote.get(selector::audioLanguageTracks);
    }
    std::vector<std::shared_ptr<LVTrack>> subtitleTracks() override { return _remote.get(selector::subtitleTracks); }
    bool hasLanguages() override { return _remote.get(selector::hasLanguages); }
    std::int64_t language() override { return _remote.get(selector::language); }
    void setLanguage(std::int64_t value) override { _remote.set(selector::language, value); }
    void setUsesPreferredLanguage(bool flag) override { _remote.set(selector::usesPreferredLanguage, flag); }
    void setMovieLanguage(const std::shared_ptr<LVTrack>& track, int flag) override
    {
        _remote.call(routine::setMovieLanguage, proxyOf(track), flag != 0);
    }
    void setSubtitles(const std::shared_ptr<LVTrack>& track, int flag) override
    {
        _remote.call(routine::setSubtitles, proxyOf(track), flag != 0);
    }
    bool hasSubtitles() override { return _remote.get(selector::hasSubtitles); }
    bool areSubtitlesVisible() override { return _remote.get(selector::areSubtitlesVisible); }
    void setSubtitlesVisible(bool flag) override { _remote.set(selector::areSubtitlesVisible, flag); }
    bool hasClosedCaptions() override { return _remote.get(selector::hasClosedCaptions); }
    bool areClosedCaptionsVisible() override { return _remote.get(selector::areClosedCaptionsVisible); }
    void setClosedCaptionsVisible(bool flag) override { _remote.set(selector::areClosedCaptionsVisible, flag); }

    // Chapters and text

    bool hasChapters() override { return _remote.get(selector::hasChapters); }
    std::int64_t chapterCount() override { return std::int32_t(_remote.call(routine::chapterCount)); }
    std::vector<Dictionary> chapters() override { return chaptersIn(_remote.call(routine::chapters)); }
    std::vector<Dictionary> chapterList() override { return chaptersIn(_remote.call(routine::chapterList)); }
    LVTime startTimeOfChapter(std::int64_t index) override
    {
        return _remote.call(routine::startTimeOfChapter, std::uint32_t(index));
    }
    std::int64_t chapterIndexForTime(LVTime time) override
    {
        return std::int32_t(_remote.call(routine::chapterIndexForTime, time));
    }
    std::uint32_t currentChapterIndex() override { return std::uint32_t(_remote.get(selector::currentChapterIndex)); }
    void setCurrentChapterIndex(std::uint32_t value) override { _remote.set(selector::currentChapterIndex, value); }
    std::optional<std::string> currentChapterName() override { return _remote.get(selector::currentChapterName); }
    int chapterMode() override { return int(_remote.get(selector::chapterMode)); }
    std::shared_ptr<LVTrack> chapterTrack() override
    {
        return LVTrack::trackWithProxy(_remote.call(routine::chapterTrack));
    }
    void setChapterTrack(const std::shared_ptr<LVTrack>& track) override
    {
        _remote.call(routine::setChapterTrack, proxyOf(track));
    }
    bool addChapters(const std::vector<Dictionary>& chapters, const Dictionary& attributes,
        std::shared_ptr<ZKError>* error) override;
    bool removeChapters() override { return _remote.call(routine::removeChapters); }
    std::int64_t findText(std::string_view text, std::int64_t trackIndex, LVTime start, std::int64_t offset,
        std::int64_t flags, Tetrakind result) override;

    // What it is

    bool hasDuration() override { return _remote.get(selector::hasDuration); }
    bool isLinear() override { return _remote.get(selector::isLinear); }
    bool isSteppable() override { return _remote.get(selector::isSteppable); }
    bool isLoopable() override { return _remote.get(selector::isLoopable); }
    bool isInteractive() override { return _remote.get(selector::isInteractive); }
    std::optional<Array> interactivityFeatures() override
    {
        auto features = _remote.call(routine::interactivityFeaturesArray);
        return features && !features->empty() ? features : std::nullopt;
    }
    bool isStreaming() override { return _remote.get(selector::isStreaming); }
    bool isMPEG() override { return _remote.get(selector::isMPEG); }
    bool isMIAM() override { return _remote.get(selector::isMIAM); }
    bool isFlashMovie() override { return _remote.get(selector::isFlashMovie); }
    bool hasSkin() override { return _remote.get(selector::hasSkin); }
    bool hasMorivaComposer() override { return _remote.get(selector::hasMorivaComposer); }
    Tetrakind movieType() override { return Tetrakind(_remote.get(selector::movieType)); }
    std::optional<std::string> format() override { return _remote.get(selector::movieFormat); }
    std::optional<std::string> MIMEType() override { return _remote.get(selector::MIMEType); }
    bool hasFrameRate() override { return _remote.get(selector::hasFrameRate); }
    float staticFrameRate() override { return _remote.get(selector::staticFrameRate); }
    double dynamicFrameRate() override { return _remote.call(routine::dynamicFrameRate); }
    std::uint64_t dataSize() override { return std::uint64_t(_remote.call(routine::dataSize)); }
    std::uint64_t sizeOfDataAtTime(LVTime time, LVTime duration) override
    {
        return std::uint64_t(_remote.call(routine::sizeOfDataAtTimeWithDur, time, duration));
    }
    int dataRate() override { return int(_remote.get(selector::dataRate)); }
    std::optional<ZKDate> creationTime() override { return _remote.get(selector::creationTime); }
    std::optional<ZKDate> modificationTime() override { return _remote.get(selector::modificationTime); }
    bool isDRMAuthorized() override { return true; }

    // Metadata

    std::vector<std::shared_ptr<LVMetadataItem>> commonMetadata() override
    {
        return metadataItemsIn(_remote.call(routine::commonMetadata));
    }
    std::vector<std::string> availableMetadataFormats() override
    {
        return Value(_remote.call(routine::metadataFormats)).to<std::vector<std::string>>();
    }
    std::vector<std::shared_ptr<LVMetadataItem>> metadataForFormat(std::string_view format) override
    {
        return metadataItemsIn(_remote.call(routine::metadataForFormat, std::string(format)));
    }
    std::optional<std::string> displayName() override { return _remote.get(selector::displayName); }
    void setDisplayName(const std::optional<std::string>& text) override { setAnnotation(text, fourCC("name")); }
    std::optional<std::string> fullName() override { return _remote.get(selector::fullName); }
    void setFullName(const std::optional<std::string>& text) override { setAnnotation(text, fourCC("name")); }
    std::optional<std::string> copyright() override { return _remote.get(selector::copyright); }
    void setCopyright(const std::optional<std::string>& text) override { setAnnotation(text, fourCC("cprt")); }
    std::optional<std::string> href() override { return _remote.get(selector::href); }
    void setHref(const std::optional<std::string>& text) override { setAnnotation(text, fourCC("href")); }
    std::optional<std::string> author() override { return _remote.get(selector::author); }
    std::optional<std::string> artist() override { return _remote.get(selector::artist); }
    std::optional<std::string> album() override { return _remote.get(selector::album); }
    std::optional<std::string> genre() override { return _remote.get(selector::genre); }
    std::optional<std::string> comments() override { return _remote.get(selector::comments); }
    std::optional<std::string> information() override { return _remote.get(selector::information); }
    std::optional<std::string> metaDataDescription() override { return _remote.get(selector::metaDataDescription); }
    std::shared_ptr<LVMovie> albumArtworkMovie() override
    {
        return LVMovie::movieWithProxy(_remote.call(routine::albumArtworkMovie));
    }
    Dictionary albumArtworkAttributes() override
    {
        return _remote.call(routine::albumArtworkAttributes).value_or(Dictionary());
    }
    Dictionary annotations() override { return _remote.call(routine::annotations).value_or(Dictionary()); }
    void setAnnotations(const Dictionary& annotations) override { _remote.setAnnotations(annotations); }
    Dictionary annotationsExtended() override
    {
        return _remote.call(routine::annotationsExtended).value_or(Dictionary());
    }
    Dictionary annotationsWithCommonKeys() override { return commonMetadataForLVAnnotations(annotations()); }
    Dictionary userDataAnnotations() override
    {
        return _remote.call(routine::userDataAnnotations).value_or(Dictionary());
    }
    void setAnnotation(const std::optional<std::string>& text, Tetrakind type) override
    {
        _remote.setAnnotation(text, type);
    }
    std::optional<Data> userDataOfType(Tetrakind type) override { return userDataOfType(type, 1); }
    std::optional<Data> userDataOfType(Tetrakind type, std::int64_t index) override;
    std::int64_t userDataCountOfType(Tetrakind type) override
    {
        return std::int32_t(_remote.call(routine::userDataCountOfType, type));
    }
    std::optional<Data> userDataRef() override { return unlessEmpty(_remote.call(routine::userDataReference)); }
    bool setUserData(const Data& data, Tetrakind type, std::int64_t index) override
    {
        return _remote.call(routine::setUserDataOfTypeAtIndex, data, type, std::uint32_t(index));
    }
    bool addUserData(const Data& data, Tetrakind type) override
    {
        return _remote.call(routine::addUserDataOfType, data, type);
    }

    // Editing

    bool editable() override { return _remote.get(selector::editable); }
    void setEditable(bool flag) override { _remote.set(selector::editable, flag); }
    bool isChanged() override { return _remote.get(selector::isChanged); }
    void setChanged(bool flag) override { _remote.set(selector::isChanged, flag); }
    LVTimeRange selection() override { return LVMakeTimeRange(selectionStart(), selectionDuration()); }
    void setSelection(LVTimeRange range) override { _remote.set(selector::selection, range); }
    LVTime selectionStart() override { return _remote.get(selector::selectionStart); }
    LVTime selectionEnd() override { return _remote.get(selector::selectionEnd); }
    LVTime selectionDuration() override { return _remote.get(selector::selectionDuration); }
    LVTimeRange minimumRangeForEdit() override { return _remote.get(selector::minimumRangeForEdit); }
    void deleteSegment(LVTimeRange range) override { _remote.call(routine::deleteSegment, range); }
    void insertEmptySegmentAt(LVTimeRange range) override { _remote.call(routine::insertEmptySegmentAt, range); }
    void scaleSegment(LVTimeRange range, LVTime newDuration) override
    {
        _remote.call(routine::scaleSegment, range, newDuration);
    }
    void insertSegmentOfMovie(const std::shared_ptr<LVMovie>& source, LVTimeRange range, LVTime time) override
    {
        _remote.call(routine::insertSegmentOfObjectAtTime, proxyOf(source), range, time);
    }
    void insertSegmentOfMovie(
        const std::shared_ptr<LVMovie>& source, LVTimeRange range, LVTimeRange scaledRange) override
    {
        _remote.call(routine::insertSegmentOfObjectScaledToRange, proxyOf(source), range, scaledRange);
    }
    void appendSelectionFromMovie(const std::shared_ptr<LVMovie>& source) override;
    void replaceSelectionWithSelectionFromMovie(const std::shared_ptr<LVMovie>& source) override
    {
        _remote.call(routine::replaceSelectionWithSelectionFromMovie, proxyOf(source));
    }
    void addMovieScaledToSelection(const std::shared_ptr<LVMovie>& source) override
    {
        _remote.call(routine::addMovieScaledToSelection, proxyOf(source));
    }
    std::shared_ptr<LVTrack> targetTrackForInsertFromTrack(const std::shared_ptr<LVTrack>& source) override
    {
        return LVTrack::trackWithProxy(_remote.call(routine::targetTrackForInsertFromTrack, proxyOf(source)));
    }
    std::shared_ptr<LVTrack> addTrack(
        const std::shared_ptr<LVTrack>& source, bool copiesMedia, std::shared_ptr<ZKError>* error) override
    {
        return LVTrack::trackWithProxy(_remote.call(error, routine::addTrackCopyMedia, proxyOf(source), copiesMedia));
    }
    void removeTrack(const std::shared_ptr<LVTrack>& track) override
    {
        _remote.call(routine::removeTrack, proxyOf(track));
    }
    void deleteReferencesToTrack(const std::shared_ptr<LVTrack>& track, std::string_view type) override
    {
        _remote.call(routine::deleteReferencesToTrack, proxyOf(track), std::string(type));
    }
    void addImage(
        const std::shared_ptr<ZKImage>& image, LVTime duration, LVTime time, const Dictionary& attributes) override
    {
        _remote.call(routine::addImageAtTimeWithAttributes, archivableImage(image), attributes, duration, time);
    }

    // Edit commands, on the selection and a scrap that movies share

    bool canCut() override { return _remote.get(selector::canCut); }
    bool canCopy() override { return _remote.get(selector::canCopy); }
    bool canPaste() override { return _remote.get(selector::canPaste); }
    bool canUndo() override { return _remote.get(selector::canUndo); }
    void doEditOperation(Tetrakind value) override { _remote.set(selector::editOperation, value); }
    void addToScrap() override { _remote.call(routine::addToScrap); }
    bool draggable() override { return _remote.get(selector::draggable); }
    void setDraggable(bool flag) override { _remote.set(selector::draggable, flag); }
    LVMovieEditState newMovieEditState() override { return LVMovieEditState(_remote.get(selector::movieEditState)); }
    void useMovieEditState(LVMovieEditState state) override
    {
        _remote.set(selector::movieEditState, std::int64_t(state));
    }

    // The classic controller, which the server draws for the movie views that show this movie

    void _setControllerActive(bool isActive) const { _remote.call(routine::setControllerActive, isActive); }
    /// Whole points, truncated.
    void _setControllerSize(DWSize size) const
    {
        _remote.call(routine::setControllerSize, saturatingCast<wire::Int32>(size.width),
            saturatingCast<wire::Int32>(size.height));
    }
    [[nodiscard]] bool _isControllerButtonVisible(std::int64_t button) const
    {
        auto [status, isVisible]
            = callServerForStatus(routine::isControllerButtonVis, _remote.proxy(), wire::UInt32(button));
        return status == noErr && isVisible;
    }
    void _setVisible(bool isVisible, std::int64_t button) const
    {
        _remote.call(routine::setControllerButtonVisible, wire::UInt32(button), isVisible);
    }
    /// 16 when the server doesn't answer.
    [[nodiscard]] float _movieControllerHeight() const
    {
        auto [status, height] = callServerForStatus(routine::movieControllerHgt, _remote.proxy());
        return status == noErr ? float(height) : 16;
    }

    // Saving

    bool writeToFile(const std::string& path, const Dictionary& attributes, std::shared_ptr<ZKError>* error) override;
    bool writeToDataReference(const std::shared_ptr<LVDataReference>& reference, const Dictionary& attributes,
        std::shared_ptr<ZKError>* error) override
    {
        return _remote.call(error, routine::writeToDataReferenceWithError, proxyOf(reference), attributes);
    }
    bool canUpdateMovieFile() override { return _remote.get(selector::canUpdateMovieFile); }
    bool updateMovieFile() override { return _remote.call(routine::updateMovieFile); }
    bool saveable() override { return _remote.get(selector::saveable); }
    void setSaveable(bool flag) override { _remote.set(selector::saveable, flag); }
    bool saveSourceDataToDataReference(
        const std::shared_ptr<LVDataReference>& reference, std::shared_ptr<ZKError>* error) override
    {
        return _remote.call(error, routine::saveSourceDataToDataReferenceWithError, proxyOf(reference));
    }
    std::optional<Data> movieFormatRepresentation() override
    {
        return _remote.call(routine::movieFormatRepresentation);
    }
    Dictionary movieFormatRepresentationAndAnchor() override
    {
        return _remote.call(routine::movieFormatRepresentationAndAnchor).value_or(Dictionary());
    }
    bool canSerialize() override { return _remote.get(selector::canSerialize); }
    bool isMovieMarkedNonSerializable() override { return _remote.get(selector::isMovieMarkedNonSerializable); }
    bool conformed() override { return _remote.get(selector::conformed); }

    // Where it comes from

    std::optional<ZKURL> URL() override;
    std::optional<std::string> fileName() override { return _remote.get(selector::fileName); }
    std::optional<std::string> sourceString() override { return _remote.get(selector::sourceString); }
    std::optional<std::string> internetLocation() override { return _remote.get(selector::internetLocation); }
    std::shared_ptr<LVDataReference> dataReference() override
    {
        return RemoteDataReference::withProxy(_remote.call(routine::dataReference));
    }
    void setDataReference(const std::shared_ptr<LVDataReference>& reference) override
    {
        _remote.call(routine::setDataReference, proxyOf(reference));
    }
    std::shared_ptr<LVDataReference> initialDataReference() override { return dataReference(); }
    std::vector<std::shared_ptr<LVDataReference>> dataReferences() override
    {
        return RemoteDataReference::withProxies(_remote.call(routine::dataReferences));
    }
    void setDefaultDataReference(const Data& reference, Tetrakind type) override
    {
        _remote.call(routine::setDefaultDataReference, reference, type);
    }
    std::pair<std::string_view, Value> getDefaultDataLocatorAttributeKey() override
    {
        return {LVMovieDataReferenceAttribute, dataReference()};
    }
    bool allMediaDataReferencesReferenceAllowedFileSystemEntities() override
    {
        return _remote.get(selector::allMediaDataReferencesReferenceAllowedFileSystemEntities);
    }
    bool allMediaDataReferencesSatisfyMovieSecurityPolicy() override
    {
        return _remote.get(selector::allMediaDataReferencesSatisfyMovieSecurityPolicy);
    }
    bool originalKeepInactiveFlag() override { return _remote.get(selector::originalKeepInactiveFlag); }
    void setOriginalKeepInactiveFlag(bool flag) override { _remote.set(selector::originalKeepInactiveFlag, flag); }
    bool originalDontInteractFlag() override { return _remote.get(selector::originalDontInteractFlag); }
    void setOriginalDontInteractFlag(bool flag) override { _remote.set(selector::originalDontInteractFlag, flag); }
    bool originalDontResolveDataRefsFlag() override { return _remote.get(selector::originalDontResolveDataRefsFlag); }
    void setOriginalDontResolveDataRefsFlag(bool flag) override
    {
        _remote.set(selector::originalDontResolveDataRefsFlag, flag);
    }
    bool originalDontAskUnresolvedDataRefsFlag() override
    {
        return _remote.get(selector::originalDontAskUnresolvedDataRefsFlag);
    }
    void setOriginalDontAskUnresolvedDataRefsFlag(bool flag) override
    {
        _remote.set(selector::originalDontAskUnresolvedDataRefsFlag, flag);
    }
    bool originalPreventExternalURLLinksFlag() override
    {
        return _remote.get(selector::originalPreventExternalURLLinksFlag);
    }
    void setOriginalPreventExternalURLLinksFlag(bool flag) override
    {
        _remote.set(selector::originalPreventExternalURLLinksFlag, flag);
    }

    // Interactive and panorama movies

    bool hasWiredActions() override { return _remote.get(selector::hasWiredActions); }
    bool _blocksAllWiredActions() override { return _remote.get(selector::blocksAllWiredActions); }
    void _setBlocksAllWiredActions(bool flag) override { _remote.set(selector::blocksAllWiredActions, flag); }
    void executeFrameLoadedActionsAtTime(LVTime time) override
    {
        _remote.set(selector::executeFrameLoadedActionsAtTime, time);
    }
    void executeWiredActionsAtTime(LVTime time) override { _remote.set(selector::executeWiredActionsAtTime, time); }
    bool isVRMovie() override { return _remote.get(selector::isVRMovie); }
    float panAngle() override { return _remote.get(selector::panAngle); }
    void setPanAngle(float value) override { _remote.set(selector::panAngle, value); }
    float tiltAngle() override { return _remote.get(selector::tiltAngle); }
    void setTiltAngle(float value) override { _remote.set(selector::tiltAngle, value); }
    float fieldOfView() override { return _remote.get(selector::fieldOfView); }
    void setFieldOfView(float value) override { _remote.set(selector::fieldOfView, value); }
    float panTiltSpeed() override { return _remote.get(selector::panTiltSpeed); }
    void setPanTiltSpeed(float value) override { _remote.set(selector::panTiltSpeed, value); }
    float zoomRate() override { return _remote.get(selector::zoomRate); }
    void setZoomRate(float value) override { _remote.set(selector::zoomRate, value); }
    void zoom(float amount) override { _remote.call(routine::zoom, amount); }
    void nudge(std::int64_t direction) override { _remote.call(routine::nudge, std::uint32_t(direction)); }
    LVVRAngleRangeAtom constraints(std::int16_t kind) override
    {
        return std::make_from_tuple<LVVRAngleRangeAtom>(_remote.call(routine::constraintsOfKind, std::uint32_t(kind)));
    }
    void setConstraints(LVVRAngleRangeAtom limits, std::int16_t kind) override
    {
        _remote.call(routine::setConstraintsOfKind, limits.minimumAngle, limits.maximumAngle, std::uint32_t(kind));
    }
    int nodeCount() override { return int(_remote.call(routine::nodeCount)); }
    std::vector<std::shared_ptr<LVNode>> nodes() override;
    std::shared_ptr<LVNode> nodeAtIndex(int index) override
    {
        return foundNode(_remote.call(routine::nodeAtIndex, std::uint32_t(index)));
    }
    std::shared_ptr<LVNode> currentNode() override { return foundNode(_remote.call(routine::currentNode)); }
    int hotspotCountForNode(const std::shared_ptr<LVNode>& node) override;
    void goToNode(std::int64_t nodeID) override { _remote.call(routine::goToNode, std::uint32_t(nodeID)); }
    void gotoPreviousNode() override { go(Position::PreviousNode); }
    bool hotspotsVisible() override { return _remote.get(selector::hotspotsVisible); }
    void setHotspotsVisible(bool flag) override { _remote.set(selector::hotspotsVisible, flag); }

    // Threads and idling

    bool attachToCurrentThread() override { return true; }
    bool detachFromCurrentThread() override { return true; }
    bool isIdling() override { return _remote.get(selector::isIdling); }
    void setIdling(bool flag) override { _remote.set(selector::isIdling, flag); }

    // The engine behind it

    bool usesKestrane() override { return true; }
    LVProxy proxy() override { return _remote.proxy(); }
    int objectToken() override { return _remote.call(routine::objectToken); }
    int movieControllerObjectToken() override { return _remote.call(routine::movieControllerObjectToken); }
    void _startUsingPenCanvasesUsingWindowRefForPort(bool) override { setUsesPenCanvases(true); }
    void _stopUsingPenCanvases() override { setUsesPenCanvases(false); }
    /// While the server draws the movie into a window, tells it where the view is in that window, and the part
    /// of the view that shows.
    void _syncWithView(ZKView& view) override;
    void _displayInWindowWithNumber(std::int64_t windowNumber) override
    {
        _remote.call(routine::displayInWindowWithID, windowNumber);
    }
    void _synchronizePortWithWindow() override { _remote.call(routine::synchronizePortWithWindow); }
    void _invalidatePort() override { _remote.call(routine::invalidatePort); }

private:
    using Position = wire::MoviePosition;

    void go(Position position) { _remote.call(routine::setPos, position); }
    void setUsesPenCanvases(bool uses);
    /// Invalidated with this movie, which it keeps alive.
    [[nodiscard]] std::shared_ptr<LVNode> foundNode(wire::Proxy proxy);
    [[nodiscard]] std::optional<Data> fabricatedUserDataOfType(Tetrakind type);
    [[nodiscard]] static std::vector<Dictionary> chaptersIn(const wire::List& list);
    /// Tells the movie's observers that it has stopped for good, if the server that died was its own.
    void serverDidDie(const ZKNotification& notification);

    /// Outlasts the tokens, which go back to the server after the movie's reference.
    Subscription _serverUse = LumavexServerController::sharedServerController().startUsingServer();
    FileAccessTokens _tokens;
    RemoteObject _remote;
    std::unique_ptr<LVMovieMachPortRenderHelper> _renderHelper;
    bool _usesPenCanvases = false;
    bool _limitsReadAhead = false;
    const int _serverProcess = LumavexServerController::sharedServerController().serverProcessIdentifier();
    /// Set on the main thread, read on any.
    std::atomic<bool> _hasLostServer = false;
    Subscription _serverDeath;
};

} // namespace lumavex

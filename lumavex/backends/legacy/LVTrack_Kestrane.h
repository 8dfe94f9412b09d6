#pragma once

#include <lumavex/backends/legacy/LVMedia.h>
#include <lumavex/backends/legacy/RemoteObject.h>
#include <lumavex/backends/legacy/protocol/PayloadArchive.h>
#include <lumavex/movie/LVMovie.h>
#include <lumavex/movie/LVTrack.h>
#include <lumavex/movie/LVTrackHelper.h>

namespace lumavex {

/// A track in LumavexServer. Each operation is a call there; nothing is kept here.
class LVTrack_Kestrane final : public LVTrackHelper {
public:
    explicit LVTrack_Kestrane(wire::Proxy proxy);
    ~LVTrack_Kestrane() override;

    void setLVTrack(const std::shared_ptr<LVTrack>& track) override;
    std::shared_ptr<LVMovie> movie() override { return LVMovie::movieWithProxy(_remote.call(routine::trackMovie)); }
    std::int32_t trackID() override { return std::int32_t(_remote.get(selector::trackID)); }
    void invalidate() override { _remote.call(routine::invalidate); }

    // What it holds

    std::optional<std::string> mediaType() override { return _remote.get(selector::mediaType); }
    std::optional<std::string> mediaTypeInMedia() override { return _remote.get(selector::mediaTypeInMedia); }
    std::optional<std::string> mediaSubType() override { return _remote.get(selector::mediaSubType); }
    bool isVisual() override { return _remote.get(selector::isVisual); }
    bool hasAudio() override { return _remote.get(selector::hasAudio); }
    bool hasMPEGCharacteristics() override { return _remote.get(selector::hasMPEGCharacteristics); }
    bool hasWiredActions() override { return _remote.get(selector::hasWiredActions); }
    std::optional<std::string> formatSummary() override { return _remote.get(selector::formatSummary); }
    std::optional<std::string> videoFormatString() override { return _remote.get(selector::videoFormatString); }
    std::optional<std::string> audioFormatString() override { return _remote.get(selector::audioFormatString); }
    std::optional<std::string> format() override { return _remote.get(selector::trackFormat); }
    std::optional<std::string> codecName() override { return _remote.get(selector::codecName); }
    std::optional<std::string> dataFormat() override { return _remote.get(selector::dataFormat); }
    std::optional<std::string> mediaName() override { return _remote.get(selector::mediaName); }
    std::int64_t frameRate() override { return _remote.get(selector::frameRate) >> 16; }
    int fixedFrameRate() override { return int(_remote.get(selector::frameRate)); }
    int depth() override { return int(_remote.get(selector::depth)); }
    std::optional<std::string> depthString() override { return _remote.get(selector::depthString); }
    std::uint64_t dataSize() override { return std::uint64_t(_remote.call(routine::dataSize)); }
    int dataRate() override { return int(_remote.get(selector::dataRate)); }
    std::optional<ZKDate> creationTime() override { return _remote.get(selector::creationTime); }
    std::optional<ZKDate> modificationTime() override { return _remote.get(selector::modificationTime); }
    int index() override { return int(_remote.get(selector::trackIndex)); }
    std::optional<Data> getSampleDescriptionHandle() override { return getSampleDescriptionHandle(1); }
    std::optional<Data> getSampleDescriptionHandle(std::int64_t index) override
    {
        return unlessEmpty(_remote.call(routine::sampleDescHandleWithVersion, std::uint32_t(index), 1));
    }
    std::optional<Data> getSoundDescriptionV2Handle(std::int64_t index) override
    {
        return unlessEmpty(_remote.call(routine::sampleDescHandleWithVersion, std::uint32_t(index), 2));
    }
    std::shared_ptr<LVMedia> media() override { return LVMedia::mediaWithProxy(_remote.call(routine::trackMedia)); }
    std::shared_ptr<LVMedia> mediaRetained() override { return media(); }
    bool isDRMAuthorized() override { return true; }

    // When it is used

    bool isEnabled() override { return _remote.get(selector::enabled); }
    void setEnabled(bool flag) override { _remote.set(selector::enabled, flag); }
    bool usageInMovie() override { return _remote.get(selector::usageInMovie); }
    void setUsageInMovie(bool flag) override { _remote.set(selector::usageInMovie, flag); }
    bool usageInPoster() override { return _remote.get(selector::usageInPoster); }
    void setUsageInPoster(bool flag) override { _remote.set(selector::usageInPoster, flag); }
    bool usageInPreview() override { return _remote.get(selector::usageInPreview); }
    void setUsageInPreview(bool flag) override { _remote.set(selector::usageInPreview, flag); }
    bool preloadHint() override { return _remote.get(selector::preloadHint); }
    void setPreloadHint(bool flag) override { _remote.set(selector::preloadHint, flag); }
    LVTimeRange preloadRange() override { return _remote.get(selector::preloadRange); }
    void setPreloadRange(LVTimeRange range) override { _remote.set(selector::preloadRange, range); }
    bool neverPurgeHint() override { return _remote.get(selector::neverPurgeHint); }
    void setNeverPurgeHint(bool flag) override { _remote.set(selector::neverPurgeHint, flag); }

    // Time

    LVTimeRange range() override { return _remote.get(selector::range); }
    void setRange(LVTimeRange range) override { _remote.set(selector::range, range); }
    LVTime offset() override { return _remote.get(selector::offset); }
    void setOffset(LVTime time) override { _remote.set(selector::offset, time); }
    std::int64_t timeScale() override { return _remote.get(selector::timeScale); }
    LVTime mediaTimeForTrackTime(LVTime time) override { return _remote.get(selector::mediaTimeForTrackTime, time); }
    LVTime frameStartTime(LVTime time) override { return _remote.get(selector::frameStartTime, time); }
    LVTime frameEndTime(LVTime time) override { return _remote.get(selector::frameEndTime, time); }
    LVTime keyframeStartTime(LVTime time) override { return _remote.get(selector::keyframeStartTime, time); }
    bool isTimeCode() override { return _remote.get(selector::isTimeCode); }
    bool isTimeCodeDropFrame() override { return _remote.get(selector::isTimeCodeDropFrame); }
    std::shared_ptr<LVTrack> timeCodeTrack() override
    {
        return LVTrack::trackWithProxy(_remote.call(routine::timeCodeTrack));
    }
    std::optional<std::string> timeCodeStringForTime(LVTime time) override
    {
        return _remote.call(routine::timeCodeString, time);
    }

    // Names, languages and metadata

    std::optional<std::string> displayName() override { return _remote.get(selector::displayName); }
    void setDisplayName(const std::optional<std::string>& text) override { _remote.set(selector::displayName, text); }
    std::optional<std::string> fullName() override { return _remote.get(selector::fullName); }
    void setFullName(const std::optional<std::string>& text) override { _remote.set(selector::fullName, text); }
    std::optional<std::string> displayNameShort() override { return _remote.get(selector::displayNameShort); }
    std::optional<std::string> metaDataDisplayName() override { return _remote.get(selector::metaDataDisplayName); }
    std::optional<std::string> href() override { return _remote.get(selector::href); }
    void setHref(const std::optional<std::string>& text) override { _remote.set(selector::href, text); }
    std::int64_t language() override { return _remote.get(selector::language); }
    void setLanguage(std::int64_t value) override { _remote.set(selector::language, value); }
    std::int64_t languageAsTarnOrMP4Code() override { return _remote.get(selector::languageAsTarnOrMP4Code); }
    std::int64_t isoLanguageCode() override { return _remote.get(selector::isoLanguageCode); }
    std::optional<std::string> isoLanguageCodeAsString() override;
    std::optional<std::string> extendedLanguageTagString() override
    {
        return _remote.get(selector::extendedLanguageTagString);
    }
    void setExtendedLanguageTagString(const std::optional<std::string>& text) override
    {
        _remote.set(selector::extendedLanguageTagString, text);
    }
    std::optional<std::string> subtitlesLanguageString() override
    {
        return _remote.get(selector::subtitlesLanguageString);
    }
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
    Dictionary annotations() override { return _remote.call(routine::annotations).value_or(Dictionary()); }
    void setAnnotations(const Dictionary& annotations) override { _remote.setAnnotations(annotations); }
    Dictionary userDataAnnotations() override
    {
        return _remote.call(routine::userDataAnnotations).value_or(Dictionary());
    }
    void setAnnotation(const std::optional<std::string>& text, Tetrakind type) override
    {
        _remote.setAnnotation(text, type);
    }
    std::optional<Data> userDataOfType(Tetrakind type) override { return userDataOfType(type, 1); }
    std::optional<Data> userDataOfType(Tetrakind type, std::int64_t index) override
    {
        return _remote.call(routine::userDataOfTypeAtIndex, type, std::uint32_t(index));
    }
    std::int64_t userDataCountOfType(Tetrakind type) override
    {
        return std::int32_t(_remote.call(routine::userDataCountOfType, type));
    }
    std::optional<Data> userDataRef() override { return unlessEmpty(_remote.call(routine::userDataReference)); }
    bool setUserData(const Data& data, Tetrakind type) override { return setUserData(data, type, 1); }
    bool setUserData(const Data& data, Tetrakind type, std::int64_t index) override
    {
        return _remote.call(routine::setUserDataOfTypeAtIndex, data, type, std::uint32_t(index));
    }
    bool addUserData(const Data& data, Tetrakind type) override
    {
        return _remote.call(routine::addUserDataOfType, data, type);
    }

    // Related tracks

    std::shared_ptr<LVTrack> alternate() override { return LVTrack::trackWithProxy(_remote.call(routine::alternate)); }
    void setAlternate(const std::shared_ptr<LVTrack>& track) override
    {
        _remote.call(routine::setAlternate, proxyOf(track));
    }
    bool isExcludedFromAutoSelection() override { return _remote.get(selector::isExcludedFromAutoSelection); }
    std::shared_ptr<LVTrack> chapterlist() override
    {
        return LVTrack::trackWithProxy(_remote.call(routine::chapterlist));
    }
    void setChapterlist(const std::shared_ptr<LVTrack>& track) override
    {
        _remote.call(routine::setChapterlist, proxyOf(track));
    }
    std::vector<std::shared_ptr<LVTrack>> textChapterTracks() override;
    std::shared_ptr<LVTrack> referenceByType(Tetrakind type, std::int64_t index) override
    {
        return LVTrack::trackWithProxy(_remote.call(routine::referenceByType, type, std::uint32_t(index)));
    }
    void setReference(const std::shared_ptr<LVTrack>& track, Tetrakind type, std::int64_t index) override
    {
        _remote.call(routine::setReferenceByType, proxyOf(track), type, std::uint32_t(index));
    }

    // Sound

    float volume() override { return _remote.get(selector::volume); }
    void setVolume(float value) override { _remote.set(selector::volume, value); }
    bool muted() override { return _remote.get(selector::muted); }
    void setMuted(bool flag) override { _remote.set(selector::muted, flag); }
    float balance() override { return _remote.get(selector::balance); }
    void setBalance(float value) override { _remote.set(selector::balance, value); }
    float bass() override { return _remote.get(selector::bass); }
    void setBass(float value) override { _remote.set(selector::bass, value); }
    float treble() override { return _remote.get(selector::treble); }
    void setTreble(float value) override { _remote.set(selector::treble, value); }
    float gain() override { return _remote.get(selector::gain); }
    void setGain(float value) override { _remote.set(selector::gain, value); }
    void setBassGain(int value) override { _remote.set(selector::bassGain, value); }
    void setTrebleGain(int value) override { _remote.set(selector::trebleGain, value); }
    std::optional<AudioStreamBasicDescription> audioStreamBasicDescription() override
    {
        return recordIn<AudioStreamBasicDescription>(_remote.call(routine::audioStreamBasicDesc).value_or(Data()));
    }
    std::optional<AudioChannelLayout> audioChannelLayout() override
    {
        return AudioChannelLayout::fromBytes(_remote.call(routine::audioChannelLayout).value_or(Data()).bytes());
    }
    int audioChannelCount() override { return int(_remote.get(selector::audioChannelCount)); }
    float audioSampleRate() override { return _remote.get(selector::audioSampleRate); }
    int audioSampleSize() override { return int(_remote.get(selector::audioSampleSize)); }
    bool isAudioVariableRate() override { return _remote.get(selector::isAudioVariableRate); }
    std::optional<std::string> channels() override { return _remote.get(selector::channels); }
    std::optional<std::string> sampleSizeString() override { return _remote.get(selector::sampleSizeString); }
    std::optional<std::string> sampleRateString() override { return _remote.get(selector::sampleRateString); }

    // Size and place

    DWSize dimensions() override { return _remote.call(routine::dimensions); }
    void setDimensions(DWSize size) override { _remote.call(routine::setDimensions, size); }
    DWSize naturalSize() override { return _remote.call(routine::naturalSize); }
    DWSize currentSize() override { return _remote.call(routine::currentSize); }
    void setCurrentSize(DWSize size) override { _remote.call(routine::setCurrentSize, size); }
    DWSize sourceDimensions() override { return _remote.call(routine::sourceDimensions); }
    void setSourceDimensions(DWSize size) override { _remote.call(routine::setSourceDimensions, size); }
    DWPoint position() override { return _remote.call(routine::position); }
    void setPosition(DWPoint point) override { _remote.call(routine::setPosition, point); }
    DWPoint sourcePosition() override { return _remote.call(routine::sourcePosition); }
    void setSourcePosition(DWPoint point) override { _remote.call(routine::setSourcePosition, point); }
    DWRect bounds() override { return _remote.call(routine::trackBounds); }
    void setBounds(const DWRect& rect) override { _remote.call(routine::setBounds, rect); }
    DWRect scaledBounds() override { return _remote.call(routine::trackScaledBounds); }
    void setScaledBounds(const DWRect& rect) override { _remote.call(routine::setScaledBounds, rect); }
    Rect defaultRect() override;
    std::int16_t layer() override { return std::int16_t(_remote.get(selector::layer)); }
    void setLayer(std::int16_t value) override { _remote.set(selector::layer, value); }
    float horizontalOffset() override { return _remote.get(selector::horizontalOffset); }
    void setHorizontalOffset(float value) override { _remote.set(selector::horizontalOffset, value); }
    float verticalOffset() override { return _remote.get(selector::verticalOffset); }
    void setVerticalOffset(float value) override { _remote.set(selector::verticalOffset, value); }
    float naturalWidth() override { return _remote.get(selector::naturalWidth); }
    float naturalHeight() override { return _remote.get(selector::naturalHeight); }
    float displayedWidth() override { return _remote.get(selector::displayedWidth); }
    float displayedHeight() override { return _remote.get(selector::displayedHeight); }
    float currentWidth(std::int64_t sizeMode) override
    {
        return _remote.call(routine::currentWidth, std::uint32_t(sizeMode));
    }
    float currentHeight(std::int64_t sizeMode) override
    {
        return _remote.call(routine::currentHeight, std::uint32_t(sizeMode));
    }
    void setCurrentWidth(float width, std::int64_t sizeMode, bool preservesAspect) override
    {
        _remote.call(routine::setCurrentWidth, width, std::uint32_t(sizeMode), preservesAspect);
    }
    void setCurrentHeight(float height, std::int64_t sizeMode, bool preservesAspect) override
    {
        _remote.call(routine::setCurrentHeight, height, std::uint32_t(sizeMode), preservesAspect);
    }
    void setWidth(int width, int height) override
    {
        _remote.call(routine::setWidthAndHeight, std::uint32_t(width), std::uint32_t(height));
    }
    bool hasApertureModeDimensions() override { return _remote.get(selector::hasApertureModeDimensions); }
    DWSize apertureModeDimensionsForMode(std::string_view mode) override
    {
        return _remote.call(routine::apertureModeDimensionsForMode, std::string(mode));
    }
    void setApertureModeDimensions(DWSize size, std::string_view mode) override
    {
        _remote.call(routine::setApertureModeDimensionsForMode, size, std::string(mode));
    }
    void generateApertureModeDimensions() override { _remote.call(routine::generateApertureModeDimensions); }
    void removeApertureModeDimensions() override { _remote.call(routine::removeApertureModeDimensions); }

    // Transforms

    MatrixRecord matrix() override { return _remote.call(routine::matrix); }
    void setMatrix(const MatrixRecord& matrix) override { _remote.call(routine::setMatrix, matrix); }
    MatrixRecord defaultMatrix() override { return _remote.call(routine::defaultMatrix); }
    void resetMatrix() override { _remote.call(routine::resetMatrix); }
    DWAffineTransform affineTransform() override { return _remote.call(routine::affineTransform); }
    void setAffineTransform(const DWAffineTransform& transform) override
    {
        _remote.call(routine::setAffineTransform, transform);
    }
    std::optional<Data> matrixAsData() override { return defaultMatrixAsData(); }
    std::optional<Data> currentMatrixAsData() override { return Data::copying(Value(matrix()).recordBytes()); }
    std::optional<Data> defaultMatrixAsData() override { return Data::copying(Value(defaultMatrix()).recordBytes()); }
    void setMatrixData(const Data& data) override;
    void flipX() override { _remote.call(routine::flipX); }
    void flipY() override { _remote.call(routine::flipY); }
    void rotate(double degrees) override { _remote.call(routine::rotate, degrees); }
    void rotate(double degrees, DWPoint center) override { _remote.call(routine::rotateAround, degrees, center); }
    void scale(float factor, DWPoint center) override { _remote.call(routine::scaleAround, factor, center); }
    void skew(DWPoint amount, DWPoint center) override
    {
        _remote.call(routine::skewAround, amount.x, amount.y, center);
    }

    // How it is drawn

    bool highQualityVideo() override { return _remote.get(selector::highQualityVideo); }
    void setHighQualityVideo(bool flag) override { _remote.set(selector::highQualityVideo, flag); }
    bool deinterlaceVideo() override { return _remote.get(selector::deinterlaceVideo); }
    void setDeinterlaceVideo(bool flag) override { _remote.set(selector::deinterlaceVideo, flag); }
    bool singleFieldVideo() override { return _remote.get(selector::singleFieldVideo); }
    void setSingleFieldVideo(bool flag) override { _remote.set(selector::singleFieldVideo, flag); }
    std::int64_t transferMode() override { return _remote.get(selector::transferMode); }
    void setTransferMode(std::int64_t value) override { _remote.set(selector::transferMode, value); }
    void setTransferMode(std::int64_t mode, const std::optional<ZKColor>& color) override
    {
        _remote.call(routine::setTransferMode, std::uint32_t(mode), color);
    }
    RGBColor operationColor() override;
    void setOperationColor(RGBColor color) override
    {
        _remote.call(routine::setOperationColor, color.red, color.green, color.blue);
    }
    float playerTransparency() override { return _remote.get(selector::playerTransparency); }
    void setPlayerTransparency(float value) override { _remote.set(selector::playerTransparency, value); }
    bool hasMask() override { return _remote.get(selector::hasMask); }
    void invertMask() override { _remote.call(routine::invertMask); }
    void clearMask() override { _remote.call(routine::clearMask); }
    bool setColorProfile(const Value& profile, const Value& type) override
    {
        return _remote.call(routine::setColorProfile, profile.as<Data>(), type.as<std::string>());
    }

    // Editing this track alone

    void deleteSegment(LVTimeRange range) override { _remote.call(routine::deleteSegment, range); }
    void insertEmptySegmentAt(LVTimeRange range) override { _remote.call(routine::insertEmptySegmentAt, range); }
    void scaleSegment(LVTimeRange range, LVTime newDuration) override
    {
        _remote.call(routine::scaleSegment, range, newDuration);
    }
    void insertSegmentOfTrack(const std::shared_ptr<LVTrack>& source, LVTimeRange range, LVTime time) override
    {
        if (source)
            _remote.call(routine::insertSegmentOfObjectAtTime, source->proxy(), range, time);
    }
    void insertSegmentOfTrack(
        const std::shared_ptr<LVTrack>& source, LVTimeRange range, LVTimeRange scaledRange) override
    {
        if (source)
            _remote.call(routine::insertSegmentOfObjectScaledToRange, source->proxy(), range, scaledRange);
    }
    void addImage(const std::shared_ptr<ZKImage>& image, LVTime duration, const Dictionary& attributes) override
    {
        _remote.call(routine::addImageWithAttributes, archivableImage(image), attributes, duration);
    }
    void addImage(
        const std::shared_ptr<ZKImage>& image, LVTime duration, LVTime time, const Dictionary& attributes) override
    {
        _remote.call(routine::addImageAtTimeWithAttributes, archivableImage(image), attributes, duration, time);
    }

    // Streams

    std::shared_ptr<LVStream> streamAtIndex(int index) override;
    std::int64_t streamingBitsPerSecond() override { return _remote.get(selector::streamingBitsPerSecond); }
    float streamingPercentLost() override { return _remote.get(selector::streamingPercentLost); }
    float streamingBufferDuration() override { return _remote.get(selector::streamingBufferDuration); }

    // The engine behind it

    bool usesKestrane() override { return true; }
    LVProxy proxy() override { return _remote.proxy(); }
    Errstat property(Tetrakind, Tetrakind, std::span<std::uint8_t>) override { return errUnsupported; }
    Errstat setProperty(Tetrakind, Tetrakind, Bytes) override { return errUnsupported; }

private:
    RemoteObject _remote;
};

} // namespace lumavex

#pragma once

#include <lumavex/backends/legacy/LVMedia.h>
#include <lumavex/backends/legacy/RemoteForwards.h>
#include <lumavex/backends/legacy/RemoteObject.h>
#include <lumavex/backends/legacy/protocol/PayloadArchive.h>
#include <lumavex/movie/LVMovie.h>
#include <lumavex/movie/LVTrack.h>
#include <lumavex/movie/LVTrackHelper.h>

namespace lumavex {

/// A track in LumavexServer. Each operation is a call there; nothing is kept here. An operation that
/// does nothing but call is a row: the helper's method, then the selector or routine that answers it.
class LVTrack_Kestrane final : public LVTrackHelper {
    using Forwarded = LVTrackHelper;

public:
    explicit LVTrack_Kestrane(wire::Proxy proxy);
    ~LVTrack_Kestrane() override;

    void setLVTrack(const std::shared_ptr<LVTrack>& track) override;
    std::shared_ptr<LVMovie> movie() override { return LVMovie::movieWithProxy(_remote.call(routine::trackMovie)); }
    LV_REMOTE(trackID, selector::trackID)
    LV_REMOTE(invalidate, routine::invalidate)

    // What it holds

    LV_REMOTE(mediaType, selector::mediaType)
    LV_REMOTE(mediaTypeInMedia, selector::mediaTypeInMedia)
    LV_REMOTE(mediaSubType, selector::mediaSubType)
    LV_REMOTE(isVisual, selector::isVisual)
    LV_REMOTE(hasAudio, selector::hasAudio)
    LV_REMOTE(hasMPEGCharacteristics, selector::hasMPEGCharacteristics)
    LV_REMOTE(hasWiredActions, selector::hasWiredActions)
    LV_REMOTE(formatSummary, selector::formatSummary)
    LV_REMOTE(videoFormatString, selector::videoFormatString)
    LV_REMOTE(audioFormatString, selector::audioFormatString)
    LV_REMOTE(format, selector::trackFormat)
    LV_REMOTE(codecName, selector::codecName)
    LV_REMOTE(dataFormat, selector::dataFormat)
    LV_REMOTE(mediaName, selector::mediaName)
    std::int64_t frameRate() override { return _remote.get(selector::frameRate) >> 16; }
    LV_REMOTE(fixedFrameRate, selector::frameRate)
    LV_REMOTE(depth, selector::depth)
    LV_REMOTE(depthString, selector::depthString)
    LV_REMOTE(dataSize, routine::dataSize)
    LV_REMOTE(dataRate, selector::dataRate)
    LV_REMOTE(creationTime, selector::creationTime)
    LV_REMOTE(modificationTime, selector::modificationTime)
    LV_REMOTE(index, selector::trackIndex)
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

    LV_REMOTE_PROPERTY(isEnabled, setEnabled, selector::enabled)
    LV_REMOTE_PROPERTY(usageInMovie, setUsageInMovie, selector::usageInMovie)
    LV_REMOTE_PROPERTY(usageInPoster, setUsageInPoster, selector::usageInPoster)
    LV_REMOTE_PROPERTY(usageInPreview, setUsageInPreview, selector::usageInPreview)
    LV_REMOTE_PROPERTY(preloadHint, setPreloadHint, selector::preloadHint)
    LV_REMOTE_PROPERTY(preloadRange, setPreloadRange, selector::preloadRange)
    LV_REMOTE_PROPERTY(neverPurgeHint, setNeverPurgeHint, selector::neverPurgeHint)

    // Time

    LV_REMOTE_PROPERTY(range, setRange, selector::range)
    LV_REMOTE_PROPERTY(offset, setOffset, selector::offset)
    LV_REMOTE(timeScale, selector::timeScale)
    LV_REMOTE_1(mediaTimeForTrackTime, selector::mediaTimeForTrackTime)
    LV_REMOTE_1(frameStartTime, selector::frameStartTime)
    LV_REMOTE_1(frameEndTime, selector::frameEndTime)
    LV_REMOTE_1(keyframeStartTime, selector::keyframeStartTime)
    LV_REMOTE(isTimeCode, selector::isTimeCode)
    LV_REMOTE(isTimeCodeDropFrame, selector::isTimeCodeDropFrame)
    std::shared_ptr<LVTrack> timeCodeTrack() override
    {
        return LVTrack::trackWithProxy(_remote.call(routine::timeCodeTrack));
    }
    LV_REMOTE_1(timeCodeStringForTime, routine::timeCodeString)

    // Names, languages and metadata

    LV_REMOTE_PROPERTY(displayName, setDisplayName, selector::displayName)
    LV_REMOTE_PROPERTY(fullName, setFullName, selector::fullName)
    LV_REMOTE(displayNameShort, selector::displayNameShort)
    LV_REMOTE(metaDataDisplayName, selector::metaDataDisplayName)
    LV_REMOTE_PROPERTY(href, setHref, selector::href)
    LV_REMOTE_PROPERTY(language, setLanguage, selector::language)
    LV_REMOTE(languageAsTarnOrMP4Code, selector::languageAsTarnOrMP4Code)
    LV_REMOTE(isoLanguageCode, selector::isoLanguageCode)
    std::optional<std::string> isoLanguageCodeAsString() override;
    LV_REMOTE_PROPERTY(extendedLanguageTagString, setExtendedLanguageTagString, selector::extendedLanguageTagString)
    LV_REMOTE(subtitlesLanguageString, selector::subtitlesLanguageString)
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
    LV_REMOTE(isExcludedFromAutoSelection, selector::isExcludedFromAutoSelection)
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

    LV_REMOTE_PROPERTY(volume, setVolume, selector::volume)
    LV_REMOTE_PROPERTY(muted, setMuted, selector::muted)
    LV_REMOTE_PROPERTY(balance, setBalance, selector::balance)
    LV_REMOTE_PROPERTY(bass, setBass, selector::bass)
    LV_REMOTE_PROPERTY(treble, setTreble, selector::treble)
    LV_REMOTE_PROPERTY(gain, setGain, selector::gain)
    LV_REMOTE_1(setBassGain, selector::bassGain)
    LV_REMOTE_1(setTrebleGain, selector::trebleGain)
    std::optional<AudioStreamBasicDescription> audioStreamBasicDescription() override
    {
        return recordIn<AudioStreamBasicDescription>(_remote.call(routine::audioStreamBasicDesc).value_or(Data()));
    }
    std::optional<AudioChannelLayout> audioChannelLayout() override
    {
        return AudioChannelLayout::fromBytes(_remote.call(routine::audioChannelLayout).value_or(Data()).bytes());
    }
    LV_REMOTE(audioChannelCount, selector::audioChannelCount)
    LV_REMOTE(audioSampleRate, selector::audioSampleRate)
    LV_REMOTE(audioSampleSize, selector::audioSampleSize)
    LV_REMOTE(isAudioVariableRate, selector::isAudioVariableRate)
    LV_REMOTE(channels, selector::channels)
    LV_REMOTE(sampleSizeString, selector::sampleSizeString)
    LV_REMOTE(sampleRateString, selector::sampleRateString)

    // Size and place

    LV_REMOTE(dimensions, routine::dimensions)
    LV_REMOTE_1(setDimensions, routine::setDimensions)
    LV_REMOTE(naturalSize, routine::naturalSize)
    LV_REMOTE(currentSize, routine::currentSize)
    LV_REMOTE_1(setCurrentSize, routine::setCurrentSize)
    LV_REMOTE(sourceDimensions, routine::sourceDimensions)
    LV_REMOTE_1(setSourceDimensions, routine::setSourceDimensions)
    LV_REMOTE(position, routine::position)
    LV_REMOTE_1(setPosition, routine::setPosition)
    LV_REMOTE(sourcePosition, routine::sourcePosition)
    LV_REMOTE_1(setSourcePosition, routine::setSourcePosition)
    LV_REMOTE(bounds, routine::trackBounds)
    LV_REMOTE_1(setBounds, routine::setBounds)
    LV_REMOTE(scaledBounds, routine::trackScaledBounds)
    LV_REMOTE_1(setScaledBounds, routine::setScaledBounds)
    Rect defaultRect() override;
    LV_REMOTE_PROPERTY(layer, setLayer, selector::layer)
    LV_REMOTE_PROPERTY(horizontalOffset, setHorizontalOffset, selector::horizontalOffset)
    LV_REMOTE_PROPERTY(verticalOffset, setVerticalOffset, selector::verticalOffset)
    LV_REMOTE(naturalWidth, selector::naturalWidth)
    LV_REMOTE(naturalHeight, selector::naturalHeight)
    LV_REMOTE(displayedWidth, selector::displayedWidth)
    LV_REMOTE(displayedHeight, selector::displayedHeight)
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
    LV_REMOTE(hasApertureModeDimensions, selector::hasApertureModeDimensions)
    DWSize apertureModeDimensionsForMode(std::string_view mode) override
    {
        return _remote.call(routine::apertureModeDimensionsForMode, std::string(mode));
    }
    void setApertureModeDimensions(DWSize size, std::string_view mode) override
    {
        _remote.call(routine::setApertureModeDimensionsForMode, size, std::string(mode));
    }
    LV_REMOTE(generateApertureModeDimensions, routine::generateApertureModeDimensions)
    LV_REMOTE(removeApertureModeDimensions, routine::removeApertureModeDimensions)

    // Transforms

    LV_REMOTE(matrix, routine::matrix)
    LV_REMOTE_1(setMatrix, routine::setMatrix)
    LV_REMOTE(defaultMatrix, routine::defaultMatrix)
    LV_REMOTE(resetMatrix, routine::resetMatrix)
    LV_REMOTE(affineTransform, routine::affineTransform)
    LV_REMOTE_1(setAffineTransform, routine::setAffineTransform)
    std::optional<Data> matrixAsData() override { return defaultMatrixAsData(); }
    std::optional<Data> currentMatrixAsData() override { return Data::copying(Value(matrix()).recordBytes()); }
    std::optional<Data> defaultMatrixAsData() override { return Data::copying(Value(defaultMatrix()).recordBytes()); }
    void setMatrixData(const Data& data) override;
    LV_REMOTE(flipX, routine::flipX)
    LV_REMOTE(flipY, routine::flipY)
    void rotate(double degrees) override { _remote.call(routine::rotate, degrees); }
    void rotate(double degrees, DWPoint center) override { _remote.call(routine::rotateAround, degrees, center); }
    void scale(float factor, DWPoint center) override { _remote.call(routine::scaleAround, factor, center); }
    void skew(DWPoint amount, DWPoint center) override
    {
        _remote.call(routine::skewAround, amount.x, amount.y, center);
    }

    // How it is drawn

    LV_REMOTE_PROPERTY(highQualityVideo, setHighQualityVideo, selector::highQualityVideo)
    LV_REMOTE_PROPERTY(deinterlaceVideo, setDeinterlaceVideo, selector::deinterlaceVideo)
    LV_REMOTE_PROPERTY(singleFieldVideo, setSingleFieldVideo, selector::singleFieldVideo)
    LV_REMOTE(transferMode, selector::transferMode)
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
    LV_REMOTE_PROPERTY(playerTransparency, setPlayerTransparency, selector::playerTransparency)
    LV_REMOTE(hasMask, selector::hasMask)
    LV_REMOTE(invertMask, routine::invertMask)
    LV_REMOTE(clearMask, routine::clearMask)
    bool setColorProfile(const Value& profile, const Value& type) override
    {
        return _remote.call(routine::setColorProfile, profile.as<Data>(), type.as<std::string>());
    }

    // Editing this track alone

    LV_REMOTE_1(deleteSegment, routine::deleteSegment)
    LV_REMOTE_1(insertEmptySegmentAt, routine::insertEmptySegmentAt)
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
    LV_REMOTE(streamingBitsPerSecond, selector::streamingBitsPerSecond)
    LV_REMOTE(streamingPercentLost, selector::streamingPercentLost)
    LV_REMOTE(streamingBufferDuration, selector::streamingBufferDuration)

    // The engine behind it

    bool usesKestrane() override { return true; }
    LVProxy proxy() override { return _remote.proxy(); }
    Errstat property(Tetrakind, Tetrakind, std::span<std::uint8_t>) override { return errUnsupported; }
    Errstat setProperty(Tetrakind, Tetrakind, Bytes) override { return errUnsupported; }

private:
    RemoteObject _remote;
};

} // namespace lumavex

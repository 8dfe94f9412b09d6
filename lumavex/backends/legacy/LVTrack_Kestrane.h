#pragma once

#include <lumavex/backends/legacy/LVMedia.h>
#include <lumavex/backends/legacy/RemoteForwards.h>
#include <lumavex/backends/legacy/RemoteObject.h>
#include <lumavex/movie/LVMovie.h>
#include <lumavex/movie/LVTrack.h>
#include <lumavex/movie/LVTrackHelper.h>
#include <lumavex/platform/base/Numbers.h>
#include <lumavex/protocol/PayloadArchive.h>

namespace lumavex {

/// A track in LumavexServer. Each operation is a call there; nothing is kept here.
class LVTrack_Kestrane final : public LVTrackHelper {
    using Forwarded = LVTrackHelper;

public:
    explicit LVTrack_Kestrane(wire::Proxy proxy);
    ~LVTrack_Kestrane() override;

    // An operation that does nothing but call is written in the row of the routine or selector that answers it,
    // as `track(…)`, and made here. The ones below do more.
#define LV_FORWARDS_OF track
#include <lumavex/backends/legacy/RemoteForwards.def>

    void setLVTrack(const std::shared_ptr<LVTrack>& track) override;
    std::shared_ptr<LVMovie> movie() override { return LVMovie::movieWithProxy(_remote.call(routine::trackMovie)); }

    // What it holds

    std::int64_t frameRate() override { return _remote.get(selector::frameRate) >> 16; }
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

    // Time

    std::shared_ptr<LVTrack> timeCodeTrack() override
    {
        return LVTrack::trackWithProxy(_remote.call(routine::timeCodeTrack));
    }

    // Names, languages and metadata

    std::optional<std::string> isoLanguageCodeAsString() override;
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
        // The commands below report nothing, so their statuses are let go: a send fails only once the server has gone,
        // which the controller announces, and a one-way command that the server refuses leaves its status for its
        // movie's `status()`.
        std::ignore = _remote.call(routine::setAlternate, proxyOf(track));
    }
    std::shared_ptr<LVTrack> chapterlist() override
    {
        return LVTrack::trackWithProxy(_remote.call(routine::chapterlist));
    }
    void setChapterlist(const std::shared_ptr<LVTrack>& track) override
    {
        std::ignore = _remote.call(routine::setChapterlist, proxyOf(track));
    }
    std::vector<std::shared_ptr<LVTrack>> textChapterTracks() override;
    std::shared_ptr<LVTrack> referenceByType(Tetrakind type, std::int64_t index) override
    {
        return LVTrack::trackWithProxy(_remote.call(routine::referenceByType, type, std::uint32_t(index)));
    }
    void setReference(const std::shared_ptr<LVTrack>& track, Tetrakind type, std::int64_t index) override
    {
        std::ignore = _remote.call(routine::setReferenceByType, proxyOf(track), type, std::uint32_t(index));
    }

    // Sound

    std::optional<AudioStreamBasicDescription> audioStreamBasicDescription() override
    {
        return recordIn<AudioStreamBasicDescription>(_remote.call(routine::audioStreamBasicDesc).value_or(Data()));
    }
    std::optional<AudioChannelLayout> audioChannelLayout() override
    {
        return AudioChannelLayout::fromBytes(_remote.call(routine::audioChannelLayout).value_or(Data()).bytes());
    }
    // Sizes are signed on the wire: an answer below 0 is read as 0.
    std::uint64_t dataSize() override { return saturatingCast<std::uint64_t>(_remote.call(routine::dataSize)); }

    // Size and place

    Rect defaultRect() override;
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
        std::ignore = _remote.call(routine::setCurrentWidth, width, std::uint32_t(sizeMode), preservesAspect);
    }
    void setCurrentHeight(float height, std::int64_t sizeMode, bool preservesAspect) override
    {
        std::ignore = _remote.call(routine::setCurrentHeight, height, std::uint32_t(sizeMode), preservesAspect);
    }
    void setWidth(int width, int height) override
    {
        std::ignore = _remote.call(routine::setWidthAndHeight, std::uint32_t(width), std::uint32_t(height));
    }
    DWSize apertureModeDimensionsForMode(std::string_view mode) override
    {
        return _remote.call(routine::apertureModeDimensionsForMode, std::string(mode));
    }
    void setApertureModeDimensions(DWSize size, std::string_view mode) override
    {
        std::ignore = _remote.call(routine::setApertureModeDimensionsForMode, size, std::string(mode));
    }

    // Transforms

    std::optional<Data> matrixAsData() override { return defaultMatrixAsData(); }
    std::optional<Data> currentMatrixAsData() override { return Data::copying(Value(matrix()).recordBytes()); }
    std::optional<Data> defaultMatrixAsData() override { return Data::copying(Value(defaultMatrix()).recordBytes()); }
    void setMatrixData(const Data& data) override;
    void rotate(double degrees) override { std::ignore = _remote.call(routine::rotate, degrees); }
    void rotate(double degrees, DWPoint center) override
    {
        std::ignore = _remote.call(routine::rotateAround, degrees, center);
    }
    void scale(float factor, DWPoint center) override
    {
        std::ignore = _remote.call(routine::scaleAround, factor, center);
    }
    void skew(DWPoint amount, DWPoint center) override
    {
        std::ignore = _remote.call(routine::skewAround, amount.x, amount.y, center);
    }

    // How it is drawn

    void setTransferMode(std::int64_t value) override { _remote.set(selector::transferMode, value); }
    void setTransferMode(std::int64_t mode, const std::optional<ZKColor>& color) override
    {
        std::ignore = _remote.call(routine::setTransferMode, std::uint32_t(mode), color);
    }
    RGBColor operationColor() override;
    void setOperationColor(RGBColor color) override
    {
        std::ignore = _remote.call(routine::setOperationColor, color.red, color.green, color.blue);
    }
    bool setColorProfile(const Value& profile, const Value& type) override
    {
        return _remote.call(routine::setColorProfile, profile.as<Data>(), type.as<std::string>());
    }

    // Editing this track alone

    void scaleSegment(LVTimeRange range, LVTime newDuration) override
    {
        std::ignore = _remote.call(routine::scaleSegment, range, newDuration);
    }
    void insertSegmentOfTrack(const std::shared_ptr<LVTrack>& source, LVTimeRange range, LVTime time) override
    {
        if (source)
            std::ignore = _remote.call(routine::insertSegmentOfObjectAtTime, source->proxy(), range, time);
    }
    void insertSegmentOfTrack(
        const std::shared_ptr<LVTrack>& source, LVTimeRange range, LVTimeRange scaledRange) override
    {
        if (source)
            std::ignore
                = _remote.call(routine::insertSegmentOfObjectScaledToRange, source->proxy(), range, scaledRange);
    }
    void addImage(const std::shared_ptr<ZKImage>& image, LVTime duration, const Dictionary& attributes) override
    {
        std::ignore = _remote.call(routine::addImageWithAttributes, archivableImage(image), attributes, duration);
    }
    void addImage(
        const std::shared_ptr<ZKImage>& image, LVTime duration, LVTime time, const Dictionary& attributes) override
    {
        std::ignore
            = _remote.call(routine::addImageAtTimeWithAttributes, archivableImage(image), attributes, duration, time);
    }

    // Streams

    std::shared_ptr<LVStream> streamAtIndex(int index) override;

    // The engine behind it

    bool usesKestrane() override { return true; }
    LVProxy proxy() override { return _remote.proxy(); }
    Errstat property(Tetrakind, Tetrakind, std::span<std::uint8_t>) override { return errUnsupported; }
    Errstat setProperty(Tetrakind, Tetrakind, Bytes) override { return errUnsupported; }

private:
    RemoteObject _remote;
};

} // namespace lumavex

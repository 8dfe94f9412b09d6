/*
 * Lets a track work with different engines by giving its requests a default answer: getters mostly
 * return an empty, zero or null value, most void setters do nothing, and calls that can report an
 * outcome report failure. A backend derives from the class and overrides the virtual accessors. On
 * top of these sit a few shared methods that aren't virtual, for keys and attributes, which reach
 * the engine through the two free functions at the end. The only state kept here is a weak link to
 * the track and the track's own undo settings.
 */
#pragma once

#include <lumavex/movie/AttributeTable.h>
#include <lumavex/movie/MovieTypes.h>

namespace lumavex {

/// The part of a track that belongs to its engine. LVTrack forwards nearly everything here, and
/// documents it; a backend overrides what its engine can do and leaves the rest to these defaults.
/// It is used on its movie's thread.
class LVTrackHelper : public ZKObject {
public:
    /// Null while no track object stands for it.
    [[nodiscard]] std::shared_ptr<LVTrack> lvTrack() const { return _lvTrack.lock(); }
    // Keeps only a weak pointer, so this link never keeps the track alive. An override has to call
    // this version as well, because _lvTrack is private and lvTrack(), isRestricted() and
    // isChapterTrack() depend on it. A null pointer breaks the link.
    virtual void setLVTrack(const std::shared_ptr<LVTrack>& track) { _lvTrack = track; }
    // As long as this returns null, the undo settings have no movie to fall back on and the
    // default isChapterTrack() is false, so a backend with a movie should override it.
    virtual std::shared_ptr<LVMovie> movie() { return nullptr; }
    virtual std::int32_t trackID() { return 0; }
    virtual void invalidate() { }
    [[nodiscard]] std::string description() const override;

    // The list isn't stored: it is asked of the table on each call, with the track's restriction
    // as it is then, so it can change when the track object is set or replaced.
    [[nodiscard]] AttributeKeys _readableAttributeKeysForVisibility(std::uint64_t visibility) const;
    [[nodiscard]] AttributeKeys _writableAttributeKeysForVisibility(std::uint64_t visibility) const;
    // Builds a snapshot: the keys with the reported visibility are listed first and then read one
    // by one through attributeForKey(). Adding to or removing from the dictionary doesn't change
    // the track.
    [[nodiscard]] Dictionary trackAttributes();
    // Applies the pairs one after another in the dictionary's own order, so if two attributes
    // affect the same setting, the last one applied wins. Nothing is undone when an entry is
    // ignored.
    void setTrackAttributes(const Dictionary& attributes);
    [[nodiscard]] Value attributeForKey(std::string_view key);
    void setAttribute(const Value& value, std::string_view key);

    // What it holds

    virtual std::optional<std::string> mediaType() { return {}; }
    virtual std::optional<std::string> mediaTypeInMedia() { return {}; }
    virtual std::optional<std::string> mediaSubType() { return {}; }
    virtual bool isVisual() { return false; }
    virtual bool hasAudio() { return false; }
    virtual bool hasMPEGCharacteristics() { return false; }
    virtual bool hasWiredActions() { return false; }
    virtual std::optional<std::string> formatSummary() { return {}; }
    virtual std::optional<std::string> videoFormatString() { return {}; }
    virtual std::optional<std::string> audioFormatString() { return {}; }
    virtual std::optional<std::string> format() { return {}; }
    virtual std::optional<std::string> codecName() { return {}; }
    virtual std::optional<std::string> dataFormat() { return {}; }
    virtual std::optional<std::string> mediaName() { return {}; }
    // The frame rate has three accessors that don't derive from one another, so an engine that
    // knows the rate has to override each of them.
    virtual std::int64_t frameRate() { return 0; }
    virtual int fixedFrameRate() { return 0; }
    virtual float floatFrameRate() { return 0; }
    virtual int depth() { return 0; }
    virtual std::optional<std::string> depthString() { return {}; }
    virtual std::uint64_t dataSize() { return 0; }
    virtual int dataRate() { return 0; }
    virtual std::optional<ZKDate> creationTime() { return {}; }
    virtual std::optional<ZKDate> modificationTime() { return {}; }
    virtual int index() { return 0; }
    virtual std::optional<Data> getSampleDescriptionHandle() { return {}; }
    // Asks for description 1 of the indexed form, so overriding that form serves both.
    // getSampleDescriptionHandle() has no such link and is overridden separately.
    virtual std::optional<Data> getSoundDescriptionV2Handle() { return getSoundDescriptionV2Handle(1); }
    virtual std::optional<Data> getSampleDescriptionHandle(std::int64_t) { return {}; }
    virtual std::optional<Data> getSoundDescriptionV2Handle(std::int64_t) { return {}; }
    virtual std::shared_ptr<LVMedia> media() { return nullptr; }
    virtual std::shared_ptr<LVMedia> mediaRetained() { return nullptr; }
    virtual bool isDRMProtected() { return false; }
    // By default an unprotected track also answers false here, so false means a lack of permission
    // only when isDRMProtected() is true.
    virtual bool isDRMAuthorized() { return false; }
    virtual bool canDRMInteractWithUser() { return false; }
    virtual void setCanDRMInteractWithUser(bool) { }

    // When it is used

    virtual bool isEnabled() { return false; }
    // A setter with an empty body takes the value and drops it: after setEnabled(true),
    // isEnabled() still answers false. Read the value back to see whether the engine took it.
    virtual void setEnabled(bool) { }
    virtual bool usageInMovie() { return false; }
    virtual void setUsageInMovie(bool) { }
    virtual bool usageInPoster() { return false; }
    virtual void setUsageInPoster(bool) { }
    virtual bool usageInPreview() { return false; }
    virtual void setUsageInPreview(bool) { }
    virtual bool preloadHint() { return false; }
    virtual void setPreloadHint(bool) { }
    virtual LVTimeRange preloadRange() { return {LVZeroTime, LVZeroTime}; }
    virtual void setPreloadRange(LVTimeRange) { }
    virtual bool neverPurgeHint() { return false; }
    virtual void setNeverPurgeHint(bool) { }

    // Time

    virtual LVTimeRange range() { return {LVZeroTime, LVZeroTime}; }
    virtual void setRange(LVTimeRange) { }
    virtual LVTime offset() { return LVZeroTime; }
    virtual void setOffset(LVTime) { }
    // By default there is no usable scale, only 0. Check for it before dividing a time value by
    // the scale.
    virtual std::int64_t timeScale() { return 0; }
    virtual LVTime mediaTimeForTrackTime(LVTime) { return LVZeroTime; }
    virtual LVTime frameStartTime(LVTime) { return LVZeroTime; }
    // By default start and end are both LVZeroTime whatever time is asked, so a loop that steps to
    // the end of each frame must stop when the time doesn't advance.
    virtual LVTime frameEndTime(LVTime) { return LVZeroTime; }
    virtual LVTime keyframeStartTime(LVTime) { return LVZeroTime; }
    virtual bool isTimeCode() { return false; }
    virtual bool isTimeCodeDropFrame() { return false; }
    virtual std::shared_ptr<LVTrack> timeCodeTrack() { return nullptr; }
    virtual std::optional<std::string> timeCodeStringForTime(LVTime) { return {}; }

    // Names, languages and metadata

    virtual std::optional<std::string> displayName() { return {}; }
    virtual void setDisplayName(const std::optional<std::string>&) { }
    virtual std::optional<std::string> fullName() { return {}; }
    virtual void setFullName(const std::optional<std::string>&) { }
    virtual std::optional<std::string> displayNameShort() { return {}; }
    virtual std::optional<std::string> metaDataDisplayName() { return {}; }
    virtual std::optional<std::string> href() { return {}; }
    virtual void setHref(const std::optional<std::string>&) { }
    virtual std::int64_t language() { return 0; }
    virtual void setLanguage(std::int64_t) { }
    virtual std::int64_t languageAsTarnOrMP4Code() { return 0; }
    virtual std::int64_t isoLanguageCode() { return 0; }
    virtual std::optional<std::string> isoLanguageCodeAsString() { return {}; }
    virtual std::optional<std::string> extendedLanguageTagString() { return {}; }
    virtual void setExtendedLanguageTagString(const std::optional<std::string>&) { }
    virtual std::optional<std::string> subtitlesLanguageString() { return {}; }
    virtual std::vector<std::shared_ptr<LVMetadataItem>> commonMetadata() { return {}; }
    virtual std::vector<std::string> availableMetadataFormats() { return {}; }
    virtual std::vector<std::shared_ptr<LVMetadataItem>> metadataForFormat(std::string_view) { return {}; }
    // The caller's error pointer goes to failAsUnsupported(), which also supplies the result.
    // setMetadata() has no error argument and answers with a plain false.
    virtual bool validateMetadata(const std::vector<std::shared_ptr<LVMetadataItem>>&, std::string_view /*format*/,
        std::shared_ptr<ZKError>* error)
    {
        return failAsUnsupported(error);
    }
    virtual bool setMetadata(const std::vector<std::shared_ptr<LVMetadataItem>>&, std::string_view /*format*/)
    {
        return false;
    }
    virtual Dictionary annotations() { return {}; }
    virtual void setAnnotations(const Dictionary&) { }
    virtual Dictionary userDataAnnotations() { return {}; }
    virtual void setAnnotation(const std::optional<std::string>& /*text*/, Tetrakind /*type*/) { }
    virtual std::optional<Data> userDataOfType(Tetrakind) { return {}; }
    virtual std::optional<Data> userDataOfType(Tetrakind /*type*/, std::int64_t /*index*/) { return {}; }
    // Goes with the indexed userDataOfType(): a count of 0 keeps a loop over the index from asking
    // at all.
    virtual std::int64_t userDataCountOfType(Tetrakind) { return 0; }
    virtual std::optional<Data> userDataRef() { return {}; }
    // This and the two calls after it return a result, unlike the void setters, so a caller sees
    // that the data wasn't stored.
    virtual bool setUserData(const Data& /*data*/, Tetrakind /*type*/) { return false; }
    virtual bool setUserData(const Data& /*data*/, Tetrakind /*type*/, std::int64_t /*index*/) { return false; }
    virtual bool addUserData(const Data& /*data*/, Tetrakind /*type*/) { return false; }

    // Related tracks

    virtual std::shared_ptr<LVTrack> alternate() { return nullptr; }
    virtual void setAlternate(const std::shared_ptr<LVTrack>&) { }
    virtual bool isExcludedFromAutoSelection() { return false; }
    virtual std::shared_ptr<LVTrack> chapterlist() { return nullptr; }
    virtual void setChapterlist(const std::shared_ptr<LVTrack>&) { }
    /// The text tracks that the movie's tracks take their chapters from, each once; the same whichever
    /// track is asked.
    virtual std::vector<std::shared_ptr<LVTrack>> textChapterTracks() { return {}; }
    // Not left empty like its neighbours: the default compares the track with the chapter track of
    // movie(). An override is needed only if the engine has to find out in another way.
    virtual bool isChapterTrack();
    virtual std::shared_ptr<LVTrack> referenceByType(Tetrakind /*type*/, std::int64_t /*index*/) { return nullptr; }
    virtual void setReference(const std::shared_ptr<LVTrack>&, Tetrakind /*type*/, std::int64_t /*index*/) { }

    // Sound

    virtual float volume() { return 0; }
    virtual void setVolume(float) { }
    // Muting is separate from volume: by default a track has volume 0 and yet isn't muted.
    virtual bool muted() { return false; }
    virtual void setMuted(bool) { }
    virtual float balance() { return 0; }
    virtual void setBalance(float) { }
    virtual float bass() { return 0; }
    virtual void setBass(float) { }
    virtual float treble() { return 0; }
    virtual void setTreble(float) { }
    virtual float gain() { return 0; }
    virtual void setGain(float) { }
    virtual void setBassGain(int) { }
    virtual void setTrebleGain(int) { }
    virtual std::optional<AudioStreamBasicDescription> audioStreamBasicDescription() { return {}; }
    virtual std::optional<AudioChannelLayout> audioChannelLayout() { return {}; }
    virtual int audioChannelCount() { return 0; }
    virtual float audioSampleRate() { return 0; }
    virtual int audioSampleSize() { return 0; }
    virtual bool isAudioVariableRate() { return false; }
    virtual std::optional<std::string> channels() { return {}; }
    virtual std::optional<std::string> sampleSizeString() { return {}; }
    virtual std::optional<std::string> sampleRateString() { return {}; }

    // Size and place

    virtual DWSize dimensions() { return {}; }
    virtual void setDimensions(DWSize) { }
    virtual DWSize naturalSize() { return {}; }
    virtual DWSize currentSize() { return {}; }
    virtual void setCurrentSize(DWSize) { }
    virtual DWSize sourceDimensions() { return {}; }
    virtual void setSourceDimensions(DWSize) { }
    virtual DWPoint position() { return {}; }
    virtual void setPosition(DWPoint) { }
    virtual DWPoint sourcePosition() { return {}; }
    virtual void setSourcePosition(DWPoint) { }
    virtual DWRect bounds() { return {}; }
    virtual void setBounds(const DWRect&) { }
    virtual DWRect scaledBounds() { return {}; }
    virtual void setScaledBounds(const DWRect&) { }
    virtual Rect defaultRect() { return {}; }
    virtual std::int16_t layer() { return 0; }
    virtual void setLayer(std::int16_t) { }
    virtual float horizontalOffset() { return 0; }
    virtual void setHorizontalOffset(float) { }
    virtual float verticalOffset() { return 0; }
    virtual void setVerticalOffset(float) { }
    virtual float naturalWidth() { return 0; }
    virtual float naturalHeight() { return 0; }
    virtual float displayedWidth() { return 0; }
    virtual float displayedHeight() { return 0; }
    virtual float currentWidth(std::int64_t) { return 0; }
    virtual float currentHeight(std::int64_t) { return 0; }
    virtual void setCurrentWidth(float /*width*/, std::int64_t /*sizeMode*/, bool /*preservesAspect*/) { }
    virtual void setCurrentHeight(float /*height*/, std::int64_t /*sizeMode*/, bool /*preservesAspect*/) { }
    virtual void setWidth(int /*width*/, int /*height*/) { }
    virtual bool hasApertureModeDimensions() { return false; }
    virtual DWSize apertureModeDimensionsForMode(std::string_view) { return {}; }
    virtual void setApertureModeDimensions(DWSize /*dimensions*/, std::string_view /*mode*/) { }
    virtual void generateApertureModeDimensions() { }
    virtual void removeApertureModeDimensions() { }

    // Transforms

    virtual MatrixRecord matrix() { return LumavexIdentityMatrix; }
    virtual void setMatrix(const MatrixRecord&) { }
    // The identity, not an empty matrix, so that points map to themselves: (10, 20) stays (10,
    // 20). matrix() has the same default. A matrix of zeros would lose every position.
    virtual MatrixRecord defaultMatrix() { return LumavexIdentityMatrix; }
    virtual void resetMatrix() { }
    // Derived from matrix() through the virtual call, so overriding matrix() is enough. Setting
    // isn't linked that way: setAffineTransform() doesn't call setMatrix() and needs its own
    // override.
    virtual DWAffineTransform affineTransform();
    virtual void setAffineTransform(const DWAffineTransform&) { }
    // LVTrack reads and writes its transformation matrix through matrix() and setMatrix(), so an
    // override made here alone doesn't show there.
    virtual MatrixRecord transformationMatrix() { return matrix(); }
    virtual void setTransformationMatrix(const MatrixRecord&) { }
    virtual std::optional<Data> matrixAsData() { return {}; }
    virtual std::optional<Data> currentMatrixAsData() { return {}; }
    virtual std::optional<Data> defaultMatrixAsData() { return {}; }
    virtual void setMatrixData(const Data&) { }
    virtual LVPFixedQuad defaultQuad() { return {}; }
    virtual LVPFixedQuad transformedQuad() { return {}; }
    virtual void setTransformedQuad(const LVPFixedQuad&) { }
    virtual void flipX() { }
    virtual void flipY() { }
    virtual void rotate(double) { }
    // The overloads are separate virtuals. Overriding only one of them in a subclass hides the
    // other for calls made on the subclass type, though calls through LVTrackHelper still find
    // both; a using declaration brings it back.
    virtual void rotate(double /*degrees*/, DWPoint /*center*/) { }
    virtual void scale(float /*factor*/, DWPoint /*center*/) { }
    virtual void skew(DWPoint /*amount*/, DWPoint /*center*/) { }

    // How it is drawn

    virtual bool highQualityVideo() { return false; }
    virtual void setHighQualityVideo(bool) { }
    virtual bool deinterlaceVideo() { return false; }
    virtual void setDeinterlaceVideo(bool) { }
    virtual bool singleFieldVideo() { return false; }
    virtual void setSingleFieldVideo(bool) { }
    // An engine without this setting answers -1, where the numeric getters around it answer 0, so
    // 0 is no test for a missing mode.
    virtual std::int64_t transferMode() { return -1; }
    virtual void setTransferMode(std::int64_t) { }
    // Calls the one-argument form and then setOperationColor(), so a backend that overrides those
    // two gets this one too. An absent colour becomes black.
    virtual void setTransferMode(std::int64_t mode, const std::optional<ZKColor>& color);
    virtual RGBColor operationColor() { return {}; }
    virtual void setOperationColor(RGBColor) { }
    // LVTrack computes its ZKColor and its transparency from operationColor(), and sets both
    // through setOperationColor(), so that pair is what a backend has to supply for them.
    virtual std::optional<ZKColor> operationColorAsZKColor() { return {}; }
    virtual void setOperationColorWithZKColor(const std::optional<ZKColor>&) { }
    virtual float playerTransparency() { return 0; }
    virtual void setPlayerTransparency(float) { }
    virtual bool hasMask() { return false; }
    virtual std::shared_ptr<ZKObject> mask() { return nullptr; }
    virtual void setMask(const std::shared_ptr<ZKObject>&) { }
    virtual std::shared_ptr<ZKImage> maskImage() { return nullptr; }
    virtual void setMaskImage(const std::shared_ptr<ZKImage>&) { }
    virtual void setMaskWithDataRef(const std::shared_ptr<LVDataReference>&) { }
    virtual void invertMask() { }
    virtual void clearMask() { }
    virtual bool setColorProfile(const Value& /*profile*/, const Value& /*type*/) { return false; }

    // Editing this track alone

    virtual void deleteSegment(LVTimeRange) { }
    virtual void insertEmptySegmentAt(LVTimeRange) { }
    virtual void scaleSegment(LVTimeRange /*range*/, LVTime /*newDuration*/) { }
    virtual void insertSegmentOfTrack(const std::shared_ptr<LVTrack>&, LVTimeRange /*range*/, LVTime /*time*/) { }
    virtual void insertSegmentOfTrack(
        const std::shared_ptr<LVTrack>&, LVTimeRange /*range*/, LVTimeRange /*scaledRange*/)
    {
    }
    virtual void addImage(const std::shared_ptr<ZKImage>&, LVTime /*duration*/, const Dictionary&) { }
    virtual void addImage(const std::shared_ptr<ZKImage>&, LVTime /*duration*/, LVTime /*time*/, const Dictionary&) { }
    virtual bool addPXImageBuffer(const std::shared_ptr<PXImageBuffer>&, LVTimeRange /*range*/, const Dictionary&,
        std::shared_ptr<ZKError>* error)
    {
        return failAsUnsupported(error);
    }
    virtual void dispose() { }
    /// The track's own, once given, and else its movie's.
    virtual std::shared_ptr<ZKUndoManager> undoManager();
    // Passing null takes the track's own manager away, and undoManager() turns to the movie again.
    virtual void setUndoManager(const std::shared_ptr<ZKUndoManager>& manager) { _undoManager = manager; }
    virtual Dictionary undoAttributes();
    // This call gives no way back to the movie's attributes: an empty dictionary is stored as the
    // track's own.
    virtual void setUndoAttributes(const Dictionary& attributes) { _undoAttributes = attributes; }

    // Streams

    virtual std::vector<std::shared_ptr<LVStream>> streams() { return {}; }
    virtual std::shared_ptr<LVStream> streamAtIndex(int) { return nullptr; }
    virtual std::int64_t streamingBitsPerSecond() { return 0; }
    virtual float streamingPercentLost() { return 0; }
    virtual float streamingBufferDuration() { return 0; }

    // The engine behind it

    virtual bool usesOxilMedia() { return false; }
    virtual bool usesKestrane() { return false; }
    virtual LVProxy proxy() { return 0; }
    virtual int objectToken() { return 0; }
    // The caller supplies the buffer as a writable span. The default returns the error without
    // touching it, so don't read the contents unless the call succeeds.
    virtual Errstat property(Tetrakind /*propertyClass*/, Tetrakind /*propertyID*/, std::span<std::uint8_t> /*value*/)
    {
        return errInvalidArgument;
    }
    virtual Errstat setProperty(Tetrakind /*propertyClass*/, Tetrakind /*propertyID*/, Bytes /*value*/)
    {
        return errInvalidArgument;
    }
    virtual void registerForPropertyChanges() { }
    virtual void unregisterForPropertyChanges() { }

protected:
    // Protected, so a helper is made only as part of a backend's subclass.
    LVTrackHelper() = default;

private:
    [[nodiscard]] bool isRestricted() const;
    /// The movie, unless it may be asked only for what playing needs.
    [[nodiscard]] std::shared_ptr<LVMovie> unrestrictedMovie();

    std::weak_ptr<LVTrack> _lvTrack;
    std::shared_ptr<ZKUndoManager> _undoManager;
    // An optional, because an empty dictionary is a valid setting and can't stand for one that was
    // never given.
    std::optional<Dictionary> _undoAttributes;
};

/// Between attribute keys and a helper's accessors. Unknown keys, and values of the wrong kind, are ignored.
[[nodiscard]] Value LVTrackAttributesGetAttribute(LVTrackHelper& helper, std::string_view key);
// The key comes before the value here, the other way round from LVTrackHelper::setAttribute().
// Both functions take the helper by reference, so the virtual calls they make on it reach the
// backend's overrides.
void LVTrackAttributesSetAttribute(LVTrackHelper& helper, std::string_view key, const Value& value);

} // namespace lumavex

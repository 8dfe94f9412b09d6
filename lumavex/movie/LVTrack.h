/*
 * Gives the program one object for a movie's track and hands the work to an LVTrackHelper, the
 * engine's side of the same track. An engine passes its helper to initWithTrackHelper(), which
 * returns the object that already serves it or builds one and enters it in the movie's
 * invalidation set. Movie, ID and restriction are read from the helper at that moment. Attribute
 * calls by key pass a table shared by all tracks before they reach the helper. Invalidation runs
 * from the track to its media and streams, then to the helper.
 */
#pragma once

#include <lumavex/Utilities/LVInvalidationSet.h>
#include <lumavex/movie/AttributeTable.h>
#include <lumavex/movie/LVTrackConstants.h>
#include <lumavex/movie/MovieTypes.h>

namespace lumavex {

// A forward declaration is enough, because this header only stores, moves and returns shared
// pointers to it. The calls through it are in the source file, which includes the full type.
class LVTrackHelper;

/// One track of a movie, which it keeps alive. Get tracks from their movie, and use them on its
/// thread; while one lives, the movie gives the same object for it.
///
/// A track of a movie that was opened for playback only is restricted as that movie is: what edits or
/// transforms it raises `LVDisallowedForInitializationPurposeException`.
class LVTrack final : public ZKObject {
public:
    // Defined in the source file because it calls into the movie and the helper. Once it has run,
    // the helper no longer names a track, and initWithTrackHelper() builds a new object for it.
    ~LVTrack() override;

    // Null if the helper had no movie when the track was built, so test it before use. The
    // reference is to a member; copy the pointer if it has to outlast the track.
    [[nodiscard]] const std::shared_ptr<LVMovie>& movie() const { return _movie; }
    /// Unique in its movie.
    [[nodiscard]] std::int64_t trackID() const { return _trackID; }
    // Compares the movie by identity and the track by its ID, not by content. Two tracks without a
    // movie are equal if their IDs are, and an object that isn't a track is never equal.
    [[nodiscard]] bool isEqual(const ZKObject& other) const override;
    // Depends on the movie's hash and the ID alone, so replacing the helper or changing the
    // restriction doesn't move the track within a hashed container.
    [[nodiscard]] std::size_t hash() const override;
    [[nodiscard]] std::string description() const override;

    // Attributes by key. Keys that don't apply, and values of the wrong kind, are ignored.

    [[nodiscard]] Value attributeForKey(std::string_view key) const;
    // Makes the change undoable through the movie. If the table turns the key down, nothing is
    // registered and nothing is set.
    void setAttribute(const Value& value, std::string_view key);
    // Unlike attributeForKey(), this doesn't consult the table; the helper alone decides what is
    // in the dictionary. It is empty when there is no helper.
    [[nodiscard]] Dictionary trackAttributes() const;
    /// Sets none of them if the restriction forbids one.
    void setTrackAttributes(const Dictionary& attributes);
    /// The masks are of `LVAttributeVisibility`.
    [[nodiscard]] static AttributeKeys allReadableAttributeKeysForVisibility(std::uint64_t visibility);
    // The lists come from the table and not from a track, so they take no account of a
    // restriction. For a restricted track, leave out the keys that the two methods below return.
    [[nodiscard]] static AttributeKeys allWritableAttributeKeysForVisibility(std::uint64_t visibility);
    [[nodiscard]] static AttributeKeys attributeKeysDisallowedForReadingUnderPlaybackAPIRestriction();
    [[nodiscard]] static AttributeKeys attributeKeysDisallowedForWritingUnderPlaybackAPIRestriction();
    [[nodiscard]] bool restrictedToPlaybackAPI() const { return _isRestricted; }
    // Changes this object only, not its movie or the movie's other tracks. The flag is read anew
    // at each call, so the next attribute access already follows it.
    void setRestrictedToPlaybackAPI(bool isRestricted) { _isRestricted = isRestricted; }

    // What it holds

    /// One of the `LVMediaType…` values.
    [[nodiscard]] std::optional<std::string> mediaType() const;
    [[nodiscard]] std::optional<std::string> mediaTypeInMedia() const;
    [[nodiscard]] std::optional<std::string> mediaSubType() const;
    [[nodiscard]] bool isVisual() const;
    [[nodiscard]] bool hasAudio() const;
    [[nodiscard]] bool hasMPEGCharacteristics() const;
    [[nodiscard]] bool hasWiredActions() const;
    /// For people, such as "H.264, 1280 × 720, Millions".
    [[nodiscard]] std::optional<std::string> formatSummary() const;
    [[nodiscard]] std::optional<std::string> videoFormatString() const;
    [[nodiscard]] std::optional<std::string> audioFormatString() const;
    [[nodiscard]] std::optional<std::string> format() const;
    [[nodiscard]] std::optional<std::string> codecName() const;
    [[nodiscard]] std::optional<std::string> dataFormat() const;
    [[nodiscard]] std::optional<std::string> mediaName() const;
    // A whole number, so a rate such as 29.97 can't be given exactly here; floatFrameRate() has
    // room for the fraction.
    [[nodiscard]] std::int64_t frameRate() const;
    /// In 16.16 fixed point.
    [[nodiscard]] int fixedFrameRate() const;
    // The same kind of value as the fixed-point form without its scaling: 25 frames a second is 25
    // × 65536 = 1638400 there and 25.0 here.
    [[nodiscard]] float floatFrameRate() const;
    [[nodiscard]] int depth() const;
    [[nodiscard]] std::optional<std::string> depthString() const;
    [[nodiscard]] std::uint64_t dataSize() const;
    [[nodiscard]] int dataRate() const;
    [[nodiscard]] std::optional<ZKDate> creationTime() const;
    [[nodiscard]] std::optional<ZKDate> modificationTime() const;
    [[nodiscard]] int index() const;
    [[nodiscard]] std::optional<Data> getSampleDescriptionHandle() const;
    [[nodiscard]] std::optional<Data> getSoundDescriptionV2Handle() const;
    /// Indexes count from 1.
    [[nodiscard]] std::optional<Data> getSampleDescriptionHandle(std::int64_t index) const;
    [[nodiscard]] std::optional<Data> getSoundDescriptionV2Handle(std::int64_t index) const;
    /// Null for a movie that was opened for playback only.
    [[nodiscard]] std::shared_ptr<LVMedia> media() const;
    // description() calls this only when the track isn't restricted, so that describing a
    // restricted one never asks for its media.
    [[nodiscard]] std::shared_ptr<LVMedia> mediaRetained() const;
    [[nodiscard]] bool isDRMProtected() const;
    [[nodiscard]] bool isDRMAuthorized() const;
    [[nodiscard]] bool canDRMInteractWithUser() const;
    void setCanDRMInteractWithUser(bool flag);

    // When it is used

    [[nodiscard]] bool isEnabled() const;
    void setEnabled(bool flag);
    [[nodiscard]] bool usageInMovie() const;
    void setUsageInMovie(bool flag);
    [[nodiscard]] bool usageInPoster() const;
    void setUsageInPoster(bool flag);
    [[nodiscard]] bool usageInPreview() const;
    void setUsageInPreview(bool flag);
    [[nodiscard]] bool preloadHint() const;
    void setPreloadHint(bool flag);
    [[nodiscard]] LVTimeRange preloadRange() const;
    void setPreloadRange(LVTimeRange range);
    [[nodiscard]] bool neverPurgeHint() const;
    void setNeverPurgeHint(bool flag);

    // Time

    [[nodiscard]] LVTimeRange range() const;
    void setRange(LVTimeRange range);
    [[nodiscard]] LVTime offset() const;
    void setOffset(LVTime offset);
    [[nodiscard]] std::int64_t timeScale() const;
    [[nodiscard]] LVTime mediaTimeForTrackTime(LVTime time) const;
    [[nodiscard]] LVTime frameStartTime(LVTime time) const;
    [[nodiscard]] LVTime frameEndTime(LVTime time) const;
    [[nodiscard]] LVTime keyframeStartTime(LVTime time) const;
    [[nodiscard]] bool isTimeCode() const;
    [[nodiscard]] bool isTimeCodeDropFrame() const;
    [[nodiscard]] std::shared_ptr<LVTrack> timeCodeTrack() const;
    [[nodiscard]] std::optional<std::string> timeCodeStringForTime(LVTime time) const;

    // Names, languages and metadata

    [[nodiscard]] std::optional<std::string> displayName() const;
    void setDisplayName(const std::optional<std::string>& text);
    [[nodiscard]] std::optional<std::string> fullName() const;
    void setFullName(const std::optional<std::string>& text);
    [[nodiscard]] std::optional<std::string> displayNameShort() const;
    [[nodiscard]] std::optional<std::string> metaDataDisplayName() const;
    [[nodiscard]] std::optional<std::string> href() const;
    void setHref(const std::optional<std::string>& text);
    [[nodiscard]] std::int64_t language() const;
    void setLanguage(std::int64_t language);
    [[nodiscard]] std::int64_t languageAsTarnOrMP4Code() const;
    /// The three letters and a blank, as a four-character code.
    [[nodiscard]] std::int64_t isoLanguageCode() const;
    [[nodiscard]] std::optional<std::string> isoLanguageCodeAsString() const;
    [[nodiscard]] std::optional<std::string> extendedLanguageTagString() const;
    void setExtendedLanguageTagString(const std::optional<std::string>& text);
    [[nodiscard]] std::optional<std::string> subtitlesLanguageString() const;
    [[nodiscard]] std::vector<std::shared_ptr<LVMetadataItem>> commonMetadata() const;
    [[nodiscard]] std::vector<std::string> availableMetadataFormats() const;
    [[nodiscard]] std::vector<std::shared_ptr<LVMetadataItem>> metadataForFormat(std::string_view format) const;
    // The way to learn why items are refused: setMetadata() has no error argument and can only say
    // that it failed. Checking changes nothing, as the method is const.
    [[nodiscard]] bool validateMetadata(const std::vector<std::shared_ptr<LVMetadataItem>>& items,
        std::string_view format, std::shared_ptr<ZKError>* error = nullptr) const;
    // The compiler doesn't warn when this result is dropped, as it does for the getters, so a
    // caller that cares must look at it. The same goes for the three methods below that set or add
    // user data.
    bool setMetadata(const std::vector<std::shared_ptr<LVMetadataItem>>& items, std::string_view format);
    [[nodiscard]] Dictionary annotations() const;
    void setAnnotations(const Dictionary& annotations);
    [[nodiscard]] Dictionary userDataAnnotations() const;
    void setAnnotation(const std::optional<std::string>& text, Tetrakind type);
    [[nodiscard]] std::optional<Data> userDataOfType(Tetrakind type) const;
    [[nodiscard]] std::optional<Data> userDataOfType(Tetrakind type, std::int64_t index) const;
    [[nodiscard]] std::int64_t userDataCountOfType(Tetrakind type) const;
    [[nodiscard]] std::optional<Data> userDataRef() const;
    bool setUserData(const Data& data, Tetrakind type);
    bool setUserData(const Data& data, Tetrakind type, std::int64_t index);
    bool addUserData(const Data& data, Tetrakind type);

    // Related tracks

    /// The next track of its alternate group; the chain closes on itself.
    [[nodiscard]] std::shared_ptr<LVTrack> alternate() const;
    // A loop that follows alternate() has to end when it is back at its first track, not at null:
    // in a group of tracks 1, 2 and 3 it meets 1, 2, 3 and then 1 again.
    void setAlternate(const std::shared_ptr<LVTrack>& alternate);
    [[nodiscard]] bool isExcludedFromAutoSelection() const;
    [[nodiscard]] std::shared_ptr<LVTrack> chapterlist() const;
    void setChapterlist(const std::shared_ptr<LVTrack>& chapterlist);
    /// The text tracks that this track's movie takes chapters from, in the order of the tracks that
    /// name them; empty when there are none.
    [[nodiscard]] std::vector<std::shared_ptr<LVTrack>> textChapterTracks() const;
    [[nodiscard]] bool isChapterTrack() const;
    [[nodiscard]] std::shared_ptr<LVTrack> referenceByType(Tetrakind type, std::int64_t index) const;
    void setReference(const std::shared_ptr<LVTrack>& track, Tetrakind type, std::int64_t index);

    // Sound

    [[nodiscard]] float volume() const;
    void setVolume(float volume);
    [[nodiscard]] bool muted() const;
    void setMuted(bool flag);
    [[nodiscard]] float balance() const;
    void setBalance(float balance);
    [[nodiscard]] float bass() const;
    void setBass(float bass);
    [[nodiscard]] float treble() const;
    void setTreble(float treble);
    [[nodiscard]] float gain() const;
    void setGain(float gain);
    void setBassGain(int gain);
    void setTrebleGain(int gain);
    // The sample rate in this Core Audio structure is in hertz, whereas audioSampleRate() answers
    // in kilohertz: 44100 here is 44.1 there.
    [[nodiscard]] std::optional<AudioStreamBasicDescription> audioStreamBasicDescription() const;
    [[nodiscard]] std::optional<AudioChannelLayout> audioChannelLayout() const;
    [[nodiscard]] int audioChannelCount() const;
    /// In kilohertz.
    [[nodiscard]] float audioSampleRate() const;
    [[nodiscard]] int audioSampleSize() const;
    [[nodiscard]] bool isAudioVariableRate() const;
    [[nodiscard]] std::optional<std::string> channels() const;
    [[nodiscard]] std::optional<std::string> sampleSizeString() const;
    [[nodiscard]] std::optional<std::string> sampleRateString() const;

    // Size and place

    [[nodiscard]] DWSize dimensions() const;
    void setDimensions(DWSize dimensions);
    [[nodiscard]] DWSize naturalSize() const;
    [[nodiscard]] DWSize currentSize() const;
    void setCurrentSize(DWSize size);
    [[nodiscard]] DWSize sourceDimensions() const;
    void setSourceDimensions(DWSize dimensions);
    [[nodiscard]] DWPoint position() const;
    void setPosition(DWPoint position);
    [[nodiscard]] DWPoint sourcePosition() const;
    void setSourcePosition(DWPoint position);
    [[nodiscard]] DWRect bounds() const;
    void setBounds(const DWRect& bounds);
    [[nodiscard]] DWRect scaledBounds() const;
    void setScaledBounds(const DWRect& bounds);
    [[nodiscard]] Rect defaultRect() const;
    /// Tracks in lower layers are in front.
    [[nodiscard]] std::int16_t layer() const;
    // To put a track in front of one in layer 0, give it a negative layer such as -1. The type
    // limits layers to -32768 through 32767.
    void setLayer(std::int16_t layer);
    [[nodiscard]] float horizontalOffset() const;
    void setHorizontalOffset(float offset);
    [[nodiscard]] float verticalOffset() const;
    void setVerticalOffset(float offset);
    [[nodiscard]] float naturalWidth() const;
    [[nodiscard]] float naturalHeight() const;
    [[nodiscard]] float displayedWidth() const;
    [[nodiscard]] float displayedHeight() const;
    [[nodiscard]] float currentWidth(std::int64_t sizeMode) const;
    [[nodiscard]] float currentHeight(std::int64_t sizeMode) const;
    void setCurrentWidth(float width, std::int64_t sizeMode, bool preservesAspect);
    void setCurrentHeight(float height, std::int64_t sizeMode, bool preservesAspect);
    // Takes both sides in spite of its name, and in whole numbers, where setCurrentWidth() and
    // setCurrentHeight() take fractions.
    void setWidth(int width, int height);
    [[nodiscard]] bool hasApertureModeDimensions() const;
    [[nodiscard]] DWSize apertureModeDimensionsForMode(std::string_view mode) const;
    void setApertureModeDimensions(DWSize dimensions, std::string_view mode);
    void generateApertureModeDimensions();
    void removeApertureModeDimensions();

    // Transforms

    [[nodiscard]] MatrixRecord matrix() const;
    // Of the matrix setters, setTransformationMatrix() is the one that promises to mark the movie
    // as changed. Don't swap one for the other without regard to that.
    void setMatrix(const MatrixRecord& matrix);
    [[nodiscard]] MatrixRecord defaultMatrix() const;
    void resetMatrix();
    [[nodiscard]] DWAffineTransform affineTransform() const;
    void setAffineTransform(const DWAffineTransform& transform);
    [[nodiscard]] MatrixRecord transformationMatrix() const;
    /// Also marks the movie as changed.
    void setTransformationMatrix(const MatrixRecord& matrix);
    [[nodiscard]] std::optional<Data> matrixAsData() const;
    [[nodiscard]] std::optional<Data> currentMatrixAsData() const;
    [[nodiscard]] std::optional<Data> defaultMatrixAsData() const;
    // Needs actual data, while the getters above return an optional. Test what matrixAsData() gave
    // before handing it back here.
    void setMatrixData(const Data& data);
    [[nodiscard]] LVPFixedQuad defaultQuad() const;
    [[nodiscard]] LVPFixedQuad transformedQuad() const;
    void setTransformedQuad(const LVPFixedQuad& quad);
    void flipX();
    void flipY();
    // In degrees, so a quarter turn is 90. An angle from the standard maths functions is in
    // radians and must first be multiplied by 180/π.
    void rotate(double degrees);
    void rotate(double degrees, DWPoint center);
    void scale(float factor, DWPoint center);
    void skew(DWPoint amount, DWPoint center);

    // How it is drawn

    [[nodiscard]] bool highQualityVideo() const;
    void setHighQualityVideo(bool flag);
    [[nodiscard]] bool deinterlaceVideo() const;
    void setDeinterlaceVideo(bool flag);
    [[nodiscard]] bool singleFieldVideo() const;
    void setSingleFieldVideo(bool flag);
    [[nodiscard]] std::int64_t transferMode() const;
    void setTransferMode(std::int64_t mode);
    void setTransferMode(std::int64_t mode, const std::optional<ZKColor>& color);
    [[nodiscard]] RGBColor operationColor() const;
    void setOperationColor(RGBColor color);
    [[nodiscard]] std::optional<ZKColor> operationColorAsZKColor() const;
    void setOperationColorWithZKColor(const std::optional<ZKColor>& color);
    /// The operation colour as one number: 0 for white and 1 for black.
    [[nodiscard]] float playerTransparency() const;
    // The number is another view of the operation colour, so setting it replaces the colour, and
    // setting a colour changes the number. It runs against brightness: 1 is black.
    void setPlayerTransparency(float transparency);
    [[nodiscard]] bool hasMask() const;
    [[nodiscard]] std::shared_ptr<ZKObject> mask() const;
    void setMask(const std::shared_ptr<ZKObject>& mask);
    [[nodiscard]] std::shared_ptr<ZKImage> maskImage() const;
    void setMaskImage(const std::shared_ptr<ZKImage>& image);
    void setMaskWithDataRef(const std::shared_ptr<LVDataReference>& reference);
    void invertMask();
    void clearMask();
    bool setColorProfile(const Value& profile, const Value& type);

    // Editing this track alone

    void deleteSegment(LVTimeRange range);
    void insertEmptySegmentAt(LVTimeRange range);
    void scaleSegment(LVTimeRange range, LVTime newDuration);
    void insertSegmentOfTrack(const std::shared_ptr<LVTrack>& source, LVTimeRange range, LVTime time);
    void insertSegmentOfTrack(const std::shared_ptr<LVTrack>& source, LVTimeRange range, LVTimeRange scaledRange);
    void addImage(const std::shared_ptr<ZKImage>& image, LVTime duration, const Dictionary& attributes);
    void addImage(const std::shared_ptr<ZKImage>& image, LVTime duration, LVTime time, const Dictionary& attributes);
    // Unlike the addImage() overloads, which return nothing, this one reports whether it worked
    // and can say why not.
    bool addPXImageBuffer(const std::shared_ptr<PXImageBuffer>& image, LVTimeRange range, const Dictionary& attributes,
        std::shared_ptr<ZKError>* error = nullptr);
    void dispose();
    [[nodiscard]] std::shared_ptr<ZKUndoManager> undoManager() const;
    void setUndoManager(const std::shared_ptr<ZKUndoManager>& manager);
    [[nodiscard]] Dictionary undoAttributes() const;
    void setUndoAttributes(const Dictionary& attributes);

    // Streams

    [[nodiscard]] std::vector<std::shared_ptr<LVStream>> streams() const;
    /// Indexes count from 1.
    [[nodiscard]] std::shared_ptr<LVStream> streamAtIndex(int index) const;
    [[nodiscard]] std::int64_t streamingBitsPerSecond() const;
    [[nodiscard]] float streamingPercentLost() const;
    [[nodiscard]] float streamingBufferDuration() const;

    // The engine behind it

    [[nodiscard]] bool usesOxilMedia() const;
    [[nodiscard]] bool usesKestrane() const;
    [[nodiscard]] LVProxy proxy() const;
    [[nodiscard]] int objectToken() const;
    // Writes into the caller's buffer, whose length the span fixes. Only a status comes back and
    // no size, so the caller has to know beforehand how large the value is.
    [[nodiscard]] Errstat property(Tetrakind propertyClass, Tetrakind propertyID, std::span<std::uint8_t> value) const;
    Errstat setProperty(Tetrakind propertyClass, Tetrakind propertyID, Bytes value);
    void registerForPropertyChanges();
    void unregisterForPropertyChanges();
    /// How engines make tracks. Each gives the object that already stands for the track, if one does.
    [[nodiscard]] static std::shared_ptr<LVTrack> initWithTrackHelper(
        const std::shared_ptr<LVTrackHelper>& helper, std::shared_ptr<ZKError>* error = nullptr);
    // Asks the modern backend. An ID of 0 or the lack of that backend gives errInvalidArgument;
    // otherwise the backend gets the error argument to fill in, and null is returned if it has no
    // helper for the ID.
    [[nodiscard]] static std::shared_ptr<LVTrack> trackWithTrackID(
        std::int64_t trackID, const std::shared_ptr<LVMovie>& movie, std::shared_ptr<ZKError>* error = nullptr);
    // Asks the legacy backend. There is no error argument, so null may mean an empty proxy, no
    // such backend, or that the backend found no track.
    [[nodiscard]] static std::shared_ptr<LVTrack> trackWithProxy(LVProxy proxy);
    // The stored pointer as it is, which may be null. Inside the class helper() is the better
    // choice, since it always yields an object to call.
    [[nodiscard]] const std::shared_ptr<LVTrackHelper>& trackHelper() const { return _trackHelper; }
    void setTrackHelper(std::shared_ptr<LVTrackHelper> helper) { _trackHelper = std::move(helper); }
    // Invalidates the media and streams before the helper, but lets go of nothing: the track still
    // holds its movie and helper, and stays in the movie's set until it is destroyed.
    void invalidate();
    /// The media and streams that are invalidated with the track.
    [[nodiscard]] LVInvalidationSet& _children() { return _invalidatedWithUs; }

private:
    // Reads movie and ID through the helper, so it must not be null; initWithTrackHelper() checks
    // that first. It is private because an object built directly would be missing from the movie's
    // set and unknown to its helper.
    explicit LVTrack(std::shared_ptr<LVTrackHelper> helper);

    /// Without a helper, one that does nothing and answers zeros.
    [[nodiscard]] LVTrackHelper& helper() const;
    /// The same, but raises for a restricted track.
    LVTrackHelper& unrestrictedHelper(std::string_view selector) const;

    // Declared first for two reasons: the initialiser of _isRestricted reads it, and members are
    // destroyed in reverse, so the track's hold on the movie outlasts its hold on the helper.
    const std::shared_ptr<LVMovie> _movie;
    // Constant, like the movie, because isEqual() and hash() rest on both. If either could change,
    // a track in a hashed container could no longer be found.
    const std::int32_t _trackID;
    // Starts as the movie's setting when the track is built, or false without a movie. Later
    // changes to the movie don't arrive here by themselves.
    bool _isRestricted;
    // Objects that depend on this track enter themselves through _children(). invalidate() works
    // through the set before it turns to the helper.
    LVInvalidationSet _invalidatedWithUs;
    // May be null, so calls go through helper() or test it first. It is declared last, and the
    // constructor relies on that: the helper is moved in here only after the members above have
    // read from it.
    std::shared_ptr<LVTrackHelper> _trackHelper;
};

} // namespace lumavex

/*
 * Presents a movie held in a server process as an ordinary media helper. Most methods turn their
 * arguments into wire types, call a routine through `_remote` and turn the reply into local
 * objects; tracks, movies and references travel as proxies, and indexes, IDs and flags as 32 bits.
 * Plain forwards are generated by the macro include. What is kept here is little: the pen canvas
 * and read-ahead flags, the server's process ID and a flag for its death, which decide some
 * answers without a call. The data members are in the order that their destruction needs.
 */
#pragma once

#include <lumavex/backends/legacy/FileAccessTokens.h>
#include <lumavex/backends/legacy/RemoteDataReference.h>
#include <lumavex/backends/legacy/RemoteForwards.h>
#include <lumavex/movie/LVMovie.h>
#include <lumavex/movie/LVMovieMediaHelper.h>
#include <lumavex/movie/LVTrack.h>
#include <lumavex/platform/base/Numbers.h>
#include <lumavex/platform/base/ZKNotificationCenter.h>
#include <lumavex/protocol/PayloadArchive.h>

namespace lumavex {

// Only named here, so the movie's destructor, which has to delete a helper, is defined where the
// class is complete.
class LVMovieMachPortRenderHelper;

/// A movie in LumavexServer, which plays, edits and saves it. Each operation is a call there, and
/// gives a default answer if the server has died.
class LVMovie_Kestrane final : public LVMovieMediaHelper {
    using Forwarded = LVMovieMediaHelper;

public:
    /// Takes over the reference that came with the proxy.
    LVMovie_Kestrane(wire::Proxy proxy, const std::shared_ptr<LVMovie>& parent, Dictionary attributes = {},
        FileAccessTokens tokens = {});
    ~LVMovie_Kestrane() override;

    // An operation that does nothing but call is written in the row of the routine or selector that answers it,
    // as `movie(…)`, and made here. The ones below do more.
#define LV_FORWARDS_OF movie
#include <lumavex/backends/legacy/RemoteForwards.def>

    // Null if the server gives no proxy, with the reason in `error`, which may itself be null.
    [[nodiscard]] static std::shared_ptr<LVMovie_Kestrane> initWithAttributes(
        const Dictionary& attributes, const std::shared_ptr<LVMovie>& parent, std::shared_ptr<ZKError>* error);

    // A fixed text, given without a call, so it is there even after the server has died.
    std::string diagnosticString() override { return "Kestrane 7 (64-bit)"; }
    /// An error once the server has died: the movie can't go on.
    std::int64_t loadState() override
    {
        // The check comes first because the default answer of a dead server would pass for a real
        // load state.
        return hasLostServer() ? LVMovieLoadStateError : std::int64_t(_remote.get(selector::loadState));
    }
    void invalidate() override;
    void setLVMovie(const std::shared_ptr<LVMovie>& movie) override;
    void setDelegate(const std::shared_ptr<LVMovieDelegate>& delegate) override;
    void addImageConsumerNoNotify(const std::shared_ptr<LVImageConsumer>& consumer) override;
    // Null if there is no data reference to open, or if the server can't open it.
    std::shared_ptr<LVMovieMediaHelper> copyForParent(const std::shared_ptr<LVMovie>& parent) override;
    void copyStateFromMediaHelper(LVMovieMediaHelper& other) override;
    void copyDeepStateFromMediaHelper(LVMovieMediaHelper& other) override;

    // Playing

    // The commands below report nothing, so their statuses are let go: a send fails only once the server has gone,
    // which the controller announces, and a one-way command that the server refuses leaves its status for `status()`.
    void autoplay(float rate) override { std::ignore = _remote.call(routine::autoplayAtRate, rate); }
    // Tests only the flag, which is set before the rate change is announced, so an observer of
    // that notification reads 0.
    float rate() override { return _hasLostServer ? 0 : float(_remote.get(selector::rate)); }
    /// A refusal of this end's, of a value that couldn't travel, comes first, then the server's answer.
    Errstat status() override
    {
        // When a refusal was kept here, the server isn't asked, so this call says nothing of the
        // server's own status.
        Errstat kept = takeKeptRefusal(_remote.proxy());
        return kept != noErr ? kept : Errstat(_remote.call(routine::movieStatus));
    }
    bool limitReadAhead() override { return _limitsReadAhead; }
    // Changes only the local flag; the server isn't told. The flag starts from the creation
    // attribute.
    void setLimitReadAhead(bool flag) override { _limitsReadAhead = flag; }

    // Time and position

    void setCurrentTime(LVTime time) override { _remote.set(selector::currentTime, time); }
    void setCurrentTime(LVTime time, LVTimeRange tolerated) override
    {
        std::ignore = _remote.call(routine::setCurrentTimeInRange, time, tolerated);
    }
    // No time is worked out here: the position is named, and the server finds it.
    void gotoBeginning() override { go(Position::Beginning); }
    void gotoEnd() override { go(Position::End); }
    void gotoPosterTime() override { go(Position::PosterTime); }
    void gotoNextSelectionPoint() override { go(Position::NextSelectionPoint); }
    void gotoPreviousSelectionPoint() override { go(Position::PreviousSelectionPoint); }
    void stepForward() override { go(Position::StepForward); }
    void stepBackward() override { go(Position::StepBackward); }

    // Loading

    std::shared_ptr<ZKError> loadStateError() override;
    std::vector<LVTimeRange> availableRanges() override { return loadedRanges(); }
    // One range from zero with no gaps: with 12 seconds loaded it is 0 to 12. With nothing loaded
    // it is still one range, of no length, and not an empty list.
    std::vector<LVTimeRange> loadedRanges() override { return {LVMakeTimeRange(LVZeroTime, maxTimeLoaded())}; }

    // Sound

    bool setAudioDevice(std::string_view deviceID, std::shared_ptr<ZKError>* error) override
    {
        // The view is copied into a string that owns its text, as is done for other views that are
        // sent.
        return _remote.attempt(error, routine::setAudioDevice, std::string(deviceID));
    }
    std::optional<AudioChannelLayout> audioChannelLayout() override
    {
        // Kept in one statement: the temporary reply lives to its end, so its bytes are still
        // there while they are parsed. No reply is parsed as no bytes.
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
        std::ignore = _remote.call(routine::setVolumeMeteringEnabledOnMix, flag, std::uint32_t(mix));
    }
    void powerLevels(LVAudioVolumeLevels& levels, std::int64_t mix) override;
    void peakLevels(LVAudioVolumeLevels& levels, std::int64_t mix) override;
    // Both counts are input and output: they ask for a size and come back as what was answered, 0
    // and 0 on failure.
    void equalizerBandLevels(LVAudioFrequencyLevels& levels) override;

    // Pictures

    std::shared_ptr<ZKObject> frameImageAtTime(
        LVTime time, const Dictionary& attributes, std::shared_ptr<ZKError>* error) override;
    std::shared_ptr<ZKImage> posterImage() override;
    // The opposite of drawing into pen canvases, so it turns true again when those are stopped.
    bool usesVisualContext() override { return !_usesPenCanvases; }

    // Geometry

    void rotate(float degrees, DWPoint center) override
    {
        std::ignore = _remote.call(routine::rotateAround, degrees, center);
    }
    void scale(float factor, DWPoint center) override
    {
        std::ignore = _remote.call(routine::scaleAround, factor, center);
    }
    void skew(DWPoint amount, DWPoint center) override
    {
        // The amount goes as two numbers, x before y, while the centre goes as one point.
        // `translate` splits its offset likewise.
        std::ignore = _remote.call(routine::skewAround, amount.x, amount.y, center);
    }
    void translate(DWPoint offset) override { std::ignore = _remote.call(routine::translate, offset.x, offset.y); }

    // Tracks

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
    std::shared_ptr<LVTrack> trackAtIndex(int index) override
    {
        // The index keeps its low 32 bits, so -1 travels as 4294967295 and isn't refused on this
        // side.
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
    // Asks for the first track of the type, counting from 1, and builds the track just to see if
    // there is one.
    bool containsTrackType(Tetrakind type) override { return trackByIndexAndType(1, type, 1) != nullptr; }
    // Costs the same call as `timeCodeTrack`; a caller that wants the track should ask for it and
    // test for null.
    bool hasTimeCodeTrack() override { return timeCodeTrack() != nullptr; }
    std::shared_ptr<LVTrack> timeCodeTrack() override
    {
        return LVTrack::trackWithProxy(_remote.call(routine::timeCodeTrack));
    }

    // Languages, subtitles and captions

    std::shared_ptr<LVTrack> alternateTrack() override
    {
        return LVTrack::trackWithProxy(_remote.call(routine::alternateTrack));
    }
    void setMovieLanguage(const std::shared_ptr<LVTrack>& track, int flag) override
    {
        // The flag counts as on for any value but 0, so 2 or -1 sends true.
        std::ignore = _remote.call(routine::setMovieLanguage, proxyOf(track), flag != 0);
    }
    void setSubtitles(const std::shared_ptr<LVTrack>& track, int flag) override
    {
        std::ignore = _remote.call(routine::setSubtitles, proxyOf(track), flag != 0);
    }

    // Chapters and text

    std::int64_t chapterCount() override { return std::int32_t(_remote.call(routine::chapterCount)); }
    std::vector<Dictionary> chapters() override { return chaptersIn(_remote.call(routine::chapters)); }
    std::vector<Dictionary> chapterList() override { return chaptersIn(_remote.call(routine::chapterList)); }
    LVTime startTimeOfChapter(std::int64_t index) override
    {
        return _remote.call(routine::startTimeOfChapter, std::uint32_t(index));
    }
    std::int64_t chapterIndexForTime(LVTime time) override
    {
        // Read as a signed 32-bit number before it is widened: an answer of 0xFFFFFFFF is -1 and
        // not 4294967295.
        return std::int32_t(_remote.call(routine::chapterIndexForTime, time));
    }
    std::shared_ptr<LVTrack> chapterTrack() override
    {
        return LVTrack::trackWithProxy(_remote.call(routine::chapterTrack));
    }
    void setChapterTrack(const std::shared_ptr<LVTrack>& track) override
    {
        std::ignore = _remote.call(routine::setChapterTrack, proxyOf(track));
    }
    bool addChapters(const std::vector<Dictionary>& chapters, const Dictionary& attributes,
        std::shared_ptr<ZKError>* error) override;
    std::int64_t findText(std::string_view text, std::int64_t trackIndex, LVTime start, std::int64_t offset,
        std::int64_t flags, Tetrakind result) override;

    // What it is

    std::optional<Array> interactivityFeatures() override
    {
        auto features = _remote.call(routine::interactivityFeaturesArray);
        // An empty list counts as no features, so the caller has one case to test and not two.
        return features && !features->empty() ? features : std::nullopt;
    }
    // Sizes are signed on the wire: an answer below 0 is read as 0.
    std::uint64_t dataSize() override { return saturatingCast<std::uint64_t>(_remote.call(routine::dataSize)); }
    std::uint64_t sizeOfDataAtTime(LVTime time, LVTime duration) override
    {
        // An answer of -1 gives 0; a plain conversion would make it 18446744073709551615.
        return saturatingCast<std::uint64_t>(_remote.call(routine::sizeOfDataAtTimeWithDur, time, duration));
    }
    // Answered here without a call, whatever the movie.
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
    void setDisplayName(const std::optional<std::string>& text) override { setAnnotation(text, fourCC("name")); }
    // Writes the same annotation as `setDisplayName`, so whichever is called last stands.
    void setFullName(const std::optional<std::string>& text) override { setAnnotation(text, fourCC("name")); }
    void setCopyright(const std::optional<std::string>& text) override { setAnnotation(text, fourCC("cprt")); }
    void setHref(const std::optional<std::string>& text) override { setAnnotation(text, fourCC("href")); }
    std::shared_ptr<LVMovie> albumArtworkMovie() override
    {
        return LVMovie::movieWithProxy(_remote.call(routine::albumArtworkMovie));
    }
    Dictionary albumArtworkAttributes() override
    {
        // An empty dictionary stands for no reply as well, here and in the annotation getters
        // below.
        return _remote.call(routine::albumArtworkAttributes).value_or(Dictionary());
    }
    Dictionary annotations() override { return _remote.call(routine::annotations).value_or(Dictionary()); }
    void setAnnotations(const Dictionary& annotations) override { _remote.setAnnotations(annotations); }
    Dictionary annotationsExtended() override
    {
        return _remote.call(routine::annotationsExtended).value_or(Dictionary());
    }
    // Derived here from `annotations()`, so it costs that one call and has no routine of its own.
    Dictionary annotationsWithCommonKeys() override { return commonMetadataForLVAnnotations(annotations()); }
    Dictionary userDataAnnotations() override
    {
        return _remote.call(routine::userDataAnnotations).value_or(Dictionary());
    }
    void setAnnotation(const std::optional<std::string>& text, Tetrakind type) override
    {
        _remote.setAnnotation(text, type);
    }
    // Items of a type count from 1, so this asks for the first.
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

    LVTimeRange selection() override { return LVMakeTimeRange(selectionStart(), selectionDuration()); }
    void scaleSegment(LVTimeRange range, LVTime newDuration) override
    {
        std::ignore = _remote.call(routine::scaleSegment, range, newDuration);
    }
    // The source goes as a proxy, so its media doesn't pass through this process.
    void insertSegmentOfMovie(const std::shared_ptr<LVMovie>& source, LVTimeRange range, LVTime time) override
    {
        std::ignore = _remote.call(routine::insertSegmentOfObjectAtTime, proxyOf(source), range, time);
    }
    // The type of the last argument picks the overload: a time only places the segment, and a
    // range also scales it to fit.
    void insertSegmentOfMovie(
        const std::shared_ptr<LVMovie>& source, LVTimeRange range, LVTimeRange scaledRange) override
    {
        std::ignore = _remote.call(routine::insertSegmentOfObjectScaledToRange, proxyOf(source), range, scaledRange);
    }
    void appendSelectionFromMovie(const std::shared_ptr<LVMovie>& source) override;
    void replaceSelectionWithSelectionFromMovie(const std::shared_ptr<LVMovie>& source) override
    {
        std::ignore = _remote.call(routine::replaceSelectionWithSelectionFromMovie, proxyOf(source));
    }
    void addMovieScaledToSelection(const std::shared_ptr<LVMovie>& source) override
    {
        std::ignore = _remote.call(routine::addMovieScaledToSelection, proxyOf(source));
    }
    std::shared_ptr<LVTrack> targetTrackForInsertFromTrack(const std::shared_ptr<LVTrack>& source) override
    {
        return LVTrack::trackWithProxy(_remote.call(routine::targetTrackForInsertFromTrack, proxyOf(source)));
    }
    std::shared_ptr<LVTrack> addTrack(
        const std::shared_ptr<LVTrack>& source, bool copiesMedia, std::shared_ptr<ZKError>* error) override
    {
        // Null if the server gives no track, and then `error` tells why.
        return LVTrack::trackWithProxy(_remote.call(error, routine::addTrackCopyMedia, proxyOf(source), copiesMedia));
    }
    void removeTrack(const std::shared_ptr<LVTrack>& track) override
    {
        std::ignore = _remote.call(routine::removeTrack, proxyOf(track));
    }
    void deleteReferencesToTrack(const std::shared_ptr<LVTrack>& track, std::string_view type) override
    {
        std::ignore = _remote.call(routine::deleteReferencesToTrack, proxyOf(track), std::string(type));
    }
    void addImage(
        const std::shared_ptr<ZKImage>& image, LVTime duration, LVTime time, const Dictionary& attributes) override
    {
        // The routine takes the attributes ahead of the duration and the time. Those two have the
        // same type, so the compiler wouldn't notice if they were swapped. The image is archived
        // first, as the object itself can't travel.
        std::ignore
            = _remote.call(routine::addImageAtTimeWithAttributes, archivableImage(image), attributes, duration, time);
    }

    // Edit commands, on the selection and a scrap that movies share

    void useMovieEditState(LVMovieEditState state) override
    {
        // Sent as a number of fixed width, so both processes read the same size whatever the enum
        // is stored as.
        _remote.set(selector::movieEditState, std::int32_t(state));
    }

    // The classic controller, which the server draws for the movie views that show this movie

    void _setControllerActive(bool isActive) override
    {
        std::ignore = _remote.call(routine::setControllerActive, isActive);
    }
    /// Whole points, truncated.
    void _setControllerSize(DWSize size) const
    {
        // Saturating, because converting a figure that an integer can't hold is undefined: 1e12
        // becomes 2147483647.
        std::ignore = _remote.call(routine::setControllerSize, saturatingCast<wire::Int32>(size.width),
            saturatingCast<wire::Int32>(size.height));
    }
    [[nodiscard]] bool _isControllerButtonVisible(std::int64_t button) const
    {
        auto [status, isVisible]
            = callServerForStatus(routine::isControllerButtonVis, _remote.proxy(), wire::UInt32(button));
        // A call that fails counts as not visible.
        return status == noErr && isVisible;
    }
    void _setVisible(bool isVisible, std::int64_t button) const
    {
        // The routine takes the button first and the state second, the reverse of this method.
        std::ignore = _remote.call(routine::setControllerButtonVisible, wire::UInt32(button), isVisible);
    }
    std::int32_t _executeCommand(Tetrakind command) override;
    std::unique_ptr<LVMovieViewCounterpart> makeMovieViewCounterpart() override;
    /// The classic controller, which the server draws.
    std::shared_ptr<LVMovieControllerView> makeControllerView(DWRect frame) override;
    /// 16 when the server doesn't answer.
    [[nodiscard]] float _movieControllerHeight() override
    {
        // Asked with a status, since a height alone couldn't tell an answer of 0 from no answer.
        auto [status, height] = callServerForStatus(routine::movieControllerHgt, _remote.proxy());
        return status == noErr ? float(height) : 16;
    }

    // Saving

    bool writeToFile(const std::string& path, const Dictionary& attributes, std::shared_ptr<ZKError>* error) override;
    bool writeToDataReference(const std::shared_ptr<LVDataReference>& reference, const Dictionary& attributes,
        std::shared_ptr<ZKError>* error) override
    {
        // Any failure is final here, a server's death included; unlike `writeToFile`, this looks
        // at no file afterwards and grants no tokens.
        return _remote.call(error, routine::writeToDataReferenceWithError, proxyOf(reference), attributes);
    }
    bool saveSourceDataToDataReference(
        const std::shared_ptr<LVDataReference>& reference, std::shared_ptr<ZKError>* error) override
    {
        return _remote.call(error, routine::saveSourceDataToDataReferenceWithError, proxyOf(reference));
    }
    Dictionary movieFormatRepresentationAndAnchor() override
    {
        return _remote.call(routine::movieFormatRepresentationAndAnchor).value_or(Dictionary());
    }

    // Where it comes from

    std::optional<ZKURL> URL() override;
    std::shared_ptr<LVDataReference> dataReference() override
    {
        return RemoteDataReference::withProxy(_remote.call(routine::dataReference));
    }
    void setDataReference(const std::shared_ptr<LVDataReference>& reference) override
    {
        std::ignore = _remote.call(routine::setDataReference, proxyOf(reference));
    }
    // The server is asked for the present reference, so after `setDataReference` this, and with it
    // `copyForParent`, follows whatever the server then reports.
    std::shared_ptr<LVDataReference> initialDataReference() override { return dataReference(); }
    std::vector<std::shared_ptr<LVDataReference>> dataReferences() override
    {
        return RemoteDataReference::withProxies(_remote.call(routine::dataReferences));
    }
    void setDefaultDataReference(const Data& reference, Tetrakind type) override
    {
        std::ignore = _remote.call(routine::setDefaultDataReference, reference, type);
    }
    std::pair<std::string_view, Value> getDefaultDataLocatorAttributeKey() override
    {
        return {LVMovieDataReferenceAttribute, dataReference()};
    }

    // Interactive and panorama movies

    void nudge(std::int64_t direction) override
    {
        // A direction of -1 travels as 0xFFFFFFFF, the same 32 bits that a signed -1 has.
        std::ignore = _remote.call(routine::nudge, std::uint32_t(direction));
    }
    LVVRAngleRangeAtom constraints(std::int16_t kind) override
    {
        // The reply's parts go to the constructor in their order, so the routine's tuple must list
        // them as the atom takes them.
        return std::make_from_tuple<LVVRAngleRangeAtom>(_remote.call(routine::constraintsOfKind, std::uint32_t(kind)));
    }
    void setConstraints(LVVRAngleRangeAtom limits, std::int16_t kind) override
    {
        // Minimum, then maximum, then kind: the limits are both angles, so an exchange of the two
        // would compile.
        std::ignore = _remote.call(
            routine::setConstraintsOfKind, limits.minimumAngle, limits.maximumAngle, std::uint32_t(kind));
    }
    // An answer too large for an `int` is clamped rather than wrapped to a negative count.
    int nodeCount() override { return saturatingCast<int>(_remote.call(routine::nodeCount)); }
    std::vector<std::shared_ptr<LVNode>> nodes() override;
    std::shared_ptr<LVNode> nodeAtIndex(int index) override
    {
        // `foundNode` ties the node to this movie on the way out, so a node needs no setting up by
        // the caller.
        return foundNode(_remote.call(routine::nodeAtIndex, std::uint32_t(index)));
    }
    std::shared_ptr<LVNode> currentNode() override { return foundNode(_remote.call(routine::currentNode)); }
    int hotspotCountForNode(const std::shared_ptr<LVNode>& node) override;
    void goToNode(std::int64_t nodeID) override
    {
        std::ignore = _remote.call(routine::goToNode, std::uint32_t(nodeID));
    }
    void gotoPreviousNode() override { go(Position::PreviousNode); }

    // Threads and idling

    bool attachToCurrentThread() override { return true; }
    // The movie isn't on a thread of this process, so there is nothing to release and no call to
    // make.
    bool detachFromCurrentThread() override { return true; }

    // The engine behind it

    bool usesKestrane() override { return true; }
    LVProxy proxy() override { return _remote.proxy(); }
    // The argument is ignored: only the mode is switched. If the server refuses, the old mode
    // stays.
    void _startUsingPenCanvasesUsingWindowRefForPort(bool) override { setUsesPenCanvases(true); }
    void _stopUsingPenCanvases() override { setUsesPenCanvases(false); }
    /// While the server draws the movie into a window, tells it where the view is in that window, and the part
    /// of the view that shows.
    void _syncWithView(ZKView& view) override;

private:
    using Position = wire::MoviePosition;

    void go(Position position) { std::ignore = _remote.call(routine::setPos, position); }
    void setUsesPenCanvases(bool uses);
    /// Invalidated with this movie, which it keeps alive.
    [[nodiscard]] std::shared_ptr<LVNode> foundNode(wire::Proxy proxy);
    [[nodiscard]] std::optional<Data> fabricatedUserDataOfType(Tetrakind type);
    [[nodiscard]] static std::vector<Dictionary> chaptersIn(const wire::List& list);
    /// Tells the movie's observers that it has stopped for good, if the server that died was its own.
    void serverDidDie(const ZKNotification& notification);

    /// Outlasts the tokens, which go back to the server after the movie's reference.
    Subscription _serverUse = LumavexServerController::sharedServerController().startUsingServer();
    // Members are destroyed from last to first, so the tokens go after `_remote` and before
    // `_serverUse`. Moving a line here changes that order.
    FileAccessTokens _tokens;
    RemoteObject _remote;
    // Empty until an image consumer is added, and emptied by `invalidate` and the destructor.
    std::unique_ptr<LVMovieMachPortRenderHelper> _renderHelper;
    // What the server last agreed to, not what was last asked.
    bool _usesPenCanvases = false;
    bool _limitsReadAhead = false;
    // Read once, after `_serverUse` has started the server, since members are initialised in the
    // order they are declared. It stays the same when a new server takes over, which is how the
    // loss is noticed.
    const int _serverProcess = LumavexServerController::sharedServerController().serverProcessIdentifier();
    /// Set on the main thread, read on any.
    std::atomic<bool> _hasLostServer = false;
    /// Also before the death has been announced, which takes a turn of the main thread's run loop that a
    /// program may not give.
    [[nodiscard]] bool hasLostServer() const;
    // Also marks that the movie is already observing. As the last member it is destroyed first, so
    // the subscription ends while the rest is still there.
    Subscription _serverDeath;
};

} // namespace lumavex

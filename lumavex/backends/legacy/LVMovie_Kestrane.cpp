/*
 * Carries out the longer operations of a movie that lives in a server process, by sending calls
 * through its proxy and turning the replies into local values. Creation adapts the attributes,
 * asks the server for a proxy and wraps it; a copy is created the same way and then has its state
 * replayed through setters. A server's death is known from a flag set by a notification, and from
 * a direct check of process and port that can notice it sooner. Saving looks at the destination
 * file if the server dies before it answers.
 */
#include <lumavex/backends/legacy/LVMovie_Kestrane.h>

#include <lumavex/RenderingViews/ViewClipRegion.h>
#include <lumavex/backends/legacy/LVDelegateController.h>
#include <lumavex/backends/legacy/LVMovieMachPortRenderHelper.h>
#include <lumavex/backends/legacy/LVNode.h>
#include <lumavex/core/LVError.h>
#include <lumavex/core/LVMetadataKeys.h>
#include <lumavex/movie/LVMetadataItem.h>
#include <lumavex/platform/base/ByteWriter.h>
#include <lumavex/platform/base/Files.h>
#include <lumavex/platform/base/Log.h>
#include <lumavex/platform/base/ZKNotificationCenter.h>
#include <lumavex/protocol/ArchivableAttributes.h>

#include <filesystem>
#include <unistd.h>

namespace lumavex {
namespace {

// Takes its own copy, so the caller's attributes stay as they were. The run loop and the thread
// come out because neither means anything in another process.
Dictionary attributesForServer(Dictionary attributes)
{
    attributes.merge({{LVMovieAskUnresolvedDataRefsAttribute, false}, {LVMovieRemoteUIClientAttribute, getpid()}});
    attributes.remove(LVMovieInitializingThreadRunLoopAttribute);
    attributes.remove(LVMovieInitializingThreadAttribute);
    if (auto path = attributes[LVMovieFileNameAttribute].as<std::string>())
        attributes.set(LVMovieFileNameAttribute, pathForServer(*path));
    return attributes;
}

/// Reads a record of levels: its counts, then as many floats as their product. Counts above those
/// that were asked for are no answer, and leave all of them 0.
std::vector<float> levelsIn(const wire::Blob& reply, std::initializer_list<std::uint32_t*> counts)
{
    Data rest = reply.value_or(Data());
    std::size_t total = 1;
    for (std::uint32_t* count : counts) {
        std::uint32_t answered = 0;
        if (rest.size() >= sizeof answered)
            std::memcpy(&answered, rest.data(), sizeof answered);
        rest = rest.slice(sizeof answered);
        *count = answered <= *count ? answered : 0;
        total *= *count;
    }
    // Asked for 2 channels of 10 bands, a full reply has a total of 20 and at least 80 bytes left,
    // as 80 / 4 = 20; with 79 the division gives 19 and the reply is refused.
    if (total == 0 || total > rest.size() / sizeof(float)) {
        for (std::uint32_t* count : counts)
            *count = 0;
        return {};
    }
    std::vector<float> levels(total);
    std::memcpy(levels.data(), rest.data(), total * sizeof(float));
    return levels;
}

/// Its length, no language, and as much of the text as the length can count.
Data userDataText(std::string_view text)
{
    constexpr std::uint16_t unspecifiedLanguage = 0x7FFF;
    // The length field has 16 bits, so longer text is cut at 65535 bytes, but not inside a UTF-8
    // character: if a two-byte one starts at 65534, the byte at 65535 is a continuation and the
    // length steps back to 65534.
    std::size_t length = std::min<std::size_t>(text.size(), UINT16_MAX);
    while (length > 0 && length < text.size() && (text[length] & 0xC0) == 0x80)
        --length;
    ByteWriter record;
    record.u16(length);
    record.u16(unspecifiedLanguage);
    record.text(text.substr(0, length));
    return record.take();
}

/// Its rectangles, each its left, top, width and height in whole points of the window, 32 bits apiece.
Data regionBytes(const DWSRegion& region)
{
    ByteWriter bytes;
    for (const DWRect& rect : region.rects()) {
        // Casting through a signed 32-bit value first clamps figures that are out of range and
        // keeps the sign: -5 travels as 0xFFFFFFFB.
        for (double figure : {rect.minX(), rect.minY(), rect.width(), rect.height()})
            bytes.u32(std::uint32_t(saturatingCast<std::int32_t>(figure)));
    }
    return bytes.take();
}

} // namespace

// `attributes` is moved from by the time the flag is set, so the flag is read from the base
// class's stored attributes.
LVMovie_Kestrane::LVMovie_Kestrane(
    wire::Proxy proxy, const std::shared_ptr<LVMovie>& parent, Dictionary attributes, FileAccessTokens tokens)
    : LVMovieMediaHelper(std::move(attributes), parent)
    , _tokens(std::move(tokens))
    , _remote(proxy)
    , _limitsReadAhead(initializationAttributes()[LVMovieLimitReadAheadAttribute].boolValue())
{
    // A virtual call from the base class's constructor can't reach this override, so a delegate
    // the base already holds is registered here, once `_remote` has the proxy.
    if (auto given = delegate())
        LVMovie_Kestrane::setDelegate(given);
}

LVMovie_Kestrane::~LVMovie_Kestrane()
{
    _renderHelper = nullptr;
    // Nothing is left to undo on a server that has gone, the one way in which this fails.
    std::ignore = _remote.call(routine::invalidate);
}

std::shared_ptr<LVMovie_Kestrane> LVMovie_Kestrane::initWithAttributes(
    const Dictionary& attributes, const std::shared_ptr<LVMovie>& parent, std::shared_ptr<ZKError>* error)
{
    // Keeps the server in use until the new movie's constructor has started a use of its own, so
    // there is no gap between the two.
    auto use = LumavexServerController::sharedServerController().startUsingServer();
    Dictionary sent = attributesForServer(attributes);
    FileAccessTokens tokens;
    // Granted before the call, since the server opens the file during it. The tokens then move
    // into the movie and last as long as it does.
    if (auto path = sandboxCheck() ? LVMovie::pathForAttributes(sent) : std::nullopt)
        tokens.grant(SandboxAccess::Read, *path);
    wire::Proxy proxy = callServer(error, routine::initWithAttributes, sent);
    return proxy ? std::make_shared<LVMovie_Kestrane>(proxy, parent, std::move(sent), std::move(tokens)) : nullptr;
}

void LVMovie_Kestrane::invalidate()
{
    _renderHelper = nullptr;
    // Nothing is left to undo on a server that has gone, the one way in which this fails.
    std::ignore = _remote.call(routine::invalidate);
    LVMovieMediaHelper::invalidate();
}

void LVMovie_Kestrane::setLVMovie(const std::shared_ptr<LVMovie>& movie)
{
    LVMovieMediaHelper::setLVMovie(movie);
    _remote.setStandIn(movie);
    // Subscribes once, for the first movie that isn't null. `serverDidDie` asks for the movie when
    // it runs, so it reports the one set last.
    if (movie && !_serverDeath) {
        _serverDeath = ZKNotificationCenter::defaultCenter().addObserver(
            LumavexServerDidDieNotification, nullptr, weakly(this, &LVMovie_Kestrane::serverDidDie));
    }
}

void LVMovie_Kestrane::setDelegate(const std::shared_ptr<LVMovieDelegate>& delegate)
{
    LVMovieMediaHelper::setDelegate(delegate);
    LVDelegateController::sharedDelegateController().setDelegateOfMovie(proxy(), delegate);
}

bool LVMovie_Kestrane::hasLostServer() const
{
    if (_hasLostServer)
        return true;
    // If process 501 made the movie and the controller now has 620, the new server doesn't know
    // it, though its port is alive. The port check catches a death before a new process has taken
    // over.
    auto& controller = LumavexServerController::sharedServerController();
    return controller.serverProcessIdentifier() != _serverProcess || controller.serverMachPort().isDead();
}

std::shared_ptr<ZKError> LVMovie_Kestrane::loadStateError()
{
    // Tested first, since the error for a bad load state comes from `status()`, which a dead
    // server can't answer. Null means a load state of 0 or more.
    if (hasLostServer())
        return ZKError::errorWithStatus(errInputOutput, "The movie's server has died.");
    return loadState() < 0 ? LVErrorFromErrstat(status()) : nullptr;
}

void LVMovie_Kestrane::serverDidDie(const ZKNotification& notification)
{
    if (_hasLostServer || notification.userInfo[LumavexServerDidDieProcessIDKey].intValue() != _serverProcess)
        return;
    // Set before the notifications go out, so an observer that asks back gets a rate of 0 and the
    // error load state.
    _hasLostServer = true;
    auto movie = lvMovie();
    auto& center = ZKNotificationCenter::defaultCenter();
    center.postNotificationName(LVMovieLoadStateDidChangeNotification, movie);
    center.postNotificationName(
        LVMovieRateDidChangeNotification, movie, {{LVMovieRateDidChangeNotificationParameter, 0.0f}});
}

// Copying

std::shared_ptr<LVMovieMediaHelper> LVMovie_Kestrane::copyForParent(const std::shared_ptr<LVMovie>& parent)
{
    auto reference = initialDataReference();
    if (!reference)
        return nullptr;
    // Two of the flags are held as refusals, and are inverted here for attributes that state the
    // permission.
    Dictionary attributes {
        {LVMovieDataReferenceAttribute, reference},
        {LVMovieRateChangesPreservePitchAttribute, rateChangePreservesPitch()},
        {LVMovieDontInteractWithUserAttribute, originalDontInteractFlag()},
        {LVMovieResolveDataRefsAttribute, !originalDontResolveDataRefsFlag()},
        {LVMovieAskUnresolvedDataRefsAttribute, !originalDontAskUnresolvedDataRefsFlag()},
        {LVMoviePreventExternalURLLinksAttribute, originalPreventExternalURLLinksFlag()},
    };
    // A copy may follow no reference that its original may not.
    for (const auto& [key, value] : initializationAttributes()) {
        if (key.starts_with("LVSecurityPolicy") || key == LVMoviePreventRefMoviesAttribute)
            attributes.set(key, value);
    }
    auto copy = initWithAttributes(attributes, parent, nullptr);
    if (copy)
        copy->copyStateFromMediaHelper(*this);
    return copy;
}

// Reads through the base interface, so `other` need not be a movie in a server. Start and duration
// of the selection are joined and set as one range.
void LVMovie_Kestrane::copyStateFromMediaHelper(LVMovieMediaHelper& other)
{
    setRate(other.rate());
    setVolume(other.volume());
    setMuted(other.isMuted());
    setPreferredRate(other.preferredRate());
    setPreferredVolume(other.preferredVolume());
    setPreferredMuted(other.preferredMuted());
    setPosterTime(other.posterTime());
    setLoops(other.loops());
    setLoopsBackAndForth(other.loopsBackAndForth());
    setPlaysSelectionOnly(other.playsSelectionOnly());
    setPlaysAllFrames(other.playsAllFrames());
    setEditable(other.editable());
    setApertureMode(other.apertureMode());
    setSelection(LVMakeTimeRange(other.selectionStart(), other.selectionDuration()));
    setCurrentTime(other.currentTime());
    setOriginalDontInteractFlag(other.originalDontInteractFlag());
    setOriginalDontResolveDataRefsFlag(other.originalDontResolveDataRefsFlag());
    setOriginalDontAskUnresolvedDataRefsFlag(other.originalDontAskUnresolvedDataRefsFlag());
    setOriginalPreventExternalURLLinksFlag(other.originalPreventExternalURLLinksFlag());
}

// Not part of `copyForParent`. The panorama settings are copied only if this movie, not `other`,
// is a panorama.
void LVMovie_Kestrane::copyDeepStateFromMediaHelper(LVMovieMediaHelper& other)
{
    setVisualBackgroundColor(other.visualBackgroundColor());
    setVisualMovieBoxBackgroundColor(other.visualMovieBoxBackgroundColor());
    setVisualDrawsMovieBoxBackgroundColor(other.visualDrawsMovieBoxBackgroundColor());
    if (isVRMovie()) {
        setPanAngle(other.panAngle());
        setTiltAngle(other.tiltAngle());
        setFieldOfView(other.fieldOfView());
        setPanTiltSpeed(other.panTiltSpeed());
        setZoomRate(other.zoomRate());
        setHotspotsVisible(other.hotspotsVisible());
    }
    setClosedCaptionsVisible(other.areClosedCaptionsVisible());
    setSubtitlesVisible(other.areSubtitlesVisible());
}

// Frames

void LVMovie_Kestrane::addImageConsumerNoNotify(const std::shared_ptr<LVImageConsumer>& consumer)
{
    // Made for the first consumer, before the base class hears of it, and shared by later ones.
    if (!_renderHelper)
        _renderHelper = LVMovieMachPortRenderHelper::initForMediaHelper(*this);
    LVMovieMediaHelper::addImageConsumerNoNotify(consumer);
}

void LVMovie_Kestrane::setUsesPenCanvases(bool uses)
{
    // The flag changes only once the server has agreed, so a request that failed is sent again
    // next time, and one for the present state isn't sent at all.
    if (uses != _usesPenCanvases && callServerForStatus(routine::setUsesPenCanvass, proxy(), uses).status == noErr)
        _usesPenCanvases = uses;
}

// Region and corners go in one call, so the server can't pair a new region with old corners.
void LVMovie_Kestrane::_syncWithView(ZKView& view)
{
    std::array<DWPoint, 4> corners;
    DWSRegion region;
    if (!_usesPenCanvases || !LVGetCornersAndDisplayClipRegionMatchingView(view, &corners, &region))
        return;
    // Reports nothing, as the method promises; a server that has gone is announced by the controller.
    std::ignore = _remote.call(
        routine::setCornersAndDisplayClipRgn, regionBytes(region), corners[0], corners[1], corners[2], corners[3]);
}

// Sound levels

void LVMovie_Kestrane::powerLevels(LVAudioVolumeLevels& levels, std::int64_t mix)
{
    // The vector's size is the request: 2 entries ask for 2 levels, and none makes no call. A
    // failure empties it, so it must be sized again before the next reading.
    if (auto count = std::uint32_t(levels.levels.size()))
        levels.levels = levelsIn(_remote.call(routine::powerLevelsOnMix, count, std::uint32_t(mix)), {&count});
}

void LVMovie_Kestrane::peakLevels(LVAudioVolumeLevels& levels, std::int64_t mix)
{
    if (auto count = std::uint32_t(levels.levels.size()))
        levels.levels = levelsIn(_remote.call(routine::peakLevelsOnMix, count, std::uint32_t(mix)), {&count});
}

void LVMovie_Kestrane::equalizerBandLevels(LVAudioFrequencyLevels& levels)
{
    // Without a call, `levelsIn` gets no reply, clears both counts in the caller's structure and
    // empties the levels, as it does after a failure.
    bool asksForSome = levels.channelCount > 0 && levels.bandCount > 0;
    auto reply
        = asksForSome ? _remote.call(routine::eqBandLevels, levels.channelCount, levels.bandCount) : std::nullopt;
    levels.levels = levelsIn(reply, {&levels.channelCount, &levels.bandCount});
}

// Panoramas

std::shared_ptr<LVNode> LVMovie_Kestrane::foundNode(wire::Proxy proxy)
{
    auto node = LVNode::nodeWithProxy(proxy);
    // Without a movie the node is still returned, but tied to nothing.
    if (auto movie = node ? lvMovie() : nullptr) {
        node->setMovie(movie);
        movie->_children().addObject(node);
    }
    return node;
}

std::vector<std::shared_ptr<LVNode>> LVMovie_Kestrane::nodes()
{
    auto nodes = LVNodeEnumerator::nodeEnumeratorWithMovie(lvMovie());
    return nodes ? nodes->allObjects() : std::vector<std::shared_ptr<LVNode>>();
}

int LVMovie_Kestrane::hotspotCountForNode(const std::shared_ptr<LVNode>& node)
{
    return node ? node->hotspotCount() : 0;
}

// Chapters, text and user data

std::vector<Dictionary> LVMovie_Kestrane::chaptersIn(const wire::List& list)
{
    return Value(lumavexArrayOfDictionaries(list.value_or(Array()))).to<std::vector<Dictionary>>();
}

bool LVMovie_Kestrane::addChapters(
    const std::vector<Dictionary>& chapters, const Dictionary& attributes, std::shared_ptr<ZKError>* error)
{
    // A track object can't travel, so the copy that is sent has its proxy instead; the caller's
    // attributes keep the track.
    Dictionary sent = attributes;
    if (auto target = attributes[LVMovieChapterTargetTrackAttribute].object<LVTrack>())
        sent.set(LVMovieChapterTargetTrackAttribute, target->proxy());
    return _remote.attempt(
        error, routine::addChapters, archivableArrayOfDictionaries(Value(chapters).arrayValue()), sent);
}

std::int64_t LVMovie_Kestrane::findText(std::string_view text, std::int64_t trackIndex, LVTime start,
    std::int64_t offset, std::int64_t flags, Tetrakind result)
{
    // A failed call gives -1. Index, offset and flags keep their low 32 bits: an offset of -1
    // travels as 0xFFFFFFFF.
    auto reply = callServerForStatus(routine::findText, proxy(), std::string(text), std::uint32_t(trackIndex), start,
        std::uint32_t(offset), std::uint32_t(flags), result);
    return reply.status == noErr ? reply.value : -1;
}

std::optional<Data> LVMovie_Kestrane::userDataOfType(Tetrakind type, std::int64_t index)
{
    // What the server has stored wins, and metadata is searched only when it has nothing.
    auto stored = _remote.call(routine::userDataOfTypeAtIndex, type, std::uint32_t(index));
    return stored ? stored : fabricatedUserDataOfType(type);
}

/// Newer files keep as keyed metadata what older ones kept as user data.
std::optional<Data> LVMovie_Kestrane::fabricatedUserDataOfType(Tetrakind type)
{
    constexpr std::pair<std::string_view, std::string_view> metadataKeys[] = {
        {"©mak", LVMetadataKestraneMetadataKeyMake},
        {"©mod", LVMetadataKestraneMetadataKeyModel},
        {"©xyz", LVMetadataKestraneMetadataKeyLocationISO6709},
        {"©day", LVMetadataKestraneMetadataKeyCreationDate},
        {"©swr", LVMetadataKestraneMetadataKeySoftware},
    };
    // The type is compared as the text that `printableFourCC` makes of it, so the table must spell
    // its names the same way. Only the first item for a key is used, and one without text gives no
    // answer.
    for (auto [name, key] : metadataKeys) {
        if (name != printableFourCC(type))
            continue;
        auto items = LVMetadataItem::metadataItemsFromArray(
            metadataForFormat(LVMetadataFormatKestraneMetadata), key, std::nullopt);
        if (auto text = items.empty() ? std::nullopt : items.front()->stringValue())
            return userDataText(*text);
    }
    return std::nullopt;
}

// Editing and saving

void LVMovie_Kestrane::appendSelectionFromMovie(const std::shared_ptr<LVMovie>& source)
{
    // Inserted at this movie's own duration, which is its end; a null source does nothing.
    if (source)
        insertSegmentOfMovie(source, source->selection(), duration());
}

bool LVMovie_Kestrane::writeToFile(
    const std::string& path, const Dictionary& attributes, std::shared_ptr<ZKError>* error)
{
    // No path is no call, and the caller's error stays as it was.
    if (path.empty())
        return false;
    std::filesystem::path whole = pathForServer(path);
    // The server writes a new file and then gives it the destination's name, so it needs the
    // folder as well as the file.
    _tokens.grant(SandboxAccess::ReadWrite, whole.parent_path());
    _tokens.grant(SandboxAccess::ReadWrite, whole);
    // Noted before the call, to tell afterwards whether the destination has been replaced.
    auto replaced = identityOfFile(whole.string());
    // Kept apart from the caller's error, which must stay untouched if the save turns out to have
    // worked.
    std::shared_ptr<ZKError> failure;
    if (_remote.call(&failure, routine::writeToFileWithError, whole.string(), attributes))
        return true;
    // The new file takes the destination's name only once it is whole and on the disk, so a server that
    // died after that had saved the movie, even though it never said so.
    bool isServerDeath = failure && failure->domain() == ZKErrstatErrorDomain && failure->code() == errServerDied;
    // A destination that was absent and now exists counts as saved, and one still the same
    // doesn't. After an error other than the server's death the file isn't looked at.
    if (auto now = isServerDeath ? identityOfFile(whole.string()) : std::nullopt; now && now != replaced) {
        logLine("LumavexServer died after it had put " + whole.string() + " in place; the save is whole.");
        return true;
    }
    if (failure && error)
        *error = failure;
    return false;
}

std::optional<ZKURL> LVMovie_Kestrane::URL()
{
    auto reference = dataReference();
    if (!reference)
        return std::nullopt;
    // A movie opened from a file has a file reference, which has a path rather than a URL.
    if (auto url = reference->referenceURL())
        return url;
    auto path = reference->referenceFile();
    return path && !path->empty() ? std::optional(ZKURL::fileURLWithPath(*path)) : std::nullopt;
}

} // namespace lumavex

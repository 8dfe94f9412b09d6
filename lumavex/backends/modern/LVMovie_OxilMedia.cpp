/*
 * Opens a movie in an `OxilPlayer` and runs it for an `LVMovie`. `initWithAttributes` finds the
 * source, builds the helper and has `open` create, load and activate the player; only then do the
 * remaining attributes apply. What belongs to the running player sits in `_engine`, which `_mutex`
 * guards: methods copy a pointer out under the lock and use it after letting go. `tearDown`
 * empties `_engine`, after which the accessors give null and the calls that need a player do
 * nothing.
 */
#include <lumavex/backends/modern/LVMovie_OxilMedia.h>

#include <lumavex/backends/modern/LVMovieOxilVisualContextRenderHelper.h>
#include <lumavex/backends/modern/LVMovie_OxilMedia_OccasionalCaller.h>
#include <lumavex/backends/modern/ModernBackend.h>
#include <lumavex/core/LVError.h>
#include <lumavex/movie/LVDataReference.h>
#include <lumavex/movie/LVMovie.h>
#include <lumavex/movie/SecurityAttributes.h>

namespace lumavex {
namespace {

/// The attributes that opening deals with itself, besides those of the security policy.
constexpr std::string_view consumedKeys[] = {LVMovieInitializingThreadRunLoopAttribute,
    LVMovieInitializingThreadAttribute, LVMovieWillMigrateToMainThreadAttribute, LVMovieFileNameAttribute,
    LVMovieURLAttribute, LVMovie_OxilMediaResolvedURLAttribute, LVMovieDataReferenceAttribute, LVMovieIsActiveAttribute,
    LVMovieOpenAsyncOKAttribute, LVMovieRateChangesPreservePitchAttribute, LVMovie_OxilMediaValidatedMovieAttribute};

// The first source found wins: the resolved URL, then the URL as given, then a file path, then a
// data reference. With none of them the answer is `nullopt`, and opening fails.
std::optional<ZKURL> sourceIn(const Dictionary& attributes)
{
    for (auto key : {LVMovie_OxilMediaResolvedURLAttribute, LVMovieURLAttribute}) {
        if (auto url = attributes[key].as<ZKURL>())
            return url;
    }
    if (auto path = attributes[LVMovieFileNameAttribute].as<std::string>())
        return ZKURL::fileURLWithPath(*path);
    auto reference = attributes[LVMovieDataReferenceAttribute].object<LVDataReference>();
    return reference ? ModernBackend::URLOfDataReference(*reference) : std::nullopt;
}

// A missing attribute counts as on; it takes an explicit false to turn it off.
bool isOnUnlessRefused(const Value& attribute) { return attribute.isNil() || attribute.boolValue(); }

} // namespace

// Only takes down what the attributes say; there is no player until `open`. Without a thread among
// the attributes, the calling thread counts as the initializing one.
LVMovie_OxilMedia::LVMovie_OxilMedia(const Dictionary& attributes, const std::shared_ptr<LVMovie>& parent, ZKURL url)
    : LVMovieMediaHelper(attributes, parent)
    , _initializingThread(attributes[LVMovieInitializingThreadAttribute].as<std::shared_ptr<ZKThread>>().value_or(
          ZKThread::currentThread()))
    , _attachedToMainThread(_initializingThread == ZKThread::mainThread())
    , _url(std::move(url))
    , _securityPolicy(securityPolicyFromAttributes(attributes))
    , _usesDiskCache(isOnUnlessRefused(attributes[LVMovieAllowPersistentCacheAttribute]))
    , _containsProtectedMedia(attributes[LVMovie_OxilMediaContainsProtectedMediaAttribute].boolValue())
    , _containsStreamingSource(attributes[LVMovie_OxilMediaContainsStreamingSourceAttribute].boolValue())
    , _willMigrateToMainThread(attributes[LVMovieWillMigrateToMainThreadAttribute].boolValue())
{
}

std::shared_ptr<LVMovie_OxilMedia> LVMovie_OxilMedia::initWithAttributes(
    const Dictionary& attributes, const std::shared_ptr<LVMovie>& parent, std::shared_ptr<ZKError>* error)
{
    auto url = sourceIn(attributes);
    if (!url)
        return failWith(error, LVErrorFromErrstat(errInvalidDataReference));
    // The caller has to state both facts, even when they are false, because `open` takes a
    // different course for a stream.
    if (!attributes.contains(LVMovie_OxilMediaContainsProtectedMediaAttribute)
        || !attributes.contains(LVMovie_OxilMediaContainsStreamingSourceAttribute))
        return failWith(error, LVErrorFromErrstat(errInvalidArgument));

    std::shared_ptr<LVMovie_OxilMedia> helper(new LVMovie_OxilMedia(attributes, parent, *url));
    // A helper that fails to open isn't handed out, and its destructor tears down whatever `open`
    // had built by then.
    if (Errstat status = helper->open(attributes))
        return failWith(error, LVErrorFromErrstat(status));

    Dictionary settings = attributes;
    for (auto key : consumedKeys)
        settings.remove(key);
    helper->setMovieAttributes(settings);
    helper->observeChapters();
    return helper;
}

Errstat LVMovie_OxilMedia::open(const Dictionary& attributes)
{
    bool isActive = isOnUnlessRefused(attributes[LVMovieIsActiveAttribute]);
    bool mayWait = isOnUnlessRefused(attributes[LVMovieOpenAsyncOKAttribute]);
    // An active stream has to be allowed to wait. An inactive one may refuse to, since nothing
    // waits for it here.
    if (_containsStreamingSource && isActive && !mayWait)
        return errInvalidArgument;

    auto validated = attributes[LVMovie_OxilMediaValidatedMovieAttribute].object<ValidatedMovie>();
    // A validated movie is used only if it was validated for this very URL; otherwise the player
    // gets null and has just the URL to go by.
    _engine.player = OxilPlayer::create(
        {_url, _securityPolicy, _usesDiskCache, validated && validated->url == _url ? validated->movie : nullptr});
    if (_containsStreamingSource)
        _engine.player->setAutoSwitchesStreamQuality(true);
    auto item = oxilPlaybackItem();
    // Registered ahead of the load, so that changes the load brings about are not missed.
    _registerForPropertyChanges();

    // A stream that can't be read still opens, and says so through its load state.
    if (Errstat status = item->load(); status != noErr && !_containsStreamingSource)
        return status;
    if (const Value& preservesPitch = attributes[LVMovieRateChangesPreservePitchAttribute]; !preservesPitch.isNil())
        item->setKeepsPitch(preservesPitch.boolValue());
    if (_containsStreamingSource)
        _createRenderHelperIfNecessary();
    if (auto parent = lvMovie())
        parent->inspectOxilPlaybackItemBeforeAddingToPlayQueue(item);

    // Moves on only from the loading state. If an observer has meanwhile set an error or a later
    // state, the exchange fails and that state stands.
    auto stillLoading = LVMovieLoadStateLoading;
    _loadState.compare_exchange_strong(stillLoading, LVMovieLoadStatePlayable);
    if (isActive)
        activate(mayWait);
    return noErr;
}

void LVMovie_OxilMedia::activate(bool waits)
{
    _isActive = true;
    if (auto player = oxilPlayer())
        player->addToPlayQueue();
    std::unique_lock lock(_mutex);
    // The lock is released while waiting. Besides readiness, an error or a removed player ends the
    // wait, or else a movie torn down meanwhile would block this thread for good. With `waits`
    // false it returns at once.
    _readinessDidChange.wait(
        lock, [&] { return !waits || _isReadyForPlayback || _loadState == LVMovieLoadStateError || !_engine.player; });
}

LVMovie_OxilMedia::~LVMovie_OxilMedia() { tearDown(); }

void LVMovie_OxilMedia::invalidate()
{
    tearDown();
    Base::invalidate();
}

void LVMovie_OxilMedia::tearDown()
{
    std::unique_lock lock(_mutex);
    // Taking the engine out under the lock makes a repeated call harmless: the destructor after
    // `invalidate()` finds an empty one.
    Engine engine = std::exchange(_engine, {});
    // Wakes a thread waiting in `activate`, which now sees that there is no player.
    _readinessDidChange.notify_all();
    lock.unlock();

    // The rest runs unlocked, since callbacks still under way may need `_mutex` to reach the
    // player. Observations go before the player is invalidated, so its shutdown isn't reported as
    // a change. The render helper goes last, with `engine`, and its wait for the provider's thread
    // happens outside the lock too.
    engine.observations.clear();
    if (engine.chapterObserver)
        engine.chapterObserver->invalidate();
    if (engine.player)
        engine.player->invalidate();
    _sessionClone = nullptr;
}

void LVMovie_OxilMedia::didBecomeMediaHelperForMovie(LVMovie& movie)
{
    Base::didBecomeMediaHelperForMovie(movie);
    if (auto player = oxilPlayer())
        player->repeatSubtitle();
}

void LVMovie_OxilMedia::_initializingThreadWillExit()
{
    _setLoadState(LVMovieLoadStateError, errWrongThread);
    invalidate();
}

bool LVMovie_OxilMedia::attachToCurrentThread()
{
    // The thread is checked first, so a call from another thread doesn't use up the permission. On
    // the main thread the first call answers true and clears the flag, and the next answers false.
    return ZKThread::isMainThread() && std::exchange(_willMigrateToMainThread, false);
}

// Copying

Dictionary LVMovie_OxilMedia::attributesForReopening() const
{
    Dictionary attributes {{LVMovieURLAttribute, _url},
        {LVMovie_OxilMediaContainsProtectedMediaAttribute, _containsProtectedMedia},
        {LVMovie_OxilMediaContainsStreamingSourceAttribute, _containsStreamingSource},
        {LVMovieAllowPersistentCacheAttribute, _usesDiskCache}};
    // Turns the policy's bits back into one boolean each: restrictions of 5 give true for bit 4
    // and false for bit 2.
    for (auto [key, restriction] : securityAttributes)
        attributes.set(key, (_securityPolicy.restrictions & restriction) != 0);
    return attributes;
}

std::shared_ptr<LVMovieMediaHelper> LVMovie_OxilMedia::copyForParent(const std::shared_ptr<LVMovie>& parent)
{
    // The copy opens the URL afresh instead of sharing the player. As the attributes don't mention
    // activity or waiting, both count as on, so this returns only when the copy is ready or has
    // failed. After `tearDown` there is nothing to copy, and the answer is null.
    auto copy = oxilPlayer() ? initWithAttributes(attributesForReopening(), parent) : nullptr;
    if (copy)
        copy->copyStateFromMediaHelper(*this);
    return copy;
}

void LVMovie_OxilMedia::copyStateFromMediaHelper(LVMovieMediaHelper& other)
{
    setMuted(other.isMuted());
    setVolume(other.volume());
    setLoops(other.loops());
    setLoopsBackAndForth(other.loopsBackAndForth());
    setApertureMode(other.apertureMode());
    setCurrentTime(other.currentTime());
    // Last, so that the copy of a muted movie is never heard.
    setRate(other.rate());
}

// The engine

std::shared_ptr<OxilPlayer> LVMovie_OxilMedia::oxilPlayer() const
{
    // The copied pointer keeps the player alive for the caller even if `tearDown` empties
    // `_engine` right after.
    std::scoped_lock lock(_mutex);
    return _engine.player;
}

std::shared_ptr<OxilPlaybackItem> LVMovie_OxilMedia::oxilPlaybackItem() const
{
    auto player = oxilPlayer();
    return player ? player->playbackItem() : nullptr;
}

std::shared_ptr<OxilPlaybackItem> LVMovie_OxilMedia::loadedItem() const
{
    // Relies on the load states being numbered in order of progress.
    return _loadState >= LVMovieLoadStateLoaded ? oxilPlaybackItem() : nullptr;
}

std::shared_ptr<TLTimebase> LVMovie_OxilMedia::_timebase() const
{
    auto item = oxilPlaybackItem();
    return item ? item->timebase() : nullptr;
}

void LVMovie_OxilMedia::_setVisualContext(const std::shared_ptr<OxilVisualContext>& visualContext)
{
    if (auto player = oxilPlayer())
        player->setVisualContext(visualContext);
}

bool LVMovie_OxilMedia::usesVisualContext()
{
    std::scoped_lock lock(_mutex);
    return _engine.renderHelper != nullptr;
}

void LVMovie_OxilMedia::_createRenderHelperIfNecessary()
{
    if (usesVisualContext() || !oxilPlayer())
        return;
    // Built outside the lock, because its constructor calls back into `_timebase()` and
    // `_setVisualContext()`, which lock `_mutex` themselves.
    auto renderHelper = std::make_shared<LVMovieOxilVisualContextRenderHelper>(*this);
    std::scoped_lock lock(_mutex);
    _engine.renderHelper = std::move(renderHelper);
}

void LVMovie_OxilMedia::addImageConsumerNoNotify(const std::shared_ptr<LVImageConsumer>& consumer)
{
    // A movie that isn't a stream gets its visual context only here, when a consumer first wants
    // images.
    _createRenderHelperIfNecessary();
    Base::addImageConsumerNoNotify(consumer);
}

} // namespace lumavex

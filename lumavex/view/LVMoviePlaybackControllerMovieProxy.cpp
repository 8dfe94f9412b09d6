/*
 * Keeps a cached copy of a movie's playback state and shares one proxy per movie through a table
 * of weak references. Setters pass their request to the movie; its notices come back to handlers
 * that compare the news with the cached value and announce real changes. The rate differs during a
 * scrub: the movie stands still while the nominal rate remembers what to resume. Sleep prevention
 * is counted twice, per proxy and then for the whole process, where the desktop's assertion is
 * held. Creation takes two steps, construction and then listening, and destruction ends the
 * listening first.
 */
#include <lumavex/view/LVMoviePlaybackControllerMovieProxy.h>

#include <lumavex/movie/LVMovie.h>
#include <lumavex/movie/LVMovieConstants.h>
#include <lumavex/platform/base/ZKException.h>
#include <lumavex/platform/base/ZKNotificationCenter.h>
#include <lumavex/platform/window/SleepInhibitor.h>
#include <lumavex/platform/window/ZKWorkspace.h>
#include <lumavex/view/PlaybackControllerKeys.h>

#include <cmath>

namespace lumavex {
namespace {

using Proxy = LVMoviePlaybackControllerMovieProxy;

constexpr std::string_view systemSleepReason = "LVMoviePlaybackController playing a movie.";
constexpr std::string_view displaySleepReason = "LVMoviePlaybackController playing a movie with video.";

/// The movies whose proxies exist. Neither side is kept alive: a proxy keeps its movie, and leaves the table when
/// it goes.
std::map<const LVMovie*, std::weak_ptr<Proxy>>& proxyTable()
{
    // Allocated once and never destroyed, so a proxy that goes away while the process exits can
    // still look itself up here.
    static auto& table = *new std::map<const LVMovie*, std::weak_ptr<Proxy>>;
    return table;
}

/// How many proxies of the process want each kind of sleep kept away, and the desktop's hold on it.
struct SleepPrevention {
    int count = 0;
    Subscription assertion;
};

// Like the proxy table, both counters are left undestroyed, because proxies may still lower them
// during exit.
SleepPrevention& systemSleepPrevention()
{
    static auto& prevention = *new SleepPrevention;
    return prevention;
}

SleepPrevention& displaySleepPrevention()
{
    static auto& prevention = *new SleepPrevention;
    return prevention;
}

// Going from 0 to 1 takes the assertion; going from 1 to 2 only counts, since one assertion serves
// every proxy in the process.
void raise(SleepPrevention& prevention, SleepInhibitor::Kind kind, std::string_view reason)
{
    if (++prevention.count != 0 && !prevention.assertion)
        prevention.assertion = SleepInhibitor::shared().prevent(kind, std::string(reason));
}

// Pairs with one earlier raise. From 2 to 1 the assertion stays, and from 1 to 0 it is released.
void lower(SleepPrevention& prevention)
{
    if (--prevention.count == 0)
        prevention.assertion.reset();
}

/// Streams have no rate but their own.
bool canChangePlayingRateOfType(Tetrakind type)
{
    // A movie whose type is 0 is treated like a stream: its rate can't be changed.
    return type != 0 && type != LVMovieTypeLiveStream && type != LVMovieTypeStoredStream;
}

} // namespace

std::shared_ptr<Proxy> Proxy::proxyForMovie(const std::shared_ptr<LVMovie>& movie)
{
    if (!movie)
        return nullptr;
    // The lookup adds an empty entry for a new movie, so a movie never seen and one whose proxy is
    // gone both give a null lock and take the same path below.
    auto& entry = proxyTable()[movie.get()];
    auto proxy = entry.lock();
    if (!proxy) {
        proxy = initWithMovie(movie);
        entry = proxy;
    }
    return proxy;
}

std::shared_ptr<Proxy> Proxy::initWithMovie(const std::shared_ptr<LVMovie>& movie)
{
    if (!movie)
        return nullptr;
    auto proxy = std::make_shared<Proxy>(Private {}, movie);
    // Listening waits until a shared_ptr owns the proxy, because inside the constructor no weak
    // reference to it could be had for the handlers.
    proxy->listenToMovie();
    return proxy;
}

Proxy::LVMoviePlaybackControllerMovieProxy(Private, const std::shared_ptr<LVMovie>& movie)
{
    // The base's setter is named outright, and the flag goes up right after it: from then on the
    // override refuses every new target.
    LVKeyValueProxy::setTarget(movie);
    _isInitialized = true;

    // The first values are stored without announcing anything, as nobody can observe the proxy
    // yet. The status string has no first value here; it comes only with a notice.
    _duration = movie->duration();
    _currentTime = movie->currentTime();
    _playbackRange = movie->playbackRange();
    _naturalSize = movie->naturalSize();
    _nominalRate = movie->rate();
    _volume = std::fabs(movie->volume());
    _isMuted = movie->isMuted();
    _availableRanges = movie->attributeForKey(LVMovieAvailableRangesAttribute).arrayValue();
    _loadedRanges = movie->attributeForKey(LVMovieLoadedRangesAttribute).arrayValue();
    _canChangeVolume = movie->hasAudio();
    _canChangePlayingRate = canChangePlayingRateOfType(movie->movieType());
    // Any rate but 0 counts as playing at this point, so a movie found running at 2.0 is playing,
    // although a change from 1.0 to 2.0 later on would not be.
    _isPlaying = _nominalRate != 0;
}

void Proxy::listenToMovie()
{
    auto& center = ZKNotificationCenter::defaultCenter();
    const LVMovie* sender = movie().get();
    // Registers a handler for notices sent by this movie alone and keeps the subscription, so that
    // clearing the vector ends them all.
    auto on = [&](std::string_view name, auto handler) {
        _movieObservations.push_back(center.addObserver(name, sender, weakly(this, handler)));
    };
    for (auto name : {LVMovieLoadStateDidChangeNotification, LVMovieEditedNotification}) {
        on(name, &Proxy::movieDurationDidChange);
        on(name, &Proxy::movieCanChangeVolumeDidChange);
        on(name, &Proxy::movieCanChangePlayingRateDidChange);
        // After the duration: a movie that plays before it knows its length is kept awake once it does.
        on(name, &Proxy::syncIdleSleepAssertions);
    }
    on(LVMovieNaturalSizeDidChangeNotification, &Proxy::movieNaturalSizeDidChange);
    on(LVMovieTimeDidChangeNotification, &Proxy::movieTimeDidChange);
    on(LVMovieRateDidChangeNotification, &Proxy::movieRateDidChange);
    on(LVMovieVolumeDidChangeNotification, &Proxy::movieVolumeDidChange);
    on(LVMovieMutedDidChangeNotification, &Proxy::movieMutedDidChange);
    // The two range notices share one method; each hands over the attribute to read, the key to
    // announce and the field to compare, and these three must belong together.
    on(LVMovieAvailableRangesDidChangeNotification, [](Proxy& proxy) {
        proxy.movieRangesDidChange(LVMovieAvailableRangesAttribute, "availableRanges", proxy._availableRanges);
    });
    on(LVMovieLoadedRangesDidChangeNotification, [](Proxy& proxy) {
        proxy.movieRangesDidChange(LVMovieLoadedRangesAttribute, "loadedRanges", proxy._loadedRanges);
    });
    on(LVMovieStatusStringPostedNotification, [](Proxy& proxy, const ZKNotification& notification) {
        proxy.movieStatusStringDidChange(notification.userInfo[LVMovieStatusStringNotificationParameter]);
    });

    // Both halves of the movie's own change are passed on without storing anything. That is enough
    // because currentTime() asks the movie, so observers read the live value.
    _movieObservations.push_back(
        movie()->observe("currentTime", {.prior = true}, weakly(this, [](Proxy& proxy, const KeyChange& change) {
            if (change.isPrior)
                proxy.willChangeValueForKey("currentTime");
            else
                proxy.didChangeValueForKey("currentTime");
        })));
    _movieObservations.push_back(
        movie()->observe("playbackRange", {}, weakly(this, &Proxy::moviePlaybackRangeDidChange)));
}

Proxy::~LVMoviePlaybackControllerMovieProxy()
{
    // Goes first so that no notice reaches a proxy that is partly torn down.
    _movieObservations.clear();
    // The process-wide counts outlive the proxy. A request left behind here would keep the machine
    // awake after the movie is gone.
    giveBackSleepPrevention();
    stopListeningToSessionResignActive();
    auto& table = proxyTable();
    // The entry is removed only if its weak reference has expired, which is already so when the
    // shared proxy itself is being destroyed. A separate proxy from initWithMovie finds the shared
    // one still alive and leaves its entry alone.
    if (auto entry = table.find(movie().get()); entry != table.end() && entry->second.expired())
        table.erase(entry);
    _isInitialized = false;
    // The target goes last, since the table lookup above needs the movie's address.
    clearTargetSilently();
}

// The unchecked cast holds because the constructor sets an LVMovie and setTarget lets nothing
// replace it.
std::shared_ptr<LVMovie> Proxy::movie() const { return std::static_pointer_cast<LVMovie>(target()); }

void Proxy::setTarget(std::shared_ptr<ZKObject> target)
{
    // Once construction is over this throws for every argument, null and the present movie
    // included.
    if (_isInitialized)
        throw ZKException(ZKGenericException, "Attempt to change the target of a LVMoviePlaybackControllerMovieProxy.");
    LVKeyValueProxy::setTarget(std::move(target));
}

const KeyTable& Proxy::keyTable() const
{
    // Built on the first call and shared by all proxies, with the base's table as its parent. The
    // dependent keys have no announcement of their own in the handlers; they follow the keys they
    // name. "currentTimeInRange" is for writing, and reading it gives an empty value.
    static const KeyTable table(&LVKeyValueProxy::keyTable(),
        {
            timeKey("duration", &Proxy::duration),
            timeKey("currentTime", &Proxy::currentTime, &Proxy::setCurrentTime),
            {"currentTimeInRange", [](ZKObject&) { return Value(); },
                [](ZKObject& proxy, const Value& range) {
                    static_cast<Proxy&>(proxy).setCurrentTimeInRange(range.to<LVTimeRange>());
                }},
            key("playbackRange", &Proxy::playbackRange, &Proxy::setPlaybackRange),
            timeKey("playbackRangeDuration", &Proxy::playbackRangeDuration).dependingOn({"playbackRange"}),
            timeKey("playbackRangeCurrentTime", &Proxy::playbackRangeCurrentTime, &Proxy::setPlaybackRangeCurrentTime)
                .dependingOn({"playbackRange", "currentTime"}),
            timeKey("playbackRangeRemainingTime", &Proxy::playbackRangeRemainingTime)
                .dependingOn({"playbackRange", "currentTime"}),
            key("rate", &Proxy::rate, &Proxy::setRate),
            key("naturalSize", &Proxy::naturalSize),
            key("volume", &Proxy::volume, &Proxy::setVolume),
            key("muted", &Proxy::isMuted, &Proxy::setMuted),
            key("canChangeVolume", &Proxy::canChangeVolume),
            key("canChangePlayingRate", &Proxy::canChangePlayingRate),
            key("availableRanges", &Proxy::availableRanges),
            key("loadedRanges", &Proxy::loadedRanges),
            key("statusString", &Proxy::statusString),
            key("playing", &Proxy::isPlaying, &Proxy::setPlaying),
        });
    return table;
}

// Times

LVTime Proxy::currentTime() const { return movie()->currentTime(); }
// This and the setters for the range, volume and muting leave the cached fields alone. The fields
// follow when the movie reports the change, so a request that the movie turns down is never
// announced as done.
void Proxy::setCurrentTime(LVTime time) { movie()->setCurrentTime(time); }
void Proxy::setCurrentTimeInRange(LVTimeRange range) { movie()->setCurrentTimeInRange(range); }
void Proxy::setPlaybackRange(LVTimeRange range) { movie()->setPlaybackRange(range); }
// Counts from the start of the playback range. With a range that starts at 10 s and a movie at 25
// s this gives 15 s, and setting 15 s below moves the movie back to 25 s.
LVTime Proxy::playbackRangeCurrentTime() const { return LVTimeDecrement(currentTime(), _playbackRange.time); }
void Proxy::setPlaybackRangeCurrentTime(LVTime time) { setCurrentTime(LVTimeIncrement(time, _playbackRange.time)); }
LVTime Proxy::playbackRangeRemainingTime() const
{
    // For a range from 10 s to 40 s and a movie at 25 s, 15 s remain. Nothing is clamped, so a
    // time past the end gives a negative result.
    return LVTimeDecrement(LVTimeRangeEnd(_playbackRange), currentTime());
}

// Sound

void Proxy::setVolume(float volume)
{
    // NaN and infinite volumes are dropped before they reach the movie.
    if (std::isfinite(volume))
        movie()->setVolume(volume);
}
void Proxy::setMuted(bool muted) { movie()->setMuted(muted); }

// Rate

void Proxy::setRate(double rate)
{
    // During a scrub the movie must stay at rest, so the new rate is only noted and announced;
    // stopScrubbing applies it.
    if (_isScrubbing)
        updateNominalRate(rate);
    else
        movie()->setRate(float(rate));
}

// Playing means normal speed: setting it to true asks for 1.0 even if the movie was scanning at
// 2.0.
void Proxy::setPlaying(bool playing) { setRate(playing ? 1.0 : 0.0); }

// Decides "playing" from the old and the new rate together. From 0 to 2.0 it becomes true, from
// 1.0 to 2.0 false, and from 2.0 to 3.0 it stays as it was, since none of the tests matches.
void Proxy::updateNominalRate(double rate)
{
    if (rate == _nominalRate)
        return;
    // Normal play, and scanning from rest, count as playing; scanning away from normal play doesn't.
    bool playing = _isPlaying;
    // The order of the tests matters.
    // NOLINTBEGIN(bugprone-branch-clone)
    if (rate == 0)
        playing = false;
    else if (rate == 1.0 || _nominalRate == 0)
        playing = true;
    else if (_nominalRate == 1.0)
        playing = false;
    // NOLINTEND(bugprone-branch-clone)
    if (playing != _isPlaying) {
        // Each change has a block of its own, so the one to "playing" is finished before the rate
        // is touched.
        ChangingKey change(*this, "playing");
        _isPlaying = playing;
    }
    {
        ChangingKey change(*this, "rate");
        _nominalRate = rate;
    }
    // Has to follow the assignment, because the sleep decision reads the nominal rate.
    syncIdleSleepAssertions();
}

// Scrubbing

void Proxy::beginScrubbing()
{
    // At the largest count a further request is ignored, so that the counter can't overflow.
    if (_scrubCount == INT16_MAX)
        return;
    // With two controllers scrubbing the count goes 0, 1, 2 and only the first step pauses the
    // movie; on the way back only the step from 1 to 0 resumes it.
    if (_scrubCount++ == 0)
        startScrubbing();
}

void Proxy::endScrubbing()
{
    if (_scrubCount <= 0)
        return;
    if (_scrubCount-- == 1)
        stopScrubbing();
}

void Proxy::startScrubbing()
{
    if (_isScrubbing)
        return;
    // Must be set before the movie is stopped. The rate notice that follows is then ignored by
    // movieRateDidChange, and the nominal rate survives for the resume.
    _isScrubbing = true;
    movie()->setRate(0);
}

void Proxy::stopScrubbing()
{
    if (!_isScrubbing)
        return;
    const LVTime now = movie()->currentTime();
    // A scrub that ends where the movie can't go on in its direction doesn't restart it. With a
    // duration of 60 s, a nominal rate of 1.0 and a time of 60 s, the proxy takes over the movie's
    // actual rate instead, normally the 0 set by startScrubbing, and "playing" turns false.
    const bool isAtStart = _nominalRate < 0 && LVTimeCompare(now, LVZeroTime) <= 0;
    const bool isAtEnd = _nominalRate > 0 && LVTimeCompare(now, _duration) >= 0;
    if (isAtStart || isAtEnd)
        updateNominalRate(movie()->rate());
    else if (std::isfinite(_nominalRate))
        movie()->setRate(float(_nominalRate));
    // Cleared last, so a rate notice sent during the resume is still ignored; the nominal rate
    // already holds that value.
    _isScrubbing = false;
}

// Sleep

void Proxy::preventIdleSleepWhilePlaying()
{
    if (_preventIdleSleepCount == INT16_MAX)
        return;
    if (_preventIdleSleepCount++ == 0)
        syncIdleSleepAssertions();
}

void Proxy::allowIdleSleepWhilePlaying()
{
    if (_preventIdleSleepCount <= 0)
        return;
    // Only the last request given back can change the outcome, so the assertions are looked at
    // again just on the step from 1 to 0.
    if (_preventIdleSleepCount-- == 1)
        syncIdleSleepAssertions();
}

// Compares what is wanted now with what this proxy already holds, so it can be called after any
// change and adds at most one to each process-wide count. A playing movie of 60 s without a
// picture keeps only the system awake; with a 640 by 480 picture it keeps the display awake too.
void Proxy::syncIdleSleepAssertions()
{
    const bool systemWanted
        = _preventIdleSleepCount > 0 && _nominalRate != 0 && LVTimeCompare(_duration, LVZeroTime) != 0;
    const bool displayWanted = systemWanted && _naturalSize.width > 0 && _naturalSize.height > 0;
    if (_disabledIdleSystemSleep != systemWanted) {
        if (systemWanted)
            raise(systemSleepPrevention(), SleepInhibitor::Kind::IdleSystemSleep, systemSleepReason);
        else
            enableIdleSystemSleep();
        _disabledIdleSystemSleep = systemWanted;
    }
    if (_disabledIdleDisplaySleep != displayWanted) {
        if (displayWanted)
            raise(displaySleepPrevention(), SleepInhibitor::Kind::IdleDisplaySleep, displaySleepReason);
        else
            enableIdleDisplaySleep();
        _disabledIdleDisplaySleep = displayWanted;
    }
}

void Proxy::giveBackSleepPrevention()
{
    // The exchange clears the flag as it tests it, so each raise is matched by one lower even if
    // this runs twice.
    if (std::exchange(_disabledIdleSystemSleep, false))
        enableIdleSystemSleep();
    if (std::exchange(_disabledIdleDisplaySleep, false))
        enableIdleDisplaySleep();
}

// These touch only the process-wide counts. The proxy's own flags are for the caller to update, as
// the two methods above do.
void Proxy::enableIdleSystemSleep() { lower(systemSleepPrevention()); }
void Proxy::enableIdleDisplaySleep() { lower(displaySleepPrevention()); }

// The user's session

void Proxy::enablePauseWhenSessionResignsActive()
{
    if (_pauseWhenInactiveCount == INT16_MAX)
        return;
    if (_pauseWhenInactiveCount++ == 0)
        startListeningToSessionResignActive();
}

void Proxy::disablePauseWhenSessionResignsActive()
{
    if (_pauseWhenInactiveCount <= 0)
        return;
    if (_pauseWhenInactiveCount-- == 1)
        stopListeningToSessionResignActive();
}

void Proxy::startListeningToSessionResignActive()
{
    // Guards against registering twice, which would send the pause twice for one event.
    if (!_sessionObservations.empty())
        return;
    auto& center = ZKWorkspace::notificationCenter();
    // The pause goes through the "rate" key. If it comes during a scrub it sets the nominal rate
    // to 0, so the end of the scrub doesn't start the movie again. Nothing here resumes play when
    // the session returns.
    auto pause = weakly(this, [](Proxy& proxy) { proxy.setValue(0.0, "rate"); });
    _sessionObservations.push_back(center.addObserver(ZKWorkspaceSessionDidResignActiveNotification, nullptr, pause));
    _sessionObservations.push_back(center.addObserver(ZKWorkspaceWillSleepNotification, nullptr, pause));
}

void Proxy::stopListeningToSessionResignActive() { _sessionObservations.clear(); }

// What the movie tells

void Proxy::moviePlaybackRangeDidChange()
{
    // Reached both from the observed key and from movieDurationDidChange, so one edit may lead
    // here more than once; the comparison keeps the repeats quiet.
    const LVTimeRange range = movie()->playbackRange();
    if (LVEqualTimeRanges(range, _playbackRange))
        return;
    ChangingKey change(*this, "playbackRange");
    _playbackRange = range;
}

void Proxy::movieDurationDidChange()
{
    // A movie that doesn't know its length yet is given the indefinite time.
    const LVTime duration = movie()->hasDuration() ? movie()->duration() : LVIndefiniteTime;
    if (LVTimeCompare(duration, _duration) != 0) {
        ChangingKey change(*this, "duration");
        _duration = duration;
    }
    // Runs even if the duration stayed the same, since the playback range may have changed by
    // itself.
    moviePlaybackRangeDidChange();
}

void Proxy::movieCanChangeVolumeDidChange()
{
    storeIfChanged(*this, _canChangeVolume, movie()->hasAudio(), "canChangeVolume");
}

void Proxy::movieCanChangePlayingRateDidChange()
{
    storeIfChanged(
        *this, _canChangePlayingRate, canChangePlayingRateOfType(movie()->movieType()), "canChangePlayingRate");
}

void Proxy::movieNaturalSizeDidChange()
{
    // A picture that turns up, or goes, changes whether the display is kept awake.
    if (storeIfChanged(*this, _naturalSize, movie()->naturalSize(), "naturalSize"))
        syncIdleSleepAssertions();
}

void Proxy::movieTimeDidChange()
{
    // The stored time serves only to tell whether this notice brings a new one; currentTime()
    // doesn't read it.
    const LVTime now = movie()->currentTime();
    if (LVTimeCompare(now, _currentTime) == 0)
        return;
    ChangingKey change(*this, "currentTime");
    _currentTime = now;
}

void Proxy::movieRateDidChange()
{
    // While scrubbing, the movie's rate is the pause made by the proxy and not what the user asked
    // for.
    if (!_isScrubbing)
        updateNominalRate(movie()->rate());
}

// Only the magnitude counts: a change from -0.5 to 0.5 is not announced.
void Proxy::movieVolumeDidChange() { storeIfChanged(*this, _volume, std::fabs(movie()->volume()), "volume"); }
void Proxy::movieMutedDidChange() { storeIfChanged(*this, _isMuted, movie()->isMuted(), "muted"); }

void Proxy::movieRangesDidChange(std::string_view attribute, std::string_view key, Array& cached)
{
    storeIfChanged(*this, cached, movie()->attributeForKey(attribute).arrayValue(), key);
}

void Proxy::movieStatusStringDidChange(const Value& text)
{
    storeIfChanged(*this, _statusString, text.as<std::string>(), "statusString");
}

} // namespace lumavex

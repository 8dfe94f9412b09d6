/*
 * Puts a selection's own current time, remaining time and requests in front of a movie proxy that
 * others may share. Key-value writes pass through to the proxy and the movie, and the change comes
 * back through the observed "currentTime", where a scrub may begin and the change is announced
 * again. With a positive update frequency, a timer refreshes a stored time instead of leaving
 * readers to ask the movie. The sleep, session and scrub requests are held at the present proxy,
 * so changing the target must give them back there before taking them at the next one.
 */
#include <lumavex/view/LVMoviePlaybackControllerSelection.h>

#include <lumavex/hud/LVHUDTimerAdditions.h>
#include <lumavex/movie/LVMovie.h>
#include <lumavex/platform/base/ZKException.h>
#include <lumavex/platform/base/ZKRunLoop.h>
#include <lumavex/platform/ui/ZKApplication.h>
#include <lumavex/platform/ui/ZKBindable.h>
#include <lumavex/view/LVMoviePlaybackControllerMovieProxy.h>
#include <lumavex/view/PlaybackControllerKeys.h>

#include <cmath>

namespace lumavex {
namespace {

using Selection = LVMoviePlaybackControllerSelection;

/// However fast the movie plays and however often it is asked, a refresh leaves the run loop time for the rest.
constexpr double minimumTimerInterval = 1.0 / 100;

/// The event that ends a drag; a control that sends its value only then doesn't scrub.
bool endsTracking(const std::optional<ZKEvent>& event)
{
    constexpr auto endGesture = ZKEventType(20);
    // Without a current event the answer is false, so a write made outside event handling can
    // still begin a scrub.
    return event
        && (event->type == ZKEventType::LeftMouseUp || event->type == ZKEventType::RightMouseUp
            || event->type == ZKEventType::OtherMouseUp || event->type == endGesture);
}

} // namespace

Selection::~LVMoviePlaybackControllerSelection()
{
    // The run loop has the timer as well, so dropping the pointer alone wouldn't stop it.
    if (_currentTimeTimer)
        _currentTimeTimer->invalidate();
    // The base can't reach the override below, so the requests that this selection holds go back here.
    _onTargetCurrentTime.reset();
    // The observations end before the scrub is given back, as that may restart the movie and
    // change its rate while this object is being destroyed.
    _onTargetRate.reset();
    giveBackRequests();
    clearTargetSilently();
}

const KeyTable& Selection::keyTable() const
{
    // Only these keys are the selection's own; others are left to the base. "remainingTime" can't
    // be set, and it follows both the time and the duration.
    static const KeyTable table(&LVKeyValueProxy::keyTable(),
        {
            {"currentTime", [](ZKObject& selection) { return static_cast<Selection&>(selection).currentTime(); },
                [](ZKObject& selection, const Value& time) {
                    static_cast<Selection&>(selection).setCurrentTime(time);
                }},
            KeyTable::Key {
                "remainingTime", [](ZKObject& selection) { return static_cast<Selection&>(selection).remainingTime(); }}
                .dependingOn({"currentTime", "duration"}),
        });
    return table;
}

LVMoviePlaybackControllerMovieProxy* Selection::movieProxy() const
{
    // Null without a movie. The unchecked cast relies on setTarget, which refuses any other kind
    // of target.
    return static_cast<LVMoviePlaybackControllerMovieProxy*>(target().get());
}

std::shared_ptr<LVMovie> Selection::movie() const { return movieProxy() ? movieProxy()->movie() : nullptr; }

void Selection::setMovie(const std::shared_ptr<LVMovie>& movie)
{
    setTarget(LVMoviePlaybackControllerMovieProxy::proxyForMovie(movie));
    // setTarget leaves the timer alone, so it is matched here to the new movie's rate, or stopped
    // if there is no movie.
    updateCurrentTimeTimer();
}

Value Selection::valueForKey(std::string_view key)
{
    return target() ? LVKeyValueProxy::valueForKey(key) : ZKNoSelectionMarker();
}

void Selection::setValue(const Value& value, std::string_view key)
{
    // Marks changes that come from a key-value write, which may begin a scrub, unlike ordinary
    // playback or a direct call of setCurrentTime. It is a depth and not a flag because writes can
    // nest, and the catch keeps it balanced when one throws.
    ++_setValueForKeyDepth;
    try {
        LVKeyValueProxy::setValue(value, key);
    } catch (...) {
        --_setValueForKeyDepth;
        throw;
    }
    --_setValueForKeyDepth;
}

// The current time

Value Selection::currentTime()
{
    if (!target())
        return ZKNoSelectionMarker();
    // Periodic readers get the time last stored, so what they read agrees with what was last
    // announced.
    if (_isPeriodic)
        return LVMoviePlaybackControllerTimeValue::valueWithLVTime(_currentTime);
    return LVMoviePlaybackControllerTimeValue::valueWithLVTime(LVTimeValue(target()->valueForKey("currentTime")));
}

void Selection::setCurrentTime(const Value& value)
{
    if (!target())
        return;
    const LVTime time = LVTimeValue(value);
    if (LVTimeIsIndefinite(time))
        return;
    const double interval = 1 / _currentTimeUpdateFrequency;
    // A frequency of 0 gives an infinite interval and so an exact seek. Time zero is always sought
    // exactly too, as a window around it would begin before the movie does.
    if (interval != 0 && std::isfinite(interval) && LVTimeCompare(time, LVZeroTime) != 0) {
        // A window as wide as one refresh, around the time: the movie may land anywhere in it that is quick to reach.
        const LVTime start = LVTimeDecrement(time, LVMakeTimeWithTimeInterval(interval / 2));
        // With a frequency of 10 the interval is 0.1 s, so asking for 5 s allows anything from
        // 4.95 s to 5.05 s.
        target()->setValue(LVMakeTimeRange(start, LVMakeTimeWithTimeInterval(interval)), "currentTimeInRange");
    } else {
        target()->setValue(LVMoviePlaybackControllerTimeValue::valueWithLVTime(time), "currentTime");
    }
}

Value Selection::remainingTime()
{
    if (!target())
        return ZKNoSelectionMarker();
    // Uses the selection's own current time, so with periodic updates both keys move together: at
    // 25 s of 60 s, 35 s remain.
    return LVMoviePlaybackControllerTimeValue::valueWithLVTime(
        LVTimeDecrement(LVTimeValue(valueForKey("duration")), LVTimeValue(currentTime())));
}

// Periodic updates

void Selection::setCurrentTimeUpdateFrequency(double frequency)
{
    if (frequency == _currentTimeUpdateFrequency)
        return;
    _currentTimeUpdateFrequency = frequency;
    // Has to come before the refresh below, which does nothing unless updates are periodic. The
    // refresh is needed because the stored time isn't kept up while the time is read live.
    _isPeriodic = frequency > 0;
    updateCurrentTime();
    updateCurrentTimeTimer();
}

std::optional<double> Selection::currentTimeTimerInterval() const
{
    return _currentTimeTimer ? std::optional(_currentTimeTimer->timeInterval()) : std::nullopt;
}

double Selection::effectiveUpdateInterval() const
{
    const Value rate = target() ? target()->valueForKey("rate") : Value();
    if (rate.isNil())
        return std::nan("");
    // The frequency counts movie time and the timer runs in real time, so the rate comes in: a
    // frequency of 10 at a rate of 2 gives 0.05 s, and at -0.5 gives 0.2 s. A stopped movie gives
    // infinity.
    return 1 / std::fabs(rate.doubleValue() * _currentTimeUpdateFrequency);
}

void Selection::updateCurrentTimeTimer()
{
    const double interval = _isPeriodic && target() ? effectiveUpdateInterval() : INFINITY;
    if (_currentTimeTimer) {
        // An unchanged interval keeps the running timer, so repeated calls don't put off its next
        // refresh. NaN equals nothing, so it always ends the timer.
        if (_currentTimeTimerInterval == interval)
            return;
        std::exchange(_currentTimeTimer, nullptr)->invalidate();
    }
    // No timer runs for a movie at rest, without a rate or without a target.
    if (std::isnan(interval) || std::isinf(interval))
        return;
    // Stores the interval before the lower limit is applied, because that is what the comparison
    // above sees next time. A frequency of 100 at a rate of 2 stores 0.005 s, while the timer runs
    // at 0.01 s.
    _currentTimeTimerInterval = interval;
    _currentTimeTimer = timerWithTimeInterval(
        std::max(interval, minimumTimerInterval), weak(this),
        [](ZKObject& selection, ZKTimer&) { static_cast<Selection&>(selection).updateCurrentTime(); }, true);
    ZKRunLoop::currentRunLoop()->add(_currentTimeTimer, ZKRunLoopCommonModes);
}

void Selection::updateCurrentTime()
{
    if (!_isPeriodic || !target())
        return;
    const LVTime now = LVTimeValue(target()->valueForKey("currentTime"));
    if (LVTimeCompare(now, _currentTime) == 0)
        return;
    ChangingKey change(*this, "currentTime");
    _currentTime = now;
}

// Called before and after each change of the proxy's time. The scrub begins in the first call, so
// the movie is paused before it moves. Live readers get both halves passed on; periodic ones get a
// single announcement after the change, together with the new stored time.
void Selection::targetCurrentTimeChanged(bool isPrior)
{
    if (isPrior && _setValueForKeyDepth > 0)
        startScrubbingIfAppropriate();
    if (!_isPeriodic) {
        if (isPrior)
            willChangeValueForKey("currentTime");
        else
            didChangeValueForKey("currentTime");
    } else if (!isPrior) {
        // Jumps show at once, between the timer's refreshes.
        ChangingKey change(*this, "currentTime");
        _currentTime = target() ? LVTimeValue(target()->valueForKey("currentTime")) : LVIndefiniteTime;
    }
}

// Scrubbing

void Selection::startScrubbingIfAppropriate()
{
    // One drag sends many changes, but only the first may take a scrub, since only one is given
    // back.
    if (!_automaticallyScrubs || _isScrubbing || !movieProxy())
        return;
    if (endsTracking(ZKApplication::sharedApplication().currentEvent()))
        return;
    // Set before the proxy is called, so a time change caused by the pause can't take a second
    // scrub.
    _isScrubbing = true;
    movieProxy()->beginScrubbing();
    // Performs wait while a control tracks the mouse in its own mode, so this comes once the drag is over.
    ZKRunLoop::currentRunLoop()->perform(
        weakly(this, &Selection::stopScrubbing), {ZKDefaultRunLoopMode, ZKModalPanelRunLoopMode});
}

void Selection::stopScrubbing()
{
    // Clears the flag even if the movie has gone meanwhile, so that a later movie isn't paused for
    // a drag that is over.
    if (!std::exchange(_isScrubbing, false))
        return;
    if (movieProxy())
        movieProxy()->endScrubbing();
}

// Requests that move with the movie

void Selection::setAutomaticallyPreventsIdleSleep(bool flag)
{
    // Setting the same value again must not add a request, or the proxy's count would never return
    // to 0.
    if (flag == _automaticallyPreventsIdleSleep)
        return;
    _automaticallyPreventsIdleSleep = flag;
    // Without a movie only the flag changes; setTarget makes the request when a movie arrives.
    if (auto* proxy = movieProxy())
        flag ? proxy->preventIdleSleepWhilePlaying() : proxy->allowIdleSleepWhilePlaying();
}

void Selection::setAutomaticallyPauseWhenSessionResignsActive(bool flag)
{
    if (flag == _automaticallyPauseWhenSessionResignsActive)
        return;
    _automaticallyPauseWhenSessionResignsActive = flag;
    if (auto* proxy = movieProxy())
        flag ? proxy->enablePauseWhenSessionResignsActive() : proxy->disablePauseWhenSessionResignsActive();
}

void Selection::giveBackRequests()
{
    // Must run while the old proxy is still the target. The flags stay as they are, because
    // setTarget reads them to make the same requests of the next proxy.
    auto* proxy = movieProxy();
    if (!proxy)
        return;
    if (_automaticallyPreventsIdleSleep)
        proxy->allowIdleSleepWhilePlaying();
    if (_automaticallyPauseWhenSessionResignsActive)
        proxy->disablePauseWhenSessionResignsActive();
    if (_isScrubbing)
        proxy->endScrubbing();
}

void Selection::setTarget(std::shared_ptr<ZKObject> target)
{
    if (target == this->target())
        return;
    // Checked before anything changes, so a refused target leaves the selection as it was. Null is
    // accepted and means no movie.
    if (target && !std::dynamic_pointer_cast<LVMoviePlaybackControllerMovieProxy>(target))
        throw ZKException(ZKInvalidArgumentException, "The target of a selection is the proxy of a movie");
    // Observation ends first, so the old movie's resume after a scrub isn't taken for news about
    // the new one.
    _onTargetCurrentTime.reset();
    _onTargetRate.reset();
    giveBackRequests();
    LVKeyValueProxy::setTarget(std::move(target));

    willChangeValueForKey("currentTime");
    willChangeValueForKey("remainingTime");
    if (auto* proxy = movieProxy()) {
        _currentTime = LVTimeValue(proxy->valueForKey("currentTime"));
        if (_automaticallyPreventsIdleSleep)
            proxy->preventIdleSleepWhilePlaying();
        if (_automaticallyPauseWhenSessionResignsActive)
            proxy->enablePauseWhenSessionResignsActive();
        // A drag that outlasts the change of movie goes on with the new one, and the stopScrubbing
        // already waiting ends it there.
        if (_isScrubbing)
            proxy->beginScrubbing();
        _onTargetCurrentTime = proxy->observe(
            "currentTime", {.prior = true}, weakly(this, [](Selection& selection, const KeyChange& change) {
                selection.targetCurrentTimeChanged(change.isPrior);
            }));
        // The timer's interval depends on the rate, so a change from 1 to 2 halves it and a change
        // to 0 stops the timer. The time is refreshed first, so the moment at which the movie
        // stops is still shown.
        _onTargetRate = proxy->observe("rate", {}, weakly(this, [](Selection& selection) {
            selection.updateCurrentTime();
            selection.updateCurrentTimeTimer();
        }));
    } else {
        _currentTime = LVIndefiniteTime;
    }
    didChangeValueForKey("currentTime");
    didChangeValueForKey("remainingTime");
}

} // namespace lumavex

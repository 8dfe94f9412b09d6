/*
 * Carries changes both ways between a controller bar and a movie. The bar's actions arrive by name
 * through the key table and become calls on the movie; the movie's notifications come back to the
 * small methods that also fill in a new bar or movie. The bar is held weakly and the movie
 * strongly, so methods fetch the bar afresh and do nothing when what they need is gone. A
 * repeating timer moves the playhead while the movie plays. The controller must already be owned
 * by a shared pointer when a bar or movie is set, because shared_from_this is used there.
 */
#include <lumavex/StdMovieUI/StdMovieUIController.h>

#include <lumavex/core/LVTimeRange.h>
#include <lumavex/movie/LVMovie.h>
#include <lumavex/platform/base/KeyTable.h>
#include <lumavex/platform/base/ZKNotificationCenter.h>
#include <lumavex/platform/base/ZKRunLoop.h>

#include <cmath>

namespace lumavex {
namespace {

// The bar's level at full volume: a movie volume of 0.5 shows as 127.5, and 127.5 goes back as
// 0.5.
constexpr double levelsPerVolume = 255;
/// A timer any quicker than a display frame would only keep the run loop busy.
constexpr double shortestTick = 1.0 / 60;
/// The playhead needn't move between a movie's frames, but frames that change more slowly than this
/// would make it jump.
constexpr double longestFrameTick = 1.0 / 30;
/// Loaded this close to the end counts as all of it.
constexpr double loadedTolerance = double(0.001f);

/// Seconds of a time; 0 for one without seconds.
double secondsOf(LVTime time)
{
    // 1500 at a scale of 600 is 2.5 seconds. The scale is tested before the division, which a 0
    // there would spoil, and an indefinite time has no length to show.
    return time.timeScale != 0 && !LVTimeIsIndefinite(time) ? double(time.timeValue) / double(time.timeScale) : 0;
}

// The movie counts chapters from 0 and the bar from 1: index 2 becomes 3, and -1 becomes 0, the
// bar's value for no chapter. The clamp keeps an index beyond 32 bits from wrapping round to some
// other chapter.
std::uint32_t barChapterIndex(std::int64_t movieIndex)
{
    return std::uint32_t(std::clamp<std::int64_t>(movieIndex + 1, 0, UINT32_MAX));
}

/// Truncated toward zero, if it fits.
std::optional<std::int64_t> toInt64(double value)
{
    // 2 to the 63rd is exact as a double but one more than the largest int64, so the upper bound
    // is excluded, while the lower one fits and is let through. Converting a double outside this
    // range, or a NaN, is undefined behaviour.
    constexpr double limit = 0x1p63;
    if (!std::isfinite(value) || value >= limit || value < -limit)
        return std::nullopt;
    return std::int64_t(value);
}

} // namespace

StdMovieUIController::~StdMovieUIController() { _stopPlayheadTimer(); }

const KeyTable& StdMovieUIController::keyTable() const
{
    using Self = StdMovieUIController;
    // The callback captures a view of the name, not a copy, so the characters must live as long as
    // the static table; string literals do. The name may change on the way: "clear:" reaches the
    // movie screen as "delete:".
    auto forwarded = [](std::string_view name, std::string_view as) {
        return KeyTable::Action {name, [as](ZKObject& object, const std::shared_ptr<ZKObject>&) {
                                     static_cast<Self&>(object).forwardToMovieScreen(as);
                                 }};
    };
    static const KeyTable table(&ZKObject::keyTable(), {},
        {action("play:", &Self::play), action("playReverse:", &Self::playReverse), action("pause:", &Self::pause),
            action("stepForward:", &Self::stepForward), action("stepReverse:", &Self::stepReverse),
            action("fastForward:", &Self::fastForward), action("fastReverse:", &Self::fastReverse),
            action("gotoStart:", &Self::gotoStart), action("gotoEnd:", &Self::gotoEnd),
            action("playSelection:", &Self::playSelection), action("playHeadMoved:", &Self::playHeadMoved),
            action("volumeChanged:", &Self::volumeChanged), action("mutingChanged:", &Self::mutingChanged),
            action("chapterChanged:", &Self::chapterChanged), action("selectionChanged:", &Self::selectionChanged),
            forwarded("cut:", "cut:"), forwarded("copy:", "copy:"), forwarded("paste:", "paste:"),
            forwarded("add:", "add:"), forwarded("addScaled:", "addScaled:"), forwarded("trim:", "trim:"),
            forwarded("clear:", "delete:")});
    return table;
}

std::shared_ptr<StdMovieUIController> StdMovieUIController::initWithMovieUI(
    const std::shared_ptr<StandardMovieUIInterface>& bar)
{
    // The bar is handed a controller that a shared pointer already owns. Nothing is shown yet,
    // since there is no movie.
    auto controller = std::make_shared<StdMovieUIController>();
    controller->_movieUI = bar;
    if (bar)
        bar->setUIController(controller);
    return controller;
}

void StdMovieUIController::setMovieUI(const std::shared_ptr<StandardMovieUIInterface>& bar)
{
    // Taken first, so that the controller outlives the call even if the old bar held the last
    // reference to it.
    const auto self = std::static_pointer_cast<StdMovieUIController>(shared_from_this());
    // Setting the same bar again skips this, so the bar isn't told to drop the controller it is
    // about to get; its state is still refreshed below.
    if (const auto old = _movieUI.lock(); old && old != bar)
        old->setUIController(nullptr);
    _movieUI = bar;
    if (bar)
        bar->setUIController(self);
    _setInitialUIState();
}

void StdMovieUIController::setMovie(const std::shared_ptr<LVMovie>& movie)
{
    if (movie == _theMovie)
        return;
    // The caller's pointer may be the one that this lets go of.
    const auto kept = movie; // NOLINT(performance-unnecessary-copy-initialization)
    if (_theMovie) {
        // These belong to the old movie and must go before the new one is observed: clearing the
        // list later would end the new subscriptions as well.
        _stopPlayheadTimer();
        _observations.clear();
        _theMovie = nullptr;
    }
    _theMovie = kept;
    if (_theMovie)
        observeMovie(*_theMovie);
    // A movie that is already playing gets its playhead timer here, without waiting for a rate
    // change.
    _setInitialUIState();
}

void StdMovieUIController::observeMovie(LVMovie& movie)
{
    // The controller keeps these subscriptions until it is destroyed or changes movies, so a
    // strong pointer in their callbacks could keep it alive through its own subscriptions.
    const std::weak_ptr<StdMovieUIController> weak = std::static_pointer_cast<StdMovieUIController>(shared_from_this());
    // These handlers take nothing from the notification but read the movie afresh, so a repeated
    // one just shows the current state again.
    auto on = [&](std::string_view name, void (StdMovieUIController::*handler)()) {
        _observations.push_back(
            ZKNotificationCenter::defaultCenter().addObserver(name, &movie, [weak, handler](const ZKNotification&) {
                if (const auto self = weak.lock())
                    (self.get()->*handler)();
            }));
    };
    on(LVMovieLoadStateDidChangeNotification, &StdMovieUIController::_actOnLoadStateChanged);
    on(LVMovieLoadedRangesDidChangeNotification, &StdMovieUIController::indicateLoadedRange);
    on(LVMovieRateDidChangeNotification, &StdMovieUIController::_actOnRateChanged);
    on(LVMovieTimeDidChangeNotification, &StdMovieUIController::_playHeadUpdater);
    on(LVMovieVolumeDidChangeNotification, &StdMovieUIController::_actOnVolumeChanged);
    on(LVMovieChapterDidChangeNotification, &StdMovieUIController::_actOnChapterChanged);
    on(LVMovieChapterListDidChangeNotification, &StdMovieUIController::_setChapterList);
    on(LVMovieSelectionDidChangeNotification, &StdMovieUIController::indicateSelection);
    on(LVMovieEditabilityDidChangeNotification, &StdMovieUIController::_actOnEditabilityChanged);
    // An edit can change duration, chapters and selection together, so everything is shown again.
    on(LVMovieEditedNotification, &StdMovieUIController::_setInitialUIState);
    for (const auto name : {LVMovieStatusStringPostedNotification, LVMovieMessageStringPostedNotification}) {
        _observations.push_back(
            ZKNotificationCenter::defaultCenter().addObserver(name, &movie, [weak](const ZKNotification& note) {
                if (const auto self = weak.lock())
                    self->_actOnStatusStringPosted(note.userInfo);
            }));
    }
}

void StdMovieUIController::_setInitialUIState()
{
    // Local strong pointers hold the bar and the movie through the whole sequence, even if a call
    // in it makes the controller let go of them.
    const auto bar = movieUI();
    const auto movie = _theMovie;
    if (!bar || !movie)
        return;
    const LVTime now = movie->currentTime();
    // Editability goes to the bar before indicateSelection runs, which does nothing while the bar
    // isn't editable. The chapter list likewise goes before the index that counts into it.
    bar->setEditable(movie->attributeForKey(LVMovieEditableAttribute).boolValue());
    _actOnVolumeChanged();
    bar->setVolumeMuted(movie->isMuted());
    // A movie without chapters clears those of the one before.
    _setChapterList();
    if (movie->hasChapters())
        bar->setChapterIndex(barChapterIndex(movie->chapterIndexForTime(now)));
    indicateDuration();
    indicateLoadedRange();
    bar->setPlayHeadPosition(secondsOf(now));
    if (movie->rate() != 0)
        indicatePlayingStarted();
    else
        indicatePlayingStopped();
    indicateSelection();
}

void StdMovieUIController::_setChapterList()
{
    const auto bar = movieUI();
    if (!bar || !_theMovie)
        return;
    std::vector<std::string> names;
    if (_theMovie->hasChapters()) {
        for (const auto& chapter : _theMovie->chapters())
            names.push_back(chapter[LVMovieChapterName].to<std::string>());
    }
    bar->setChapterList(names);
}

// Indications.

void StdMovieUIController::indicatePlayingStarted()
{
    _startPlayheadTimer();
    if (const auto bar = movieUI())
        bar->setPlaying(true);
}

void StdMovieUIController::indicatePlayingStopped()
{
    _stopPlayheadTimer();
    if (const auto bar = movieUI())
        bar->setPlaying(false);
}

void StdMovieUIController::indicateDuration()
{
    if (const auto bar = movieUI(); bar && _theMovie)
        bar->setDuration(secondsOf(_theMovie->duration()));
}

void StdMovieUIController::indicateLoadedRange()
{
    const auto bar = movieUI();
    if (!bar || !_theMovie)
        return;
    const LVTime duration = _theMovie->duration();
    double fraction = 0;
    // The fraction needs a definite duration above zero to divide by; otherwise the bar shows 0.
    if (!LVTimeIsIndefinite(duration) && LVTimeCompare(LVZeroTime, duration) == -1) {
        const LVTimeRange whole {LVZeroTime, duration};
        // One range from zero that grows to take in the loaded ones, gaps included. With a 20
        // second movie loaded from 5 to 10 seconds, it ends at 10 and the bar shows 0.5.
        LVTimeRange hull {LVZeroTime, LVZeroTime};
        const Value ranges = _theMovie->attributeForKey(LVMovieLoadedRangesAttribute);
        if (ranges.kind() == Value::Kind::Array) {
            for (const Value& range : ranges.arrayValue())
                hull = LVUnionTimeRange(hull, LVTimeRangeValue(range));
        }
        // Compared as times first, so that a complete load gives exactly 1 whatever the division
        // below would round to.
        if (LVEqualTimeRanges(LVIntersectionTimeRange(hull, whole), whole)) {
            fraction = 1;
        } else {
            // With 999.5 of 1000 seconds loaded the ratio is 0.9995, which is 0.0005 short of 1
            // and so shows as 1; 990 seconds show as 0.99.
            const double ratio = secondsOf(hull.duration) / secondsOf(duration);
            fraction = 1.0 - ratio < loadedTolerance ? 1.0 : ratio;
        }
    }
    bar->setLoadedPercentage(fraction);
}

void StdMovieUIController::indicateSelection()
{
    const auto bar = movieUI();
    if (!bar || !_theMovie || !bar->isEditable())
        return;
    bar->setSelectionStart(secondsOf(_theMovie->selectionStart()), secondsOf(_theMovie->selectionDuration()));
}

// The playhead timer.

void StdMovieUIController::_startPlayheadTimer()
{
    // A running timer is left as it is, so repeated starts don't stack timers, and they don't
    // change its interval either. Without a bar there is no interval to ask for and nothing to
    // move.
    const auto bar = movieUI();
    if (_playHeadTimer || !bar)
        return;
    const double interval = bar->playHeadUpdateInterval();
    const double frameRate = _theMovie && _theMovie->hasFrameRate() ? _theMovie->staticFrameRate() : 0;
    // The floor for the interval: at 24 frames a second, 1/24 is cut to 1/30; at 30 it is 1/30; at
    // 120, 1/120 is raised to 1/60. An unknown rate uses 1/60.
    const double shortest = frameRate > 0 ? std::clamp(1 / frameRate, shortestTick, longestFrameTick) : shortestTick;
    const std::weak_ptr<StdMovieUIController> weak = std::static_pointer_cast<StdMovieUIController>(shared_from_this());
    // The bar's interval is used when it is longer than that floor, and one second when it is
    // infinite or NaN. The callback holds the controller weakly, so the timer doesn't keep it
    // alive.
    _playHeadTimer
        = ZKTimer::timerWithTimeInterval(std::isfinite(interval) ? std::max(interval, shortest) : 1.0, true, [weak] {
              if (const auto self = weak.lock())
                  self->_playHeadUpdater();
          });
    ZKRunLoop::currentRunLoop()->add(_playHeadTimer, ZKRunLoopCommonModes);
}

std::optional<double> StdMovieUIController::playHeadTimerInterval() const
{
    return _playHeadTimer ? std::optional(_playHeadTimer->timeInterval()) : std::nullopt;
}

void StdMovieUIController::_stopPlayheadTimer()
{
    // The member is emptied before the timer is invalidated, so the controller already counts as
    // having none during that call. Without a timer this does nothing, so stopping twice is fine.
    if (const auto timer = std::exchange(_playHeadTimer, nullptr))
        timer->invalidate();
}

void StdMovieUIController::_playHeadUpdater()
{
    // The timer and the movie's time notifications both come through here, so one flag holds the
    // playhead still against both.
    if (const auto bar = movieUI(); bar && _theMovie && !_suspendPlayheadUpdates)
        bar->setPlayHeadPosition(secondsOf(_theMovie->currentTime()));
}

// Notifications.

void StdMovieUIController::_actOnLoadStateChanged()
{
    const auto bar = movieUI();
    if (!bar || !_theMovie || _theMovie->loadState() < LVMovieLoadStateLoaded)
        return;
    // What the movie is only shows once it has loaded.
    _setInitialUIState();
    bar->updateResolution();
}

void StdMovieUIController::_actOnRateChanged()
{
    if (!_theMovie)
        return;
    // A negative rate counts as playing too, so the timer also runs in reverse play.
    if (_theMovie->rate() == 0)
        indicatePlayingStopped();
    else
        indicatePlayingStarted();
}

void StdMovieUIController::_actOnVolumeChanged()
{
    const auto bar = movieUI();
    if (!bar || !_theMovie)
        return;
    // A volume that is infinite or NaN leaves the bar's level as it was.
    if (const float level = _theMovie->volume() * float(levelsPerVolume); std::isfinite(level))
        bar->setVolumeLevel(level);
}

void StdMovieUIController::_actOnChapterChanged()
{
    if (const auto bar = movieUI(); bar && _theMovie)
        bar->setChapterIndex(barChapterIndex(_theMovie->chapterIndexForTime(_theMovie->currentTime())));
}

void StdMovieUIController::_actOnEditabilityChanged()
{
    if (const auto bar = movieUI(); bar && _theMovie)
        bar->setEditable(_theMovie->attributeForKey(LVMovieEditableAttribute).boolValue());
}

void StdMovieUIController::_actOnStatusStringPosted(const Dictionary& userInfo)
{
    const auto bar = movieUI();
    if (!bar)
        return;
    // Status and message notifications are both read under this one key. When it holds no string,
    // the bar gets nullopt rather than an empty text.
    const Value& text = userInfo[LVMovieStatusStringNotificationParameter];
    bar->setStatusMessage(text.isString() ? std::optional(text.stringValue()) : std::nullopt);
}

// Actions.

float StdMovieUIController::preferredRate() const
{
    return _theMovie ? _theMovie->attributeForKey(LVMoviePreferredRateAttribute).floatValue() : 0;
}

void StdMovieUIController::play()
{
    if (_theMovie)
        _theMovie->play();
}

void StdMovieUIController::playReverse()
{
    // With a preferred rate of 1.5 this sets -1.5, while fastForward sets 3 and fastReverse -3.
    if (_theMovie)
        _theMovie->setRate(-preferredRate());
}

void StdMovieUIController::pause()
{
    if (_theMovie)
        _theMovie->stop();
}

void StdMovieUIController::stepForward()
{
    if (_theMovie)
        _theMovie->stepForward();
}

void StdMovieUIController::stepReverse()
{
    if (_theMovie)
        _theMovie->stepBackward();
}

void StdMovieUIController::fastForward()
{
    if (_theMovie)
        _theMovie->setRate(2 * preferredRate());
}

void StdMovieUIController::fastReverse()
{
    if (_theMovie)
        _theMovie->setRate(-2 * preferredRate());
}

void StdMovieUIController::gotoStart()
{
    if (_theMovie) {
        _theMovie->stop();
        _theMovie->gotoBeginning();
    }
    // Set directly rather than through _playHeadUpdater, so the playhead goes to 0 even without a
    // movie or while updates are suspended.
    if (const auto bar = movieUI())
        bar->setPlayHeadPosition(0);
}

void StdMovieUIController::gotoEnd()
{
    if (!_theMovie)
        return;
    _theMovie->stop();
    _theMovie->gotoEnd();
    double seconds = 0;
    // The time is read back after the move, so the bar shows where the movie ended up. If it can't
    // be turned into seconds, the playhead stays put.
    if (const auto bar = movieUI(); bar && LVGetTimeInterval(&seconds, _theMovie->currentTime()))
        bar->setPlayHeadPosition(seconds);
}

void StdMovieUIController::playHeadMoved()
{
    const auto bar = movieUI();
    if (!bar || !_theMovie)
        return;
    const LVTime target = LVMakeTimeWithTimeInterval(bar->playHeadPosition());
    // Remembered before the movie is halted for the seek, so that it can go on at the same speed
    // and in the same direction afterwards.
    const float rate = _theMovie->rate();
    if (rate != 0)
        _theMovie->setRate(0);
    // One slider point around the target, in the target's scale.
    const double tolerance = double(target.timeScale) / _updateFrequency;
    // With 30 slider points a second and a target of 6000 at a scale of 600, the tolerance is 20,
    // so the range starts at 5990 and is 20 long. A frequency of 0 makes the tolerance infinite;
    // toInt64 then gives nothing and the seek below is exact.
    const auto start = toInt64(double(target.timeValue) - 0.5 * tolerance);
    const auto length = toInt64(tolerance);
    // At time 0 half the range would lie before the movie's start, so that target is also sought
    // exactly.
    if (target.timeValue == 0 || !start || !length)
        _theMovie->setCurrentTime(target);
    else
        _theMovie->setCurrentTimeInRange({LVMakeTime(*start, target.timeScale), LVMakeTime(*length, target.timeScale)});
    if (rate != 0)
        _theMovie->setRate(rate);
}

void StdMovieUIController::volumeChanged()
{
    if (const auto bar = movieUI(); bar && _theMovie)
        _theMovie->setVolume(float(bar->volumeLevel() / levelsPerVolume));
}

void StdMovieUIController::mutingChanged()
{
    if (const auto bar = movieUI(); bar && _theMovie)
        _theMovie->setMuted(bar->volumeMuted());
}

void StdMovieUIController::chapterChanged()
{
    const auto bar = movieUI();
    if (!bar || !_theMovie || bar->chapterIndex() == 0)
        return;
    // Widened before the subtraction, as the movie counts from 0: the bar's chapter 3 is the
    // movie's 2. The bar's 0 has already been turned away above.
    const LVTime start = _theMovie->startTimeOfChapter(std::int64_t(bar->chapterIndex()) - 1);
    if (!LVTimeIsIndefinite(start))
        _theMovie->setCurrentTime(start);
}

void StdMovieUIController::selectionChanged()
{
    const auto bar = movieUI();
    if (!bar || !_theMovie)
        return;
    const auto [start, duration] = bar->getSelectionStart();
    const bool wasRestricted = _theMovie->restrictedToPlaybackAPI();
    _theMovie->setRestrictedToPlaybackAPI(false);
    // Runs when the method is left, even by an exception, and puts back the restriction as it was
    // found, which may have been off already.
    const Subscription restore([&] { _theMovie->setRestrictedToPlaybackAPI(wasRestricted); });
    _theMovie->setSelection({LVMakeTimeWithTimeInterval(start), LVMakeTimeWithTimeInterval(duration)});
}

void StdMovieUIController::forwardToMovieScreen(std::string_view action)
{
    if (const auto screen = movieScreen())
        screen->performAction(action, shared_from_this());
}

} // namespace lumavex

/*
 * Puts a selection object behind a bindable, archivable controller: playback values are read and
 * written through the selection by key, while stepping and chapter jumps go to the movie itself.
 * The convenience keys depend on the selection's keys of the same names, so their setters send no
 * notices of their own. Where the selection answers with a controller marker, the getters give an
 * indefinite time, NaN or false. The refresh settings and the duration meet in
 * syncSelectionUpdateFrequency, which hands the selection one frequency. Instances come from init
 * or initWithCoder, since the constructor alone doesn't watch the duration.
 */
#include <lumavex/view/LVMoviePlaybackController.h>

#include <lumavex/movie/LVMovie.h>
#include <lumavex/platform/base/KeyTable.h>
#include <lumavex/platform/base/ZKCoder.h>
#include <lumavex/platform/ui/ZKApplication.h>
#include <lumavex/view/LVMoviePlaybackControllerSelection.h>
#include <lumavex/view/PlaybackControllerKeys.h>

#include <cmath>

namespace lumavex {
namespace {

using Controller = LVMoviePlaybackController;

// Part of the archive format: encoding and decoding share these strings, and with another spelling
// the values in existing archives would no longer be found.
constexpr std::string_view movieKey = "LVMoviePlaybackControllerMovieKey";
constexpr std::string_view updateIntervalKey = "LVMoviePlaybackControllerUpdateIntervalKey";
constexpr std::string_view updateResolutionKey = "LVMoviePlaybackControllerUpdateResolutionKey";
// Spelt as archives have always spelt it.
constexpr std::string_view periodicallyUpdatesTimeKey = "LVMoviePlaybackControllerPeriodocallyUpdatesTimeKey";

/// A key of the selection, seen through the controller.
KeyTable::Key selectionKey(std::string_view name, const std::function<Value(Controller&)>& get,
    const std::function<void(Controller&, const Value&)>& set = nullptr)
{
    KeyTable::Key entry {name, [get](ZKObject& controller) { return get(static_cast<Controller&>(controller)); }};
    if (set)
        entry.set
            = [set](ZKObject& controller, const Value& value) { set(static_cast<Controller&>(controller), value); };
    // For "rate" this adds a dependency on "selection.rate", so a change made directly on the
    // selection also reaches those who observe or bind the controller's key.
    return std::move(entry).dependingOn({"selection." + std::string(name)});
}

/// A time minus another, as a length that is never negative.
LVTime distanceBetween(LVTime a, LVTime b)
{
    LVTime difference = LVTimeDecrement(a, b);
    // A difference of -2 becomes 2. INT64_MIN has no positive counterpart and negating it would
    // overflow, so it becomes the largest value instead.
    if (difference.timeValue < 0)
        difference.timeValue = difference.timeValue == INT64_MIN ? INT64_MAX : -difference.timeValue;
    return difference;
}

} // namespace

std::shared_ptr<Controller> Controller::init()
{
    auto controller = std::make_shared<Controller>();
    controller->initializeInstance();
    return controller;
}

Controller::LVMoviePlaybackController()
    : _selection(std::make_shared<LVMoviePlaybackControllerSelection>())
{
}

Controller::~LVMoviePlaybackController()
{
    // The duration is let go first, so that nothing that unbinding sets off can run the frequency
    // update through this subscription in a controller that is being destroyed.
    _onDuration.reset();
    for (const auto& binding : exposedBindings())
        unbind(binding);
}

void Controller::initializeInstance()
{
    // A resolution is turned into a frequency by way of the duration, so the frequency must be
    // worked out again when the duration changes, for instance with another movie.
    _onDuration = observe("selection.duration", {}, weakly(this, &Controller::syncSelectionUpdateFrequency));
}

const KeyTable& Controller::keyTable() const
{
    // The action names, colon included, are the strings that validateUserInterfaceItem compares;
    // an action renamed here alone would fall through to its last line and always be enabled.
    static const KeyTable table(&ZKBindable::keyTable(),
        {
            {"movie", [](ZKObject& controller) { return Value(static_cast<Controller&>(controller).movie()); },
                [](ZKObject& controller, const Value& movie) {
                    static_cast<Controller&>(controller).setMovie(movie.object<LVMovie>());
                }},
            key("selection", &Controller::selection),
            key("periodicallyUpdatesTime", &Controller::periodicallyUpdatesTime,
                &Controller::setPeriodicallyUpdatesTime),
            key("updateInterval", &Controller::updateInterval, &Controller::setUpdateInterval),
            key("updateResolution", &Controller::updateResolution, &Controller::setUpdateResolution),
            selectionKey("duration",
                [](Controller& controller) {
                    return LVMoviePlaybackControllerTimeValue::valueWithLVTime(controller.duration());
                }),
            selectionKey(
                "currentTime",
                [](Controller& controller) {
                    return LVMoviePlaybackControllerTimeValue::valueWithLVTime(controller.currentTime());
                },
                [](Controller& controller, const Value& time) { controller.setCurrentTime(LVTimeValue(time)); }),
            selectionKey(
                "rate", [](Controller& controller) { return Value(controller.rate()); },
                [](Controller& controller, const Value& rate) { controller.setRate(rate.doubleValue()); }),
            selectionKey(
                "playing", [](Controller& controller) { return Value(controller.isPlaying()); },
                [](Controller& controller, const Value& playing) { controller.setPlaying(playing.boolValue()); }),
            selectionKey("naturalSize", [](Controller& controller) { return Value(controller.naturalSize()); }),
            selectionKey(
                "volume", [](Controller& controller) { return Value(controller.volume()); },
                [](Controller& controller, const Value& volume) { controller.setVolume(volume.floatValue()); }),
            selectionKey(
                "muted", [](Controller& controller) { return Value(controller.isMuted()); },
                [](Controller& controller, const Value& muted) { controller.setMuted(muted.boolValue()); }),
            selectionKey("statusString", [](Controller& controller) { return Value(controller.statusString()); }),
        },
        {
            action("togglePlaying:", &Controller::togglePlaying),
            action("toggleMuted:", &Controller::toggleMuted),
            action("scanForward:", &Controller::scanForward),
            action("scanBackward:", &Controller::scanBackward),
            action("gotoBeginning:", &Controller::gotoBeginning),
            action("gotoEnd:", &Controller::gotoEnd),
            action("gotoNextChapter:", &Controller::gotoNextChapter),
            action("gotoPreviousChapter:", &Controller::gotoPreviousChapter),
            action("stepForward:", &Controller::stepForward),
            action("stepBackward:", &Controller::stepBackward),
            action("changeVolumeToMinimum:", &Controller::changeVolumeToMinimum),
            action("changeVolumeToMaximum:", &Controller::changeVolumeToMaximum),
        });
    return table;
}

std::vector<std::string> Controller::exposedBindings() const
{
    // The destructor unbinds what is listed here, so a new binding belongs in this list too.
    return {"movie", "periodicallyUpdatesTime", "updateInterval", "updateResolution"};
}

Value Controller::defaultPlaceholderForMarker(const Value&, std::string_view binding) const
{
    if (binding == "periodicallyUpdatesTime")
        return false;
    // An infinite interval means no refreshes on its account, since 1 / infinity is 0. Together
    // with the resolution's placeholder of 0, the frequency comes out as 0.
    if (binding == "updateInterval")
        return std::numeric_limits<float>::infinity();
    if (binding == "updateResolution")
        return 0.0;
    return {};
}

// The movie and its refreshes

std::shared_ptr<LVMovie> Controller::movie() const { return _selection->movie(); }

void Controller::setMovie(const std::shared_ptr<LVMovie>& movie)
{
    if (movie == this->movie())
        return;
    // The selection holds the movie, and the controller keeps no copy. The frequency isn't updated
    // here, because the observer of the duration sees to it.
    ChangingKey change(*this, "movie");
    _selection->setMovie(movie);
}

void Controller::setPeriodicallyUpdatesTime(bool flag)
{
    if (flag == _periodicallyUpdatesTime)
        return;
    // The notice spans the whole setter, so the selection already has its new frequency when the
    // change is complete.
    ChangingKey change(*this, "periodicallyUpdatesTime");
    _periodicallyUpdatesTime = flag;
    syncSelectionUpdateFrequency();
}

void Controller::setUpdateInterval(double seconds)
{
    if (seconds == _updateInterval)
        return;
    ChangingKey change(*this, "updateInterval");
    _updateInterval = seconds;
    syncSelectionUpdateFrequency();
}

void Controller::setUpdateResolution(double resolution)
{
    if (resolution == _updateResolution)
        return;
    ChangingKey change(*this, "updateResolution");
    _updateResolution = resolution;
    syncSelectionUpdateFrequency();
}

void Controller::syncSelectionUpdateFrequency()
{
    // Stays 0 while periodic updates are off, whatever the interval and the resolution say.
    double frequency = 0;
    if (_periodicallyUpdatesTime) {
        // An interval of 0.5 seconds gives 2 refreshes a second, and the sign is ignored. An
        // interval of 0 gives infinity, which is what the selection gets when the resolution is 0
        // as well.
        const double byInterval = 1 / std::fabs(_updateInterval);
        if (_updateResolution == 0) {
            frequency = byInterval;
        } else {
            double seconds = 0;
            // A resolution of 100 over a movie of 50 seconds gives 2 refreshes a second. NaN marks
            // a duration that can't be put in seconds.
            const double byResolution
                = LVGetTimeInterval(&seconds, duration()) ? std::fabs(_updateResolution) / seconds : std::nan("");
            // An interval of 0 counts as not set here; its infinite frequency would otherwise win
            // each time. With both set the faster one wins: 0.5 seconds gives 2, a resolution of
            // 600 over 60 seconds gives 10, and the result is 10. Without a usable duration the
            // interval decides alone.
            if (_updateInterval == 0)
                frequency = byResolution;
            else
                frequency = std::isnan(byResolution) ? byInterval : std::max(byInterval, byResolution);
        }
    }
    _selection->setCurrentTimeUpdateFrequency(frequency);
}

// Conveniences

Value Controller::selectionValue(std::string_view key) const { return _selection->valueForKey(key); }

void Controller::setSelectionValue(const Value& value, std::string_view key) { _selection->setValue(value, key); }

LVTime Controller::duration() const
{
    // The marker has to be ruled out before the value is read as a time.
    const Value time = selectionValue("duration");
    return ZKIsControllerMarker(time) ? LVIndefiniteTime : LVTimeValue(time);
}

LVTime Controller::currentTime() const
{
    const Value time = selectionValue("currentTime");
    return ZKIsControllerMarker(time) ? LVIndefiniteTime : LVTimeValue(time);
}

void Controller::setCurrentTime(LVTime time)
{
    setSelectionValue(LVMoviePlaybackControllerTimeValue::valueWithLVTime(time), "currentTime");
}

double Controller::rate() const
{
    // NaN is neither below nor above 0, so validateUserInterfaceItem can compare the rate without
    // asking first whether there is one.
    const Value rate = selectionValue("rate");
    return ZKIsControllerMarker(rate) ? std::nan("") : rate.doubleValue();
}

void Controller::setRate(double rate) { setSelectionValue(rate, "rate"); }

bool Controller::isPlaying() const
{
    // A marker counts as not playing, so togglePlaying then asks for playback.
    const Value playing = selectionValue("playing");
    return !ZKIsControllerMarker(playing) && playing.boolValue();
}

void Controller::setPlaying(bool playing) { setSelectionValue(playing, "playing"); }

DWSize Controller::naturalSize() const { return selectionValue("naturalSize").to<DWSize>(); }

float Controller::volume() const
{
    const Value volume = selectionValue("volume");
    return ZKIsControllerMarker(volume) ? std::nanf("") : volume.floatValue();
}

void Controller::setVolume(float volume) { setSelectionValue(volume, "volume"); }

bool Controller::isMuted() const
{
    const Value muted = selectionValue("muted");
    return !ZKIsControllerMarker(muted) && muted.boolValue();
}

void Controller::setMuted(bool muted) { setSelectionValue(muted, "muted"); }

std::optional<std::string> Controller::statusString() const { return selectionValue("statusString").as<std::string>(); }

// Actions

void Controller::togglePlaying() { setPlaying(!isPlaying()); }
void Controller::toggleMuted() { setMuted(!isMuted()); }
void Controller::scanForward() { scanInDirection(1); }
void Controller::scanBackward() { scanInDirection(-1); }
void Controller::gotoBeginning() { setCurrentTime(LVZeroTime); }
void Controller::gotoEnd() { setCurrentTime(duration()); }
void Controller::gotoNextChapter() { changeChapter(1); }
void Controller::gotoPreviousChapter() { changeChapter(-1); }
void Controller::changeVolumeToMinimum() { setVolume(0); }
void Controller::changeVolumeToMaximum() { setVolume(1); }

void Controller::stepForward()
{
    if (auto movie = this->movie())
        movie->stepForward();
}

void Controller::stepBackward()
{
    if (auto movie = this->movie())
        movie->stepBackward();
}

void Controller::scanInDirection(double direction)
{
    const double rate = this->rate();
    // A rate of 0 fits both directions; otherwise the signs must match. Scanning against the
    // current direction starts again from 1 and doesn't slow down by steps: from -4, scanForward
    // gives 2.
    const bool pointsThatWay = !std::isnan(rate) && (rate == 0 || std::copysign(rate, direction) == rate);
    // Slow playback counts as 1, so a rate of 0.5 goes to 2 and not to 1.
    double from = pointsThatWay ? std::max(1.0, std::fabs(rate)) : 1.0;
    if (!std::isfinite(from))
        from = 1.0;
    const auto& event = ZKApplication::sharedApplication().currentEvent();
    // Without a current event the coarse steps are used.
    const bool isFine = event && event->holds(ZKAlternateKeyMask);
    // The tolerance is there because repeated steps of 0.1 don't add up to exactly 8.
    const bool isNearTop = std::fabs(8.0 - from) <= 0.1;
    // Fine steps add 0.1, and from the top go back to 1.1. Coarse steps go to the next power of
    // two: from 3, log2 rounds down to 1, 2 to the power of 1 is 2, and doubled that is 4. From 8
    // they go back to 2.
    double magnitude = 0;
    if (isFine)
        magnitude = isNearTop ? 1.1 : from + 0.1;
    else
        magnitude = isNearTop ? 2.0 : std::round(std::exp2(std::floor(std::log2(from)))) * 2;
    // The magnitude was worked out without a sign; scanning backward from -2 gives 4 and so sets
    // -4.
    setRate(std::copysign(magnitude, direction));
}

void Controller::changeChapter(std::int64_t step)
{
    const auto movie = this->movie();
    if (!movie)
        return;
    const std::int64_t count = movie->chapterCount();
    // With a count of 0 the clamp below would yield chapter 0, which doesn't exist.
    if (count <= 0)
        return;
    const std::int64_t index = movie->chapterIndexForTime(movie->currentTime());
    // Keeps the target between 0 and the last chapter. With 5 chapters, a step forward from index
    // 4 gives min(5, 4) = 4, which is the current one, so nothing moves. A step back from the
    // middle of chapter 2 lands at the start of chapter 1, not of 2.
    const std::int64_t target = std::max<std::int64_t>(std::min(index + step, count - 1), 0);
    if (target != index)
        movie->setCurrentTime(movie->startTimeOfChapter(target));
}

bool Controller::validateUserInterfaceItem(const ZKValidatedUserInterfaceItem& item)
{
    const std::string action = item.action();
    const auto movie = this->movie();
    const double rate = this->rate();
    // Uses the movie unchecked, so it may be called only after a test that there is one.
    auto chapterIndex = [&] { return movie->chapterIndexForTime(movie->currentTime()); };
    // At the end these remain enabled while the movie plays backward, since it is about to leave
    // the end. The next pair mirrors this for the beginning.
    if (action == "stepForward:" || action == "gotoEnd:")
        return movie && LVTimeCompare(currentTime(), duration()) < 0 ? true : rate < 0;
    if (action == "stepBackward:" || action == "gotoBeginning:")
        return movie && LVTimeCompare(currentTime(), LVZeroTime) > 0 ? true : rate > 0;
    // Agrees with the clamp in changeChapter: with 5 chapters, index 3 allows a next one and index
    // 4 doesn't.
    if (action == "gotoNextChapter:")
        return movie && movie->hasChapters() && chapterIndex() < movie->chapterCount() - 1;
    if (action == "gotoPreviousChapter:")
        return movie && movie->hasChapters() && chapterIndex() > 0;
    if (action == "scanForward:" || action == "scanBackward:" || action == "togglePlaying:")
        return movie && movie->hasDuration();
    if (action == "toggleMuted:" || action == "changeVolumeToMinimum:" || action == "changeVolumeToMaximum:")
        return movie && movie->hasAudio();
    // Actions not named above are enabled.
    return true;
}

// The time slider

LVTime Controller::timelineCell(LVHUDTimelineCell&, LVTime time) { return nearestAvailableTime(time); }

LVTime Controller::nearestAvailableTime(LVTime time)
{
    LVTime nearest = LVIndefiniteTime;
    const Value ranges = _selection->valueForKey("availableRanges");
    if (ZKIsControllerMarker(ranges))
        return nearest;
    // Each range is looked at until one contains the time, so their order matters only for ties.
    for (const Value& boxed : ranges.arrayValue()) {
        const auto range = boxed.as<LVTimeRange>();
        if (!range)
            continue;
        const LVTime start = range->time;
        const LVTime end = LVTimeRangeEnd(*range);
        LVTime candidate;
        if (LVTimeCompare(time, start) < 0)
            candidate = start;
        else if (LVTimeCompare(time, end) <= 0)
            return time;
        else
            candidate = end;
        // The first candidate is taken as it is, since an indefinite time has no distance to
        // compare. With ranges 0 to 10 and 20 to 30, a time of 13 is 3 from 10 and 7 from 20, so
        // 10 stays. At 15 both are 5 away, and the earlier candidate stays because the comparison
        // is strict.
        if (LVTimeIsIndefinite(nearest)
            || LVTimeCompare(distanceBetween(nearest, time), distanceBetween(candidate, time)) > 0)
            nearest = candidate;
    }
    return nearest;
}

// Archiving

void Controller::encodeWithCoder(ZKCoder& coder) const
{
    coder.setVersionForClassName("LVMoviePlaybackController", 1);
    coder.encodeConditionalObject(movie(), movieKey);
    coder.encode(_updateInterval, updateIntervalKey);
    coder.encode(_updateResolution, updateResolutionKey);
    coder.encode(_periodicallyUpdatesTime, periodicallyUpdatesTimeKey);
}

std::shared_ptr<Controller> Controller::initWithCoder(ZKDecoder& coder)
{
    // A missing setting is accepted, but one that is present and not a number marks the archive as
    // damaged. The checks come before init, so a rejected archive leaves no half-filled controller
    // behind.
    auto isNumberOrAbsent
        = [&](std::string_view key) { return !coder.containsValueForKey(key) || coder.decode(key).isNumber(); };
    if (!coder.allowsKeyedCoding() || !isNumberOrAbsent(updateIntervalKey) || !isNumberOrAbsent(updateResolutionKey)
        || !isNumberOrAbsent(periodicallyUpdatesTimeKey))
        return nullptr;
    const Value movie = coder.decode(movieKey, {ArchivedClass::of<LVMovie>("LVMovie")});
    // No movie is valid, as it is encoded only conditionally; an object of another kind is not.
    if (!movie.isNil() && !movie.object<LVMovie>())
        return nullptr;

    auto controller = init();
    coder.willDecodeContentsOf(controller);
    // The setters are used so that the selection gets its movie and frequency too. The flag goes
    // last: until it is set the frequency is worked out as 0, so no refresh starts from
    // half-restored settings.
    controller->setMovie(movie.object<LVMovie>());
    controller->setUpdateInterval(coder.decode(updateIntervalKey).doubleValue());
    controller->setUpdateResolution(coder.decode(updateResolutionKey).doubleValue());
    controller->setPeriodicallyUpdatesTime(coder.decode(periodicallyUpdatesTimeKey).boolValue());
    return controller;
}

} // namespace lumavex

/*
 * Drives play, looping, seeking and the playback range of a movie through the engine's player and
 * playback item. Rate, duration and current time fall back to Base while no item is loaded, and
 * the setters then mostly do nothing. A rate asked for too early is kept in _playWhenReadyRate
 * with _playWhenReady raised, while setRate() clears that flag and hands the rate to the player.
 * The stored rate is also the one a loop goes on with at the end.
 */
#include <lumavex/backends/modern/LVMovie_OxilMedia.h>

namespace lumavex {

// Rate

float LVMovie_OxilMedia::rate()
{
    auto player = loadedItem() ? oxilPlayer() : nullptr;
    return player ? player->rate() : Base::rate();
}

float LVMovie_OxilMedia::preferredRate() { return loadedItem() ? 1 : Base::preferredRate(); }

void LVMovie_OxilMedia::setRate(float rate)
{
    auto player = loadedItem() ? oxilPlayer() : nullptr;
    // A NaN or infinite rate is turned away here, before it can be stored or reach the player.
    if (!player || !_isActive || !_attachedToMainThread || !std::isfinite(rate))
        return;
    // Forward play from the end would have nothing left to show, so it starts over. A negative
    // rate keeps its place and plays back from there.
    if (rate > 0 && _isAtEnd())
        gotoBeginning();
    _playWhenReady = false;
    _setPlayWhenReadyRate(rate);
    player->setRate(rate);
}

void LVMovie_OxilMedia::autoplay(float rate)
{
    if (!_isActive || !_attachedToMainThread)
        return;
    // A rate of 0 only withdraws a waiting start; a movie that is already playing goes on.
    if (rate == 0) {
        _playWhenReady = false;
    } else if (isPlaying() || (isMediaHelperForParentMovie() && _loadState >= LVMovieLoadStatePlaythroughOK)) {
        setRate(rate);
    } else {
        _setPlayWhenReadyRate(rate);
        _playWhenReady = true;
    }
}

void LVMovie_OxilMedia::setActive(bool isActive)
{
    auto player = loadedItem() ? oxilPlayer() : nullptr;
    if (!player || isActive == _isActive)
        return;
    if (isActive)
        return activate(false);
    _isActive = false;
    player->removeFromPlayQueue();
    _playWhenReady = false;
    _setPlayWhenReadyRate(1);
    _setLoadState(LVMovieLoadStatePlayable);
}

// The end of play

void LVMovie_OxilMedia::setLoopMode(LoopMode mode, bool isOn)
{
    // Turning on the mode already set, or turning off one that isn't set, changes nothing, so
    // switching off one mode can't cancel another.
    if ((_loopMode == mode) == isOn)
        return;
    _loopMode = isOn ? mode : LoopMode::None;
    if (auto player = oxilPlayer()) {
        player->setActionAtEnd(isOn ? ActionAtEnd::Hold : ActionAtEnd::Stop);
        postMovieNotificationName(LVMovieLoopModeDidChangeNotification);
    }
}

void LVMovie_OxilMedia::_handleMovieDidPlayToTheEnd()
{
    post(LVMovieDidEndNotification);
    // The mode is read after the post, so a change made by an observer meanwhile decides what
    // happens here.
    if (_loopMode != LoopMode::None)
        return _handleLoopEndpoint();
    _playWhenReady = false;
    _setPlayWhenReadyRate(1);
}

void LVMovie_OxilMedia::_handleLoopEndpoint()
{
    // A movie that was stopped while the news was on its way, or by an observer of it, stays stopped.
    if (!isPlaying())
        return;
    float rate = _playWhenReadyRate;
    // Turning round needs no seek: rate 2 becomes -2 at the end, and -2 becomes 2 at the start.
    if (_loopMode == LoopMode::BackAndForth)
        return setRate(-rate);
    rate > 0 ? gotoBeginning() : gotoEnd();
    setRate(rate);
}

// The end is that of the playback range. With a range of 2 to 5 s in a movie of 10 s, 5 s is
// already the end.
bool LVMovie_OxilMedia::_isAtEnd() { return LVTimeCompare(currentTime(), LVTimeRangeEnd(playbackRange())) >= 0; }

// Time

LVTime LVMovie_OxilMedia::duration()
{
    auto item = loadedItem();
    return item ? LVTimeFromOxilTime(item->duration()) : Base::duration();
}

LVTime LVMovie_OxilMedia::currentTime()
{
    auto item = loadedItem();
    if (!item)
        return Base::currentTime();
    TLTime time = item->currentTime();
    return time > kTLTimeZero ? LVTimeFromOxilTime(time) : LVZeroTime;
}

void LVMovie_OxilMedia::setCurrentTime(LVTime time)
{
    if (auto item = loadedItem())
        item->setCurrentTime(LVTimeToOxilTime(time));
}

void LVMovie_OxilMedia::setCurrentTime(LVTime time, LVTimeRange tolerated)
{
    if (auto item = loadedItem())
        item->setCurrentTimeWithinRange(
            LVTimeToOxilTime(time), LVTimeToOxilTime(tolerated.time), LVTimeToOxilTime(LVTimeRangeEnd(tolerated)));
}

void LVMovie_OxilMedia::step(int count)
{
    stop();
    if (auto player = oxilPlayer())
        player->step(count);
}

LVTime LVMovie_OxilMedia::keyframeStartTime(LVTime time)
{
    auto item = oxilPlaybackItem();
    auto keyframe = item ? item->keyframeTime(LVTimeToOxilTime(time)) : std::nullopt;
    return keyframe ? LVTimeFromOxilTime(*keyframe) : LVZeroTime;
}

LVTimeRange LVMovie_OxilMedia::playbackRange()
{
    LVTime end = duration();
    LVTime start = LVMakeTime(0, end.timeScale);
    if (auto item = oxilPlaybackItem()) {
        auto [reverseEndTime, endTime] = item->endTimes();
        // An end time that isn't numeric means no limit on that side, so zero or the duration
        // stands.
        start = reverseEndTime.isNumeric() ? LVTimeFromOxilTime(reverseEndTime) : start;
        end = endTime.isNumeric() ? LVTimeFromOxilTime(endTime) : end;
    }
    return LVMakeTimeRange(start, LVTimeDecrement(end, start));
}

void LVMovie_OxilMedia::setPlaybackRange(LVTimeRange range)
{
    auto item = loadedItem();
    range = LVIntersectionTimeRange(range, LVMakeTimeRange(LVZeroTime, duration()));
    if (!item || LVTimeIsIndefinite(range.time) || LVEqualTimeRanges(range, playbackRange()))
        return;

    LVTime start = range.time;
    LVTime end = LVTimeRangeEnd(range);
    LVTime now = currentTime();
    bool isBefore = LVTimeCompare(now, start) < 0;
    bool isAfter = LVTimeCompare(now, end) > 0;
    // Play stops only when it runs away from the new range. For a range of 2 to 5 s, rate 1 at 8 s
    // stops and the time moves to 5 s; rate 1 at 1 s moves to 2 s and plays on.
    if ((isBefore && rate() < 0) || (isAfter && rate() > 0))
        stop();
    // A bound at the movie's own edge is passed as invalid, which playbackRange() reads back as no
    // limit.
    item->setEndTimes({start.timeValue == 0 ? kTLTimeInvalid : LVTimeToOxilTime(start),
        LVTimeCompare(end, duration()) == 0 ? kTLTimeInvalid : LVTimeToOxilTime(end)});
    if (isBefore || isAfter)
        setCurrentTime(isBefore ? start : end);
}

} // namespace lumavex

/*
 * Forwards the movie's playback, timing and loading calls to the media helper that serves it; no
 * playback state is stored here. A call takes one of two routes: helper(), or
 * unrestrictedHelper(), which is also told the name of the operation asked for. Some setters keep
 * a ChangingKey alive around the forwarded call, named after the property they alter. The methods
 * at the end combine the others to work with positions inside a range.
 */
#include <lumavex/movie/LVMovie.h>
#include <lumavex/movie/LVMovieMediaHelper.h>

namespace lumavex {

// Playing

void LVMovie::play() { helper().play(); }
void LVMovie::stop() { helper().stop(); }
void LVMovie::autoplay() { helper().autoplay(); }
void LVMovie::autoplay(float rate) { helper().autoplay(rate); }
bool LVMovie::isPlaying() const { return helper().isPlaying(); }
float LVMovie::rate() const { return helper().rate(); }
void LVMovie::setRate(float rate)
{
    // The ChangingKey lives until the function returns, so the helper's update falls wholly within
    // its lifetime. It needs a name: an unnamed temporary would be destroyed before the helper is
    // called.
    ChangingKey change(*this, "rate");
    helper().setRate(rate);
}
bool LVMovie::done() const { return helper().done(); }
bool LVMovie::doneConsideringPlaySelectionOnly() const { return helper().doneConsideringPlaySelectionOnly(); }
bool LVMovie::isBuffering() const { return helper().isBuffering(); }
bool LVMovie::loops() const { return helper().loops(); }
void LVMovie::setLoops(bool flag)
{
    ChangingKey change(*this, "loops");
    helper().setLoops(flag);
}
bool LVMovie::loopsBackAndForth() const { return helper().loopsBackAndForth(); }
void LVMovie::setLoopsBackAndForth(bool flag)
{
    ChangingKey change(*this, "loopsBackAndForth");
    helper().setLoopsBackAndForth(flag);
}
bool LVMovie::playsAllFrames() const { return unrestrictedHelper("playsAllFrames").playsAllFrames(); }
void LVMovie::setPlaysAllFrames(bool flag)
{
    // The helper is looked up before the ChangingKey is made, so if the lookup throws, no change
    // to "playsAllFrames" has been opened. The name passed for a setter ends in a colon, the one
    // for a getter does not.
    auto& backend = unrestrictedHelper("setPlaysAllFrames:");
    ChangingKey change(*this, "playsAllFrames");
    backend.setPlaysAllFrames(flag);
}
bool LVMovie::playsSelectionOnly() const { return unrestrictedHelper("playsSelectionOnly").playsSelectionOnly(); }
void LVMovie::setPlaysSelectionOnly(bool flag)
{
    auto& backend = unrestrictedHelper("setPlaysSelectionOnly:");
    ChangingKey change(*this, "playsSelectionOnly");
    backend.setPlaysSelectionOnly(flag);
}
bool LVMovie::rateChangePreservesPitch() const { return helper().rateChangePreservesPitch(); }
bool LVMovie::isActive() const { return helper().isActive(); }
void LVMovie::setActive(bool flag) { helper().setActive(flag); }
void LVMovie::setActiveAndVisible(bool isActiveAndVisible) { helper().setActiveAndVisible(isActiveAndVisible); }
bool LVMovie::limitReadAhead() const { return helper().limitReadAhead(); }
void LVMovie::setLimitReadAhead(bool flag) { helper().setLimitReadAhead(flag); }
bool LVMovie::useHardwareVideoDecoderIfAvailable() const { return helper().useHardwareVideoDecoderIfAvailable(); }
void LVMovie::setUseHardwareVideoDecoderIfAvailable(bool flag) { helper().setUseHardwareVideoDecoderIfAvailable(flag); }
bool LVMovie::usesHardwareVideoDecoder() const { return helper().usesHardwareVideoDecoder(); }
std::uint64_t LVMovie::droppedVideoFrameCount() const { return helper().droppedVideoFrameCount(); }

// Time and position

LVTime LVMovie::duration() const { return helper().duration(); }
std::int64_t LVMovie::timeScale() const { return helper().timeScale(); }
// Reading the time scale goes through helper(), but changing it goes through unrestrictedHelper().
void LVMovie::setTimeScale(std::int64_t scale) { unrestrictedHelper("setTimeScale:").setTimeScale(scale); }
LVTime LVMovie::currentTime() const { return helper().currentTime(); }
void LVMovie::setCurrentTime(LVTime time)
{
    // setCurrentTimeInRange uses this same key, since both set the one playback position. The goto
    // and step calls below open no ChangingKey here.
    ChangingKey change(*this, "currentTime");
    helper().setCurrentTime(time);
}
void LVMovie::gotoBeginning() { helper().gotoBeginning(); }
void LVMovie::gotoEnd() { helper().gotoEnd(); }
void LVMovie::gotoPosterTime() { helper().gotoPosterTime(); }
void LVMovie::gotoNextSelectionPoint() { unrestrictedHelper("gotoNextSelectionPoint").gotoNextSelectionPoint(); }
void LVMovie::gotoPreviousSelectionPoint()
{
    unrestrictedHelper("gotoPreviousSelectionPoint").gotoPreviousSelectionPoint();
}
void LVMovie::stepForward() { helper().stepForward(); }
void LVMovie::stepBackward() { helper().stepBackward(); }
void LVMovie::step(int frameCount) { helper().step(frameCount); }
void LVMovie::stepFrameForward() { helper().stepFrameForward(); }
void LVMovie::stepFrameBackward() { helper().stepFrameBackward(); }
LVTime LVMovie::frameStartTime(LVTime time) const { return helper().frameStartTime(time); }
LVTime LVMovie::frameEndTime(LVTime time) const { return helper().frameEndTime(time); }
LVTime LVMovie::keyframeStartTime(LVTime time) const { return helper().keyframeStartTime(time); }
LVTimeRange LVMovie::playbackRange() const { return helper().playbackRange(); }
void LVMovie::setPlaybackRange(LVTimeRange range)
{
    ChangingKey change(*this, "playbackRange");
    helper().setPlaybackRange(range);
}
// Even the read goes through unrestrictedHelper(), unlike that of playbackRange.
LVTimeRange LVMovie::activeSegment() const { return unrestrictedHelper("activeSegment").activeSegment(); }
void LVMovie::setActiveSegment(LVTimeRange segment)
{
    unrestrictedHelper("setActiveSegment:").setActiveSegment(segment);
}

// What the file asks of a player

float LVMovie::preferredRate() const { return helper().preferredRate(); }
// From here to setAutoQuitWhenDone, reads use helper() and writes use unrestrictedHelper() with
// the setter's own name.
void LVMovie::setPreferredRate(float rate) { unrestrictedHelper("setPreferredRate:").setPreferredRate(rate); }
float LVMovie::preferredVolume() const { return helper().preferredVolume(); }
void LVMovie::setPreferredVolume(float volume) { unrestrictedHelper("setPreferredVolume:").setPreferredVolume(volume); }
bool LVMovie::preferredMuted() const { return helper().preferredMuted(); }
void LVMovie::setPreferredMuted(bool flag) { unrestrictedHelper("setPreferredMuted:").setPreferredMuted(flag); }
LVTime LVMovie::posterTime() const { return helper().posterTime(); }
void LVMovie::setPosterTime(LVTime time) { unrestrictedHelper("setPosterTime:").setPosterTime(time); }
LVTimeRange LVMovie::previewRange() const { return helper().previewRange(); }
void LVMovie::setPreviewRange(LVTimeRange range) { unrestrictedHelper("setPreviewRange:").setPreviewRange(range); }
bool LVMovie::previewMode() const { return helper().previewMode(); }
void LVMovie::setPreviewMode(bool flag) { unrestrictedHelper("setPreviewMode:").setPreviewMode(flag); }
bool LVMovie::isAutoPlay() const { return helper().isAutoPlay(); }
void LVMovie::setAutoPlay(bool flag) { unrestrictedHelper("setAutoPlay:").setAutoPlay(flag); }
bool LVMovie::autoCloseWhenDone() const { return helper().autoCloseWhenDone(); }
void LVMovie::setAutoCloseWhenDone(bool flag)
{
    unrestrictedHelper("setAutoCloseWhenDone:").setAutoCloseWhenDone(flag);
}
bool LVMovie::autoQuitWhenDone() const { return helper().autoQuitWhenDone(); }
void LVMovie::setAutoQuitWhenDone(bool flag) { unrestrictedHelper("setAutoQuitWhenDone:").setAutoQuitWhenDone(flag); }
std::optional<std::string> LVMovie::controllerType() const { return helper().controllerType(); }
// Back to the plain helper() route for a write; an absent type is passed on as it is.
void LVMovie::setControllerType(const std::optional<std::string>& type) { helper().setControllerType(type); }
void LVMovie::setAllowDynamicResize(bool allows) { helper().setAllowDynamicResize(allows); }

// Loading

Errstat LVMovie::status() const { return helper().status(); }
LVTime LVMovie::maxTimeLoaded() const { return unrestrictedHelper("maxTimeLoaded").maxTimeLoaded(); }
std::vector<LVTimeRange> LVMovie::availableRanges() const { return helper().availableRanges(); }
std::vector<LVTimeRange> LVMovie::loadedRanges() const { return helper().loadedRanges(); }

// Made of other operations

void LVMovie::setCurrentTimeInRange(LVTimeRange range)
{
    ChangingKey change(*this, "currentTime");
    // Aims for the middle of the range: half the duration, kept in the duration's own time scale,
    // is added to the start. A range that starts at 100 and lasts 50, both in scale 600, gives 125
    // in scale 600. The whole range goes along as the second argument, so the helper gets the
    // bounds as well as the midpoint.
    helper().setCurrentTime(
        LVTimeIncrement(range.time, LVMakeTime(range.duration.timeValue / 2, range.duration.timeScale)), range);
}

LVTime LVMovie::playbackRangeDuration() const { return playbackRange().duration; }
// Counts from the start of the playback range, not of the movie: at 15 s, with a range starting at
// 10 s, this is 5 s. Nothing is clamped here when the position lies outside the range.
LVTime LVMovie::playbackRangeCurrentTime() const { return LVTimeDecrement(currentTime(), playbackRange().time); }
// The inverse of playbackRangeCurrentTime: 5 s in a range starting at 10 s seeks to 15 s. Going
// through setCurrentTime supplies the ChangingKey, so none is opened here.
void LVMovie::setPlaybackRangeCurrentTime(LVTime time) { setCurrentTime(LVTimeIncrement(time, playbackRange().time)); }
LVTime LVMovie::playbackRangeRemainingTime() const
{
    // Measured from the current position to the end of the range: a range from 10 s lasting 30 s
    // ends at 40 s, which leaves 25 s at position 15 s.
    return LVTimeDecrement(LVTimeRangeEnd(playbackRange()), currentTime());
}

} // namespace lumavex

#include <lumavex/platform/playback/Timeline.h>
#include <services/server/Bindings.h>
#include <services/server/ServerMovie.h>

namespace lumavex {
namespace {

using Position = wire::MoviePosition;

TLTimeRange whole(const ServerMovie& movie) { return {kTLTimeZero, movie.composition().duration()}; }

LVTime currentTime(ServerMovie& movie)
{
    TLTime now = movie.player().time();
    return movie.timeFor(movie.player().rate() == 0 ? now : TLTimeConvertScale(now, movie.composition().timescale));
}

void seek(ServerMovie& movie, LVTime time)
{
    if (TLTime target = LVTimeToOxilTime(time); target.isNumeric())
        movie.player().seek(target);
}

/// The nearest of the selection's and the movie's ends in that direction.
TLTime selectionPoint(ServerMovie& movie, bool isForward)
{
    TLTimeRange selection = movie.composition().selection;
    TLTime now = movie.player().time();
    if (isForward)
        return now < selection.start ? selection.start
            : now < selection.end()  ? selection.end()
                                     : movie.composition().duration();
    return now > selection.end() ? selection.end() : now > selection.start ? selection.start : kTLTimeZero;
}

void go(ServerMovie& movie, Position position)
{
    Player& player = movie.player();
    switch (position) {
    case Position::Beginning:
        return player.seek(player.range().start);
    case Position::End:
        return player.seek(player.range().end());
    case Position::NextSelectionPoint:
    case Position::PreviousSelectionPoint:
        return player.seek(selectionPoint(movie, position == Position::NextSelectionPoint));
    case Position::PosterTime:
        return player.seek(movie.composition().posterTime);
    case Position::StepForward:
    case Position::StepBackward:
        return player.step(position == Position::StepForward ? 1 : -1);
    case Position::PreviousNode:
        return;
    }
}

/// The bytes of the samples that the movie shows in that range; for a media without an index, what
/// its data rate makes of the time.
std::uint64_t sizeOfData(const Composition& movie, TLTimeRange range)
{
    std::uint64_t total = 0;
    for (const Track& track : movie.tracks) {
        for (const PlacedEdit& edit : track.edits.slice(range).edits()) {
            if (edit.isEmpty())
                continue;
            const Media& media = *edit.media;
            const auto* samples = media.samples();
            if (!samples) {
                total += saturatingCast<std::uint64_t>(media.bytesPerSecond() * edit.mediaRange.duration.seconds());
                continue;
            }
            std::int64_t from = edit.mediaRange.start.ticks(media.timescale(), TLTimeRounding::Down);
            std::int64_t to = edit.mediaRange.end().ticks(media.timescale(), TLTimeRounding::Up);
            for (const Sample& sample : *samples) {
                if (sample.presentationTime() < to && sample.presentationEnd() > from)
                    total += sample.size;
            }
        }
    }
    return total;
}

void bindLoopMode(Dispatcher& on, wire::BoolSelector selector, ActionAtEnd mode)
{
    auto isOn = [mode](ServerMovie& movie) { return movie.player().actionAtEnd() == mode; };
    on.property(selector, isOn, [mode, isOn](ServerMovie& movie, bool flag) {
        if (flag == isOn(movie))
            return;
        movie.player().setActionAtEnd(flag ? mode : ActionAtEnd::Stop);
        movie.post(LVMovieLoopModeDidChangeNotification);
    });
}

void bindTimes(Dispatcher& on)
{
    for (auto length : {selector::duration, selector::maxTimeLoaded})
        on.get(length, [](ServerMovie& movie) { return movie.timeFor(movie.composition().duration()); });
    on.property(
        selector::timeScale, [](ServerMovie& movie) { return movie.composition().timescale; },
        [](ServerMovie& movie, std::int32_t scale) {
            if (scale > 0)
                movie.change([&](Composition& composition) { composition.timescale = scale; });
        });
    on.property(selector::currentTime, currentTime, seek);
    on.on(routine::setCurrentTimeInRange, [](ServerMovie& movie, LVTime time, LVTimeRange range) {
        if (TLTime target = LVTimeToOxilTime(time); target.isNumeric())
            movie.player().seek(target, movie.clipped(range).start, movie.clipped(range).end());
    });
    on.on(routine::setPos, go);
    on.on(routine::dataSize,
        [](ServerMovie& movie) { return saturatingCast<std::int64_t>(sizeOfData(movie.composition(), whole(movie))); });
    on.on(routine::sizeOfDataAtTimeWithDur, [](ServerMovie& movie, LVTime start, LVTime duration) {
        return saturatingCast<std::int64_t>(sizeOfData(movie.composition(), movie.clipped({start, duration})));
    });
    on.get(selector::dataRate, [](ServerMovie& movie) {
        double seconds = movie.composition().duration().seconds();
        return seconds > 0
            ? saturatingCast<std::int32_t>(double(sizeOfData(movie.composition(), whole(movie))) / seconds)
            : 0;
    });
    on.on(routine::step, [](ServerMovie& movie, int count) { movie.player().step(count); });
    on.on(routine::stepFrameForward, [](ServerMovie& movie) { movie.player().step(1); });
    on.on(routine::stepFrameBackward, [](ServerMovie& movie) { movie.player().step(-1); });

    auto within = [](ServerMovie& movie, LVTime time) { return movie.clipped({time, LVZeroTime}).start; };
    on.get(selector::frameStartTime, [=](ServerMovie& movie, LVTime time) {
        return movie.timeFor(frameRangeAt(movie.composition(), within(movie, time)).start);
    });
    on.get(selector::frameEndTime, [=](ServerMovie& movie, LVTime time) {
        return movie.timeFor(frameRangeAt(movie.composition(), within(movie, time)).end());
    });
    on.get(selector::keyframeStartTime, [=](ServerMovie& movie, LVTime time) {
        return movie.timeFor(keyFrameTimeAtOrBefore(movie.composition(), within(movie, time)));
    });

    on.property(
        selector::posterTime, [](ServerMovie& movie) { return movie.timeFor(movie.composition().posterTime); },
        [=](ServerMovie& movie, LVTime time) {
            movie.change([&](Composition& composition) { composition.posterTime = within(movie, time); });
        });
    on.property(
        selector::previewRange, [](ServerMovie& movie) { return movie.rangeFor(movie.composition().preview); },
        [](ServerMovie& movie, LVTimeRange range) {
            movie.change([&](Composition& composition) { composition.preview = movie.clipped(range); });
        });
}

void bindLimits(Dispatcher& on)
{
    on.property(
        selector::playbackRange,
        [](ServerMovie& movie) { return movie.rangeFor(movie.playbackRange().value_or(whole(movie))); },
        [](ServerMovie& movie, LVTimeRange range) {
            TLTimeRange within = movie.clipped(range);
            movie.setLimits(within.isEmpty() ? std::nullopt : std::optional(within), movie.activeSegment(),
                movie.playsSelectionOnly());
        });
    on.property(
        selector::activeSegment,
        [](ServerMovie& movie) { return movie.rangeFor(movie.activeSegment().value_or(whole(movie))); },
        [](ServerMovie& movie, LVTimeRange range) {
            TLTimeRange within = movie.clipped(range);
            movie.setLimits(movie.playbackRange(), within.isEmpty() ? std::nullopt : std::optional(within),
                movie.playsSelectionOnly());
        });
    on.property(selector::playsSelectionOnly, &ServerMovie::playsSelectionOnly,
        [](ServerMovie& movie, bool flag) { movie.setLimits(movie.playbackRange(), movie.activeSegment(), flag); });
    on.property(selector::previewMode, &ServerMovie::previewMode, &ServerMovie::setPreviewMode);
    on.property(selector::isIdling, &ServerMovie::isIdling, &ServerMovie::setIdling);
    on.get(selector::done, [](ServerMovie& movie) { return movie.player().time() >= movie.composition().duration(); });
    on.get(selector::doneConsideringPlaySelectionOnly,
        [](ServerMovie& movie) { return movie.player().time() >= movie.player().range().end(); });
    bindLoopMode(on, selector::loops, ActionAtEnd::Loop);
    bindLoopMode(on, selector::loopsBackAndForth, ActionAtEnd::LoopBackAndForth);
}

} // namespace

void bindPlayback(Dispatcher& on)
{
    bindTimes(on);
    bindLimits(on);

    on.on(routine::play, &ServerMovie::play);
    on.on(routine::autoplay, &ServerMovie::play);
    on.on(routine::autoplayAtRate, &ServerMovie::setRate);
    on.on(routine::stop, [](ServerMovie& movie) { movie.setRate(0); });
    on.property(selector::rate, [](ServerMovie& movie) { return movie.player().rate(); }, &ServerMovie::setRate);
    on.property(
        selector::preferredRate, [](ServerMovie& movie) { return movie.composition().preferredRate; },
        [](ServerMovie& movie, double rate) {
            movie.change([&](Composition& composition) { composition.preferredRate = rate; });
        });
    on.property(
        selector::playsAllFrames, [](ServerMovie& movie) { return movie.player().playsAllFrames(); },
        [](ServerMovie& movie, bool flag) { movie.player().setPlaysAllFrames(flag); });
    on.get(selector::isPlaying, [](ServerMovie& movie) { return movie.player().rate() != 0; });
    on.get(selector::isBuffering, [](ServerMovie& movie) { return movie.player().isStalled(); });
    on.get(selector::droppedVideoFrameCount,
        [](ServerMovie& movie) { return movie.player().frameStatistics().droppedCount; });
    on.on(
        routine::dynamicFrameRate, [](ServerMovie& movie) { return movie.player().frameStatistics().framesPerSecond; });

    for (auto always : {selector::hasDuration, selector::isLinear, selector::isLoopable, selector::isSteppable,
             selector::wouldUseVisualContext, selector::usesAudioContext, selector::hasEqualizer})
        on.get(always, [](ServerMovie&) { return true; });
}

} // namespace lumavex

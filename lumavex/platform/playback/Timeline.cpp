/*
 * Answers which tracks, frames and key frames a composition presents at a time, from its tracks'
 * edits and indexes. The frame lookups meet in commonFrame, which intersects the frames of the
 * video tracks, and stepping is built on them. The key frame lookups go by a single video track
 * instead. Nothing is kept between calls.
 */
#include <lumavex/platform/playback/Timeline.h>

#include <algorithm>

namespace lumavex {
namespace {

constexpr std::int32_t framesPerSecondWithoutVideo = 30;

/// What the video tracks' frames have in common. `time` lies in the thirtieth numbered `fallback`.
TLTimeRange commonFrame(const Composition& movie, TLTime time, std::int64_t fallback,
    std::optional<TLTimeRange> (Track::*frameOf)(TLTime) const)
{
    // With 25 and 30 frames a second, 0.05 s lies in 0.04-0.08 and 0.033-0.067, so the picture is
    // steady for 0.04-0.067. A track that has ended counts with the time after its end.
    TLTimeRange common {kTLTimeZero, movie.duration()};
    bool hasVideo = false;
    for (const Track* track : presentedTracks(movie, kTLMediaType_Video)) {
        auto frame = (track->*frameOf)(time);
        hasVideo |= frame.has_value();
        common = common.intersection(frame.value_or(TLTimeRange::between(track->duration(), movie.duration())));
    }
    if (hasVideo)
        return common;
    return common.intersection(
        {TLTimeMake(fallback, framesPerSecondWithoutVideo), TLTimeMake(1, framesPerSecondWithoutVideo)});
}

const Track* videoTrackAt(const Composition& movie, TLTime time)
{
    auto tracks = presentedTracks(movie, kTLMediaType_Video);
    // The first track that lasts until `time`, its very end included, so a shorter first track
    // gives way to a later one.
    auto found = std::ranges::find_if(tracks, [&](const Track* track) { return time <= track->duration(); });
    return found == tracks.end() ? nullptr : *found;
}

} // namespace

std::vector<const Track*> presentedTracks(const Composition& movie, Tetrakind type)
{
    std::vector<const Track*> tracks;
    for (const Track& track : movie.tracks) {
        if (track.isEnabled && track.type() == type && !movie.isChapterTrack(track.id))
            tracks.push_back(&track);
    }
    return tracks;
}

TLTimeRange frameRangeAt(const Composition& movie, TLTime time)
{
    time = std::max(time, kTLTimeZero);
    if (time >= movie.duration())
        return frameRangeBefore(movie, time);
    return commonFrame(movie, time, time.ticks(framesPerSecondWithoutVideo, TLTimeRounding::Down), &Track::frameAt);
}

TLTimeRange frameRangeBefore(const Composition& movie, TLTime time)
{
    // Without this, a movie of no length would send frameRangeAt and this function to each other
    // endlessly.
    if (movie.duration() == kTLTimeZero)
        return {kTLTimeZero, kTLTimeZero};
    if (time <= kTLTimeZero)
        return frameRangeAt(movie, kTLTimeZero);
    time = std::min(time, movie.duration());
    // Rounding up and taking one off picks the thirtieth that ends at or holds `time`: 1/30 s
    // gives 0, and 0.05 s gives 1.
    return commonFrame(
        movie, time, time.ticks(framesPerSecondWithoutVideo, TLTimeRounding::Up) - 1, &Track::frameBefore);
}

TLTime timeAfterSteps(const Composition& movie, TLTime time, int count, TLTimeRange limits)
{
    // Going back first drops to the current frame's start, or the first step would be spent on
    // that: at 25 frames a second, -1 from 0.05 s goes to 0.04 and then 0. At the end of the
    // limits, one step has to reach the last frame's start, so this is left out.
    if (count < 0 && time < limits.end())
        time = frameRangeAt(movie, time).start;
    for (; count < 0 && time > limits.start; ++count)
        time = frameRangeBefore(movie, time).start;
    for (; count > 0 && time < limits.end(); --count)
        time = frameRangeAt(movie, time).end();
    return std::clamp(time, limits.start, limits.end());
}

TLTime keyFrameTimeAtOrBefore(const Composition& movie, TLTime time)
{
    const Track* track = videoTrackAt(movie, time);
    return track ? track->syncTimeAtOrBefore(time).value_or(time) : time;
}

TLTime keyFrameTimeNear(const Composition& movie, TLTime time, TLTime earliest, TLTime latest)
{
    const Track* track = videoTrackAt(movie, time);
    if (!track)
        return time;
    auto before = track->syncTimeAtOrBefore(time);
    auto after = latest > time ? track->syncTimeAfter(time) : std::nullopt;
    bool canGoBack = before && *before >= earliest;
    // A tie goes to the earlier key frame: for 5 s, 4 wins over 6, but 6 wins over 3.
    if (after && *after <= latest && (!canGoBack || *after - time < time - *before))
        return *after;
    return canGoBack ? *before : time;
}

} // namespace lumavex

/*
 * Walks through a performance's course and hands the receiver each timed sample as it falls due.
 * run alternates between deliver, which asks sampleAt about each track and answers how long
 * nothing changes, and a wait until that span is over. What each track delivered last outlives a
 * run, so a new performance doesn't repeat what is still in force.
 */
#include <lumavex/platform/playback/TimedSamplePump.h>

#include <lumavex/platform/playback/Timeline.h>

#include <algorithm>

namespace lumavex {
namespace {

std::vector<const Track*> timedTracksOf(const Composition& movie)
{
    std::vector<const Track*> tracks;
    for (Tetrakind type : {kTLMediaType_Subtitle, kTLMediaType_Text, kTLMediaType_ClosedCaption, kTLMediaType_Metadata})
        std::ranges::copy(presentedTracks(movie, type), std::back_inserter(tracks));
    return tracks;
}

/// A sample, or a gap between samples, in ticks of the media.
struct Stretch {
    // Without a buffer this is a gap. A missing start or end means that no neighbouring sample
    // bounds it, and sampleAt puts the edit's bound there.
    std::optional<TLSampleBuffer> buffer;
    std::optional<std::int64_t> start;
    std::optional<std::int64_t> end;
};

/// What can't be read is a gap.
Stretch stretchAt(SampleCursor& cursor, std::int64_t tick)
{
    const std::int32_t timescale = cursor.media().timescale();
    Stretch found;
    cursor.seek(cursor.media().time(tick));
    while (auto buffer = cursor.nextBuffer()) {
        std::int64_t start = buffer->presentationTime.ticks(timescale);
        std::int64_t end = (buffer->presentationTime + buffer->duration).ticks(timescale);
        if (start > tick) {
            found.end = std::min(start, found.end.value_or(start));
            break;
        }
        // A sample that is already over leaves a gap from its end. With samples at 0-100 and
        // 150-200, tick 120 first gives a gap from 100, which the second sample then ends at 150.
        found = tick < end ? Stretch {std::move(buffer), start, end} : Stretch {std::nullopt, end};
    }
    return found;
}

// Two gaps of one track are the same whatever their ranges, so a gap that spans several edits is
// reported once. Equal data with another range is a new delivery.
bool isSameDelivery(const TimedSample& first, const TimedSample& second)
{
    if (first.track != second.track || first.buffer.has_value() != second.buffer.has_value())
        return false;
    return !first.buffer
        || (first.range == second.range && first.buffer->data.contiguous() == second.buffer->data.contiguous());
}

} // namespace

void TimedSamplePump::run(const Performance& performance, const Receiver& receiver, const std::stop_token& stop)
{
    if (stop.stop_requested())
        return;
    ByteSource::Cancellation untilStopped(stop);
    _movie = performance.movie;
    const auto tracks = timedTracksOf(*_movie);
    // A receiver may still be presenting the last sample of a track that is gone, so it gets an
    // empty one to clear it.
    std::erase_if(_tracks, [&](const auto& entry) {
        bool isGone = std::ranges::count(tracks, entry.first, &Track::id) == 0;
        if (const TimedSample& last = entry.second.delivered; isGone && last.buffer)
            receiver({last.track, last.mediaType, {kTLTimeZero, _movie->duration()}});
        return isGone;
    });

    const Course& course = performance.course;
    std::optional lap = course.lap(0);
    for (TLTime time = course.start; !tracks.empty();) {
        TLTimeRange steady = deliver(tracks, time, lap->rate < 0 && time > kTLTimeZero, receiver);
        // At rate 0 what is in force is delivered once, and no time passes.
        if (course.rate == 0)
            return;
        TLTime next = lap->rate > 0 ? steady.end() : steady.start;
        // A span that doesn't move the time on would loop here forever, so it ends the lap
        // instead.
        if (next != time && lap->goesOnFrom(next)) {
            time = next;
        } else {
            lap = course.lapAfter(*lap);
            if (lap)
                time = lap->from;
        }
        if (!lap || !performance.waitUntil(lap->secondsAt(time), stop))
            return;
    }
}

TLTimeRange TimedSamplePump::deliver(
    const std::vector<const Track*>& tracks, TLTime time, bool isBefore, const Receiver& receiver)
{
    // Shrinks to what all the samples share: at 4 s, one for 2-5 s and one for 3-10 s leave 3-5 s,
    // so going forwards the next look is at 5 s.
    TLTimeRange steady {kTLTimeZero, _movie->duration()};
    for (const Track* track : tracks) {
        TimedSample sample = sampleAt(*track, time, isBefore);
        // A stop can cut reading short, and the sample would then look like a gap, so it is
        // neither stored nor delivered.
        if (ByteSource::Cancellation::current().stop_requested())
            break;
        steady = steady.intersection(sample.range);
        TimedSample& delivered = _tracks[track->id].delivered;
        // Has to come before the exchange below, which overwrites the last range. That stores
        // unsent gaps too, so a sample after a long gap still counts as following.
        sample.followsPrevious = delivered.range.end() == sample.range.start;
        if (!isSameDelivery(std::exchange(delivered, sample), sample))
            receiver(sample);
    }
    return steady;
}

TimedSample TimedSamplePump::sampleAt(const Track& track, TLTime time, bool isBefore)
{
    auto edit = isBefore ? track.edits.editBefore(time) : track.edits.editAt(time);
    TimedSample sample {
        track.id, track.type(), edit ? edit->range() : TLTimeRange::between(track.duration(), _movie->duration())};
    if (!edit || edit->isEmpty())
        return sample;

    const Media& media = *edit->media;
    auto& cursor = _tracks[track.id].cursor;
    if (!cursor || &cursor->media() != &media)
        cursor = media.cursor();
    TLTime mediaTime = edit->toMediaTime(time);
    // An edit with an empty media range holds one moment of the media, so its sample lasts for the
    // whole edit.
    bool isHeld = edit->mediaRange.isEmpty();
    // Backwards it takes the last tick before the time: 2.5 and 3 both give 2. Forwards 2.5 gives
    // 2 and 3 gives 3.
    auto [buffer, start, end] = stretchAt(*cursor,
        isBefore && !isHeld ? mediaTime.ticks(media.timescale(), TLTimeRounding::Up) - 1
                            : mediaTime.ticks(media.timescale(), TLTimeRounding::Down));
    sample.buffer = std::move(buffer);
    if (!isHeld)
        sample.range = sample.range.intersection(
            TLTimeRange::between(start ? edit->toTrackTime(media.time(*start)) : edit->start,
                end ? edit->toTrackTime(media.time(*end)) : edit->end()));
    return sample;
}

} // namespace lumavex

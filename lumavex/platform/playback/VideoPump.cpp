/*
 * Decodes a performance's frames and hands them to a receiver with the host times at which they
 * are due. run flushes the receiver, prepares the reader and shows a still at once; unless the
 * rate is 0, play then carries on from the still's edge, lap by lap. Frames pass through a short
 * list of recent ones before the reader is asked. The mutex guards only the statistics and the
 * times they are made from, while the rest belongs to the running thread.
 */
#include <lumavex/platform/playback/VideoPump.h>

#include <lumavex/platform/playback/Timeline.h>

#include <algorithm>
#include <cmath>

namespace lumavex {
namespace {

/// How far ahead frames are handed over. Backwards they come in bursts, with long decoding between.
struct Lead {
    // Whichever limit is reached first holds. Forwards at 24 frames a second 0.2 s is under 5
    // frames, so the seconds decide; at 60 it would be 12, so the count of 8 does.
    double seconds;
    std::size_t frameCount;
};
constexpr Lead forwardLead {0.2, 8};
constexpr Lead backwardLead {0.7, 24};

/// A frame that is later than this is dropped.
constexpr double mostLateness = 0.1;

double frameRateOf(const Composition& movie)
{
    double highest = 0;
    for (const Track* track : presentedTracks(movie, kTLMediaType_Video))
        highest = std::max(highest, track->media->nominalFrameRate());
    return highest;
}

} // namespace

std::shared_ptr<ZKError> VideoPump::run(const Job& job)
{
    if (job.replaced.stop_requested())
        return nullptr;
    if (job.receiver.flush)
        job.receiver.flush();
    prepare(job);
    // A movie without a picture isn't an error here: the job simply ends.
    if (_reader->size().isEmpty())
        return nullptr;

    const Performance& performance = *job.performance;
    const Course& course = performance.course;
    // A receiver that is attached in mid-play joins in where the others are.
    const double elapsed = performance.elapsed();
    // Before the start there is no elapsed time to find a lap by, so the first is taken.
    const Course::Lap lap = elapsed > 0 ? course.lapAt(elapsed) : course.lap(0);
    const TLTime time = lap.timeAt(elapsed);

    std::shared_ptr<ZKError> error;
    ByteSource::Cancellation whileWanted(performance.isRemote ? job.replaced : job.detached);
    // At the end of the range no frame begins any more, so the one that ends there is shown, as it
    // is when going backwards.
    auto still = frameAt(time, lap.rate < 0 || time == course.range.end(), &error);
    if (!still || job.detached.stop_requested())
        return error;
    job.receiver.show({*still, time, currentHostTime(), true});
    if (course.rate != 0)
        play(job, lap, lap.rate > 0 ? still->range.end() : still->range.start, &error);
    return error;
}

void VideoPump::prepare(const Job& job)
{
    // The same movie and settings keep the decoders and recent frames, which makes a pause or a
    // change of rate cheap. Otherwise the frames are dropped, as they show the old composition.
    if (_movie == job.performance->movie && _settings == job.settings)
        return;
    _movie = job.performance->movie;
    _settings = job.settings;
    _recentFrames.clear();
    if (_reader)
        _reader->setComposition(*_movie, _settings);
    else
        _reader.emplace(*_movie, _settings, VideoReader::Purpose::Playing);
}

void VideoPump::rest()
{
    // With no movie recorded, the next prepare can't take its early return and makes a new reader.
    _movie = nullptr;
    _settings = {};
    _reader.reset();
    _recentFrames.clear();
}

std::optional<MovieFrame> VideoPump::frameAt(TLTime time, bool isBefore, std::shared_ptr<ZKError>* error)
{
    auto known = std::ranges::find_if(_recentFrames, [&](const MovieFrame& frame) {
        // Backwards a frame owns its end but not its start, so a time on the border of two frames
        // finds the earlier one.
        return isBefore ? frame.range.start < time && time <= frame.range.end() : frame.range.contains(time);
    });
    if (known != _recentFrames.end())
        return *known;
    auto frame = isBefore ? _reader->frameBefore(time, error) : _reader->frameAt(time, error);
    if (!frame)
        return std::nullopt;
    _recentFrames.push_back(*frame);
    // Besides the lead, there are the frame that is showing and the one that waits to be handed over.
    while (_recentFrames.size() > (isBefore ? backwardLead : forwardLead).frameCount + 2)
        _recentFrames.pop_front();
    return frame;
}

/// Hands over the frames that follow `time`.
void VideoPump::play(const Job& job, Course::Lap lap, TLTime time, std::shared_ptr<ZKError>* error)
{
    Performance& performance = *job.performance;
    ByteSource::Cancellation untilReplaced(job.replaced);
    std::deque<double> dueSeconds;
    while (!job.replaced.stop_requested()) {
        // Checked before each frame, so a loop or turn takes effect as soon as the time leaves the
        // lap.
        if (!lap.goesOnFrom(time)) {
            auto next = performance.course.lapAfter(lap);
            if (!next)
                return;
            lap = *next;
            time = lap.from;
        }
        performance.setReadyUntil(Performance::Part::Picture, lap.secondsAt(time));
        // Lap and time have moved to the present, so the loop starts over to check both again.
        if (!performance.showsEveryFrame && skipLateFrames(performance, lap, time))
            continue;
        auto frame = frameAt(time, lap.rate < 0, error);
        if (!frame)
            return;

        const Lead& lead = lap.rate > 0 ? forwardLead : backwardLead;
        const double due = dueSeconds.emplace_back(lap.secondsAt(time));
        double handOver = due - lead.seconds;
        // Keeps the count limit: the ninth frame forwards waits until the first is due. At 60
        // frames a second it is due at 0.133 s, and its hand-over moves from -0.067 to 0.
        for (; dueSeconds.size() > lead.frameCount; dueSeconds.pop_front())
            handOver = std::max(handOver, dueSeconds.front());
        if (!performance.waitUntil(handOver, job.replaced))
            return;
        if (performance.showsEveryFrame)
            performance.holdAt(due);

        // Due times are seconds from the performance's origin, which is read after the wait.
        HostTime hostTime = *performance.origin() + hostTicksFromSeconds(due);
        countShown(hostTime);
        job.receiver.show({*frame, time, hostTime});
        time = lap.rate > 0 ? frame->range.end() : frame->range.start;
    }
}

/// If `time` is long past, moves on to the present.
bool VideoPump::skipLateFrames(const Performance& performance, Course::Lap& lap, TLTime& time)
{
    const double now = performance.elapsed();
    const double due = lap.secondsAt(time);
    if (now - due <= mostLateness)
        return false;
    // The present may be several laps on, so both are looked up anew and changed for the caller.
    lap = performance.course.lapAt(now);
    time = lap.timeAt(now);
    // Turns the seconds skipped into movie time: 0.5 s at rate 2 is 1 s of the movie, or 24 frames
    // at 24 a second.
    countDropped(*_movie, (lap.secondsAt(time) - due) * std::abs(lap.rate));
    return true;
}

void VideoPump::countDropped(const Composition& movie, double movieSeconds)
{
    double skipped = movieSeconds * frameRateOf(movie);
    std::scoped_lock lock(_mutex);
    // The small addition makes up for rounding, so that 23.9999 frames count as 24.
    _statistics.droppedCount += saturatingCast<std::uint64_t>(skipped + 1e-3);
}

void VideoPump::countShown(HostTime hostTime)
{
    std::scoped_lock lock(_mutex);
    ++_statistics.shownCount;
    // Frames that were flushed would spoil the count.
    if (!_showingTimes.empty() && hostTime <= _showingTimes.back())
        _showingTimes.clear();
    _showingTimes.push_back(hostTime);
    // Keeps one second of times. At 25 frames a second that is 26 times with 25 intervals between
    // them, hence the size less one below.
    while (hostTime - _showingTimes.front() > hostTicksPerSecond)
        _showingTimes.pop_front();
    // A single time has no span, and the last rate stays rather than dividing by 0.
    if (HostTime span = hostTime - _showingTimes.front())
        _statistics.framesPerSecond = double(_showingTimes.size() - 1) / secondsFromHostTicks(span);
}

FrameStatistics VideoPump::statistics() const
{
    std::scoped_lock lock(_mutex);
    return _statistics;
}

} // namespace lumavex

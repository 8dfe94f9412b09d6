#include <lumavex/platform/playback/Player.h>
#include <lumavex/platform/playback/SoundPump.h>
#include <lumavex/platform/playback/TimedSamplePump.h>
#include <lumavex/platform/playback/VideoPump.h>

#include <algorithm>
#include <cmath>

namespace lumavex {
namespace {

using Part = Performance::Part;

/// How often a playing movie is checked for having run out of sound or pictures.
constexpr double watchSeconds = 0.2;
/// How long it may go without them before it counts as stalled. What is local is only ever held up briefly.
constexpr double remotePatience = 0.25;
constexpr double localPatience = 2;
/// How long a download may take to get going without being called a stall.
constexpr double preparingPatience = 0.5;

/// Smaller differences from the sound's clock are mostly noise, and are made up for little by little.
constexpr double largestDrift = 0.02;
constexpr std::int64_t driftDamping = 4;

/// Ends the present job, and gives the token of the next.
std::stop_token renew(std::stop_source& job)
{
    std::exchange(job, {}).request_stop();
    return job.get_token();
}

} // namespace

/// Ends what is being done, and sets out from `time` with the present settings.
void Player::perform(TLTime time, Move move)
{
    if (_lifetime.stop_requested())
        return;
    Course course {std::clamp(time, kTLTimeZero, _movie->duration()), _rate, range(), _actionAtEnd};
    if (course.start == _heldAt && !course.lap(0).goesOnFrom(course.start))
        course.rate = 0;
    else
        _heldAt = kTLTimeInvalid;

    setCourse(course, course.start == time ? move : Move::Jump);
    startPicture();
    startTimedSamples();
    if (course.rate == 0)
        return;
    startSound();
    _clockTimer.schedule(hostTimeAfter(preparingPatience));
}

/// Ends all jobs, and stops the timebase at the start of the course.
void Player::setCourse(const Course& course, Move move)
{
    for (auto* job : {&_picture.job, &_sound.job, &_timedSamples.job})
        job->request_stop();
    _clockTimer.cancel();
    _performance = std::make_shared<Performance>(_movie, course, _playsAllFrames);
    _lap = course.lap(0);

    const HostTime now = currentHostTime();
    if (move == Move::Continue)
        _timebase->nudge(course.start, now);
    _timebase->setRateAndAnchorTime(0, course.start, now);
    if (move == Move::Jump)
        announce(&Events::timeDidJump);
    if (course.rate == 0)
        setStalled(false);
}

void Player::startPicture()
{
    std::stop_token replaced = renew(_picture.job);
    if (_lifetime.stop_requested())
        return;
    if (!_receiver.show)
        return _performance->setReadyUntil(Part::Picture, Performance::finished);
    _performance->restartPicture();
    VideoPump::Job job {_performance, _videoSettings, _receiver, replaced, _receiverAttachment.get_token()};
    _picture.queue->async([pump = _picture.pump, job, didEnd = failureHandler(replaced)] {
        didEnd(pump->run(job));
        if (!job.replaced.stop_requested())
            job.performance->setReadyUntil(Part::Picture, Performance::finished);
    });
}

void Player::startSound()
{
    std::stop_token replaced = renew(_sound.job);
    auto didMeasureOrigin = [this, replaced](HostTime origin) {
        Lock lock(_mutex);
        if (!replaced.stop_requested())
            followSound(origin);
    };
    SoundPump::Job job {_performance, _soundDevice, didMeasureOrigin, replaced};
    _sound.queue->async([pump = _sound.pump, job, didEnd = failureHandler(replaced)] { didEnd(pump->run(job)); });
}

void Player::startTimedSamples()
{
    std::stop_token replaced = renew(_timedSamples.job);
    if (!_events->didReachSample)
        return;
    _timedSamples.queue->async([this, pump = _timedSamples.pump, performance = _performance, replaced] {
        pump->run(
            *performance, [this](const TimedSample& sample) { announce(&Events::didReachSample, sample); }, replaced);
    });
}

/// The handler may outlive the player, which ends every job before it goes.
std::function<void(std::shared_ptr<ZKError>)> Player::failureHandler(std::stop_token job)
{
    return [this, queue = _clockQueue, job](const std::shared_ptr<ZKError>& error) {
        if (!error || job.stop_requested())
            return;
        queue->async([this, job, error] {
            if (job.stop_requested())
                return;
            Lock lock(_mutex);
            if (job.stop_requested())
                return;
            changeRate(0);
            setCourse({time(), 0, range()}, Move::Continue);
            announce(&Events::didFail, error);
        });
    };
}

void Player::followSound(HostTime origin)
{
    if (auto known = _performance->origin()) {
        auto drift = std::int64_t(origin - *known);
        if (secondsFromHostTicks(std::abs(drift)) < largestDrift)
            origin = *known + drift / driftDamping;
    }
    _performance->setOrigin(origin);
    keepTime();
}

/// Keeps the timebase on the course, and sees to laps, the end and stalls.
void Player::keepTime()
{
    Lock lock(_mutex);
    Performance& performance = *_performance;
    if (_lifetime.stop_requested() || performance.course.rate == 0)
        return;
    if (!performance.origin())
        return setStalled(_isStalled || performance.isRemote);
    if (performance.showsEveryFrame)
        performance.holdAt(performance.readyUntil(Part::Picture));
    if (auto seconds = secondsWhenStarved()) {
        setStalled(true);
        // Going on from where the sound was heard leaves out the pictures that hadn't come by then, as late
        // frames are left out.
        if (double picture = performance.readyUntil(Part::Picture); picture >= 0 && picture < *seconds)
            _picture.pump->countDropped(*performance.movie, (*seconds - picture) * std::abs(_lap.rate));
        return perform(_lap.timeAt(*seconds));
    }

    const HostTime now = currentHostTime();
    const HostTime origin = *performance.origin();
    if (now < origin)
        return _clockTimer.schedule(origin);
    setStalled(false);
    const double elapsed = performance.elapsed(now);
    if (elapsed >= _lap.ends() && !performance.course.repeats())
        return reachEnd();

    if (Course::Lap lap = performance.course.lapAt(elapsed); lap.number > _lap.number) {
        turnTo(lap, now);
    } else if (_timebase->rate() == 0) {
        _timebase->setRateAndAnchorTime(_lap.rate, _lap.from, origin);
    } else {
        _timebase->nudge(_lap.timeAt(elapsed), now);
    }
    _clockTimer.schedule(now + hostTicksFromSeconds(std::min(_lap.ends() - elapsed, watchSeconds)) + 1);
}

void Player::turnTo(const Course::Lap& lap, HostTime now)
{
    _lap = lap;
    _timebase->setRateAndAnchorTime(lap.rate, lap.timeAt(_performance->elapsed(now)), now);
    announce(&Events::didReachEnd);
    if (lap.rate == _rate)
        announce(&Events::timeDidJump);
    changeRate(lap.rate);
}

void Player::reachEnd()
{
    if (_actionAtEnd == ActionAtEnd::Hold)
        _heldAt = _lap.to;
    else
        changeRate(0);
    perform(_lap.to);
    announce(&Events::didReachEnd);
}

/// The second up to which the movie was heard, or else seen, if it has since gone on without.
std::optional<double> Player::secondsWhenStarved() const
{
    const Performance& performance = *_performance;
    const bool isOver = performance.elapsed() >= _lap.ends() && !performance.course.repeats();
    const double elapsed = isOver ? _lap.ends() : performance.elapsed();
    const double sound = performance.readyUntil(Part::Sound);
    const double picture = performance.isRemote ? performance.readyUntil(Part::Picture) : Performance::finished;
    // The end leaves no time to be patient, or what is missing would pass for having been played.
    const double patience = !performance.isRemote ? localPatience : isOver ? 0 : remotePatience;
    if (elapsed <= std::min(sound, picture) + patience)
        return std::nullopt;
    return std::min(sound == Performance::finished ? picture : sound, elapsed);
}

void Player::setStalled(bool isStalled)
{
    if (std::exchange(_isStalled, isStalled) != isStalled)
        announce(&Events::stallDidChange, isStalled);
}

} // namespace lumavex

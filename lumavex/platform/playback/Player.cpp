/*
 * Turns callers' requests into changed settings, and restarts only what they affect. Under the
 * recursive mutex, a setter stores its value and then calls perform, which replaces the course and
 * all jobs, or startPicture, which replaces the picture's job alone. Sound settings go straight to
 * the pump. Media that can't be played is cut out before a movie gets here, so the pumps work on
 * an immutable, playable copy.
 */
#include <lumavex/platform/playback/Player.h>

#include <lumavex/platform/media/Codecs.h>
#include <lumavex/platform/playback/SoundPump.h>
#include <lumavex/platform/playback/TimedSamplePump.h>
#include <lumavex/platform/playback/Timeline.h>
#include <lumavex/platform/playback/VideoPump.h>

#include <algorithm>
#include <cmath>

namespace lumavex {
namespace {

constexpr double fastestRate = 1000;

bool canBePlayed(const Media& media)
{
    // A damaged sample table can leave media that covers time but has no sample to show in it,
    // which a player would wait for for ever.
    if (const auto* samples = media.demuxedStream() ? nullptr : media.samples(); samples && samples->empty())
        return false;
    bool needsDecoder = media.type() == kTLMediaType_Video || media.type() == kTLMediaType_Audio;
    // Only a local source counts as missing when it has failed; a remote one is kept. Types other
    // than video and audio need no decoder.
    return std::ranges::all_of(media.storage(), [&](const Media::Storage& storage) {
        bool isMissing = storage.source && !storage.source->isRemote() && storage.source->failure();
        return !isMissing && (!needsDecoder || canDecode(*storage.format));
    });
}

/// The movie with gaps where its media can't be played. A track that is nothing else is disabled.
std::shared_ptr<const Composition> playablePart(Composition movie)
{
    for (Track& track : movie.tracks) {
        auto all = track.allMedia();
        auto unplayable = std::ranges::partition(all, [](const MediaRef& media) { return canBePlayed(*media); });
        if (unplayable.empty())
            continue;
        // With 1 of 3 media unplayable the track stays as it was; with 3 of 3 it is disabled. A
        // track that was already disabled is never enabled here.
        track.isEnabled &= unplayable.size() < all.size();
        std::vector<Edit> edits;
        // A gap as long as the edit it replaces keeps the later edits at their times.
        for (const Edit& edit : track.edits.edits())
            edits.push_back(std::ranges::count(unplayable, edit.media) > 0 ? Edit::empty(edit.duration) : edit);
        track.edits = EditList(edits);
    }
    return std::make_shared<const Composition>(std::move(movie));
}

} // namespace

Player::Player(const Composition& movie, Events events, SoundOutput::Maker makeOutput)
    : _events(std::make_shared<const Events>(std::move(events)))
    , _clockTimer(_clockQueue, [this] { keepTime(); })
    , _picture {std::make_shared<VideoPump>(), DispatchQueue::serial("org.lumavex.player.picture")}
    , _sound {std::make_shared<SoundPump>(std::move(makeOutput)), DispatchQueue::serial("org.lumavex.player.sound")}
    , _timedSamples {std::make_shared<TimedSamplePump>(), DispatchQueue::serial("org.lumavex.player.samples")}
    , _movie(playablePart(movie))
{
    // The first perform creates `_performance`, which the getters use without a check for null.
    // The rate is still 0, so no sound is started.
    Lock lock(_mutex);
    perform(kTLTimeZero);
}

Player::~Player()
{
    {
        // Stopping under the lock means that a handler which gets the lock later finds its job
        // ended.
        Lock lock(_mutex);
        for (auto* source : {&_lifetime, &_picture.job, &_sound.job, &_timedSamples.job, &_receiverAttachment})
            source->request_stop();
        _clockTimer.cancel();
        _timebase->setRate(0);
    }
    // Waits for the queues with the lock released, because work on them may need it. The workers
    // come first, as a job that is ending can still put work on the event and clock queues.
    for (const auto& queue : {_picture.queue, _sound.queue, _timedSamples.queue, _eventQueue, _clockQueue})
        queue->sync([] { });
}

std::shared_ptr<const Composition> Player::movie() const
{
    Lock lock(_mutex);
    return _movie;
}

void Player::setComposition(const Composition& movie, std::optional<TLTime> time)
{
    // Done before locking, so that checking the media doesn't hold up other callers.
    auto playable = playablePart(movie);
    Lock lock(_mutex);
    _movie = std::move(playable);
    if (time && time->isNumeric())
        perform(*time, Move::Jump);
    else
        perform(this->time());
}

TLTime Player::time() const
{
    Lock lock(_mutex);
    // Until the clock has an origin, the time stands at the start of the lap.
    return _performance->origin() ? _lap.timeAt(_performance->elapsed()) : _lap.from;
}

void Player::seek(TLTime time)
{
    if (!time.isValid() || time.isIndefinite())
        return;
    Lock lock(_mutex);
    perform(time, Move::Jump);
}

void Player::seek(TLTime time, TLTime earliest, TLTime latest)
{
    // The search works on a snapshot of the movie, without the lock. A time that isn't numeric is
    // left for the plain seek to refuse or clamp.
    seek(time.isNumeric() ? keyFrameTimeNear(*movie(), time, earliest, latest) : time);
}

void Player::step(int count)
{
    // Pausing first keeps the time from moving on while the step is worked out.
    setRate(0);
    TLTime from = time();
    TLTimeRange limits = range();
    // The present time may lie outside the range, so the limits are widened to take it in: at 25
    // with a range of 10 to 20, they become 10 to 25.
    limits = TLTimeRange::between(std::min(from, limits.start), std::max(from, limits.end()));
    if (TLTime to = timeAfterSteps(*movie(), from, count, limits); count != 0 && to != from)
        seek(to);
}

double Player::rate() const
{
    Lock lock(_mutex);
    return _rate;
}

void Player::setRate(double rate)
{
    Lock lock(_mutex);
    // NaN has to be refused here, as std::clamp would let it through.
    if (std::isnan(rate) || rate == _rate)
        return;
    changeRate(std::clamp(rate, -fastestRate, fastestRate));
    // Cleared before perform, which would otherwise give the course a rate of 0 when it starts at
    // the held end and can't go on from there.
    _heldAt = kTLTimeInvalid;
    perform(time());
}

// Records and announces the rate, but leaves the course alone. The caller holds the lock and sees
// to the course itself.
void Player::changeRate(double rate)
{
    if (std::exchange(_rate, rate) != rate)
        announce(&Events::rateDidChange, rate);
}

bool Player::isStalled() const
{
    Lock lock(_mutex);
    return _isStalled;
}

TLTimeRange Player::range() const
{
    Lock lock(_mutex);
    TLTime duration = _movie->duration();
    TLTime end = _forwardEnd.isNumeric() ? std::clamp(_forwardEnd, kTLTimeZero, duration) : duration;
    // The start is clamped to the end, so the range is never reversed: ends of 50 and 40 in a
    // movie of 60 give an empty range at 40.
    return TLTimeRange::between(_reverseEnd.isNumeric() ? std::clamp(_reverseEnd, kTLTimeZero, end) : kTLTimeZero, end);
}

void Player::setEndTimes(TLTime reverseEnd, TLTime forwardEnd)
{
    Lock lock(_mutex);
    _reverseEnd = reverseEnd;
    _forwardEnd = forwardEnd;
    // Compares what takes effect, not what was passed: moving the forward end from 70 to 90 in a
    // movie of 60 doesn't disturb playing.
    if (range() != _performance->course.range)
        perform(time());
}

ActionAtEnd Player::actionAtEnd() const
{
    Lock lock(_mutex);
    return _actionAtEnd;
}

void Player::setActionAtEnd(ActionAtEnd action)
{
    Lock lock(_mutex);
    // The action is stored even when paused, and the next perform picks it up.
    if (std::exchange(_actionAtEnd, action) == action || _rate == 0)
        return;
    // Stopping and holding follow the same course, so a movie that is playing needn't be disturbed.
    bool willRepeat = action == ActionAtEnd::Loop || action == ActionAtEnd::LoopBackAndForth;
    if (willRepeat || _performance->course.repeats() || _heldAt.isValid()) {
        _heldAt = kTLTimeInvalid;
        perform(time());
    }
}

bool Player::playsAllFrames() const
{
    Lock lock(_mutex);
    return _playsAllFrames;
}

void Player::setPlaysAllFrames(bool playsAllFrames)
{
    Lock lock(_mutex);
    if (std::exchange(_playsAllFrames, playsAllFrames) != playsAllFrames && _rate != 0)
        perform(time());
}

void Player::setFrameReceiver(FrameReceiver receiver)
{
    Lock lock(_mutex);
    // Ends the old attachment before startPicture takes the token of the new one for its job.
    std::exchange(_receiverAttachment, {}).request_stop();
    // The old receiver is now in the parameter, which outlives the lock, so its functions are
    // destroyed after unlocking.
    std::swap(_receiver, receiver);
    startPicture();
    // The queue is serial, so the pump rests only once the replaced job has returned.
    if (receiver.show && !_receiver.show)
        _picture.queue->async([pump = _picture.pump] { pump->rest(); });
}

VideoSettings Player::videoSettings() const
{
    Lock lock(_mutex);
    return _videoSettings;
}

void Player::setVideoSettings(const VideoSettings& settings)
{
    Lock lock(_mutex);
    if (std::exchange(_videoSettings, settings) != settings)
        startPicture();
}

FrameStatistics Player::frameStatistics() const
{
    FrameStatistics statistics = _picture.pump->statistics();
    // The timebase also stands during a stall or before the first sound, when `_rate` isn't 0.
    if (_timebase->rate() == 0)
        statistics.framesPerSecond = 0;
    return statistics;
}

SoundSettings Player::soundSettings() const { return _sound.pump->settings(); }

void Player::setSoundSettings(const SoundSettings& settings) { _sound.pump->setSettings(settings); }

std::string Player::soundDevice() const
{
    Lock lock(_mutex);
    return _soundDevice;
}

Errstat Player::setSoundDevice(const std::string& identifier)
{
    if (!identifier.empty() && !SoundDevice::withIdentifier(identifier))
        return errInvalidArgument;
    Lock lock(_mutex);
    // A sound job takes the device when it is made, so playing has to restart; a paused player
    // uses it at its next start.
    if (std::exchange(_soundDevice, identifier) != identifier && _rate != 0)
        perform(time());
    return noErr;
}

std::vector<std::uint8_t> Player::channelMap() const
{
    if (auto map = soundSettings().channelMap; !map.empty())
        return map;
    // Counts at least two channels, so a mono or silent movie on a device with 4 channels gives 0,
    // 1 and two silent ones.
    int movieChannelCount = std::max(AudioMixer::naturalFormat(*movie()).value_or(SoundFormat {}).channelCount, 2);
    std::vector<std::uint8_t> map(SoundDevice::withIdentifier(soundDevice()).value_or(SoundDevice {}).channelCount);
    for (int channel = 0; channel < std::ssize(map); ++channel)
        map[channel] = channel < movieChannelCount ? std::uint8_t(channel) : SoundSettings::silentChannel;
    return map;
}

AudioFrames Player::soundBeingHeard() const
{
    Lock lock(_mutex);
    return _performance->origin() ? _sound.pump->soundAt(_performance->elapsed()) : AudioFrames {};
}

} // namespace lumavex

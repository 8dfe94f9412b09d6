#pragma once

#include <lumavex/platform/media/Decoder.h>
#include <lumavex/platform/media/TLTimebase.h>
#include <lumavex/platform/playback/Course.h>
#include <lumavex/platform/playback/FrameReceiver.h>
#include <lumavex/platform/playback/SoundOutput.h>
#include <lumavex/platform/playback/TimedSample.h>

namespace lumavex {

class Performance;
class SoundPump;
class TimedSamplePump;
class VideoPump;

/// Plays a composition: sound to a device, and frames to a receiver, in step with the sound's clock,
/// or with the host's when there is no sound. Tracks that can't be decoded or found are left out.
///
/// Any thread may use it, its own callbacks included. A change shows in the getters at once, and the
/// decoding that it calls for happens on the player's queues. A paused player does nothing at all.
class Player {
public:
    /// All are optional, and are called in order on one serial queue of the player's.
    struct Events {
        std::function<void(double rate)> rateDidChange;
        /// After a seek or a step, and when a loop starts over.
        std::function<void()> timeDidJump;
        /// At either end of the range, each time that playing gets there.
        std::function<void()> didReachEnd;
        /// The source is too slow, so the time stands while the rate stays; or playing goes on again.
        std::function<void(bool isStalled)> stallDidChange;
        /// Samples couldn't be read or decoded. The rate has become 0.
        std::function<void(const std::shared_ptr<ZKError>& error)> didFail;
        /// For each enabled subtitle, text, caption and metadata track: what is in force, as that changes.
        std::function<void(const TimedSample& sample)> didReachSample;
    };

    /// Paused at time 0.
    explicit Player(const Composition& movie, Events events = {}, SoundOutput::Maker makeOutput = SoundOutput::open);
    /// Interrupts reads that are blocked, and waits for callbacks that are running on other threads,
    /// so don't hold a lock that they take. None comes afterwards. A callback may destroy the player.
    ~Player();

    /// After an edit, or a change of tracks. Playing goes on from the same time, or from `time`.
    void setComposition(const Composition& movie, std::optional<TLTime> time = std::nullopt);

    /// It runs only while the movie really plays: after a start, a seek or a new rate it stands until
    /// the first sound is heard. Its observers are called in the midst of the player's change, so they
    /// may ask the player things but not change it, nor wait for a thread that uses it.
    [[nodiscard]] const std::shared_ptr<TLTimebase>& timebase() const { return _timebase; }
    [[nodiscard]] TLTime time() const;
    /// To exactly that time, or the nearest in the movie. Of many seeks in quick succession, only
    /// those are decoded that there is time for, and always the last.
    void seek(TLTime time);
    /// To a key frame from `earliest` to `latest`, which is quicker, if there is one.
    void seek(TLTime time, TLTime earliest, TLTime latest);
    /// Pauses, and moves by that many frames within the range; back, if it is negative.
    void step(int count);

    [[nodiscard]] double rate() const;
    /// 0 pauses, and a negative rate plays backwards.
    void setRate(double rate);
    [[nodiscard]] bool isStalled() const;

    /// Where playing ends, going backwards and forwards.
    [[nodiscard]] TLTimeRange range() const;
    /// An invalid time stands for that end of the movie. The present time isn't moved into the range.
    void setEndTimes(TLTime reverseEnd, TLTime forwardEnd);
    [[nodiscard]] ActionAtEnd actionAtEnd() const;
    void setActionAtEnd(ActionAtEnd action);
    [[nodiscard]] bool playsAllFrames() const;
    /// No frame is dropped: the time waits for the picture, and there is no sound.
    void setPlaysAllFrames(bool playsAllFrames);

    /// No video is decoded without a receiver. A call that has begun to the old one runs on.
    void setFrameReceiver(FrameReceiver receiver);
    [[nodiscard]] VideoSettings videoSettings() const;
    void setVideoSettings(const VideoSettings& settings);
    [[nodiscard]] FrameStatistics frameStatistics() const;

    [[nodiscard]] SoundSettings soundSettings() const;
    void setSoundSettings(const SoundSettings& settings);
    /// A SoundDevice's identifier; empty for the default device.
    [[nodiscard]] std::string soundDevice() const;
    /// `errInvalidArgument`, and no change, when there is no such device.
    Errstat setSoundDevice(const std::string& identifier);
    /// The settings' map, or else the one that describes what is done without: a byte for each of the
    /// device's channels.
    [[nodiscard]] std::vector<std::uint8_t> channelMap() const;
    /// The last few hundredths of a second, for the meters of SoundLevels.h. No channels while paused.
    [[nodiscard]] AudioFrames soundBeingHeard() const;

private:
    using Lock = std::scoped_lock<std::recursive_mutex>;
    enum class Move { Continue, Jump };
    /// A part of the player, with the queue that it runs on and the means to end its present job.
    template <class Pump>
    struct Worker {
        std::shared_ptr<Pump> pump;
        std::shared_ptr<DispatchQueue> queue;
        std::stop_source job;
    };

    // Player.cpp: what callers ask for.
    [[nodiscard]] std::shared_ptr<const Composition> movie() const;
    void changeRate(double rate);
    template <class... Arguments>
    void announce(std::function<void(Arguments...)> Events::* event, std::decay_t<Arguments>... arguments)
    {
        if ((*_events).*event)
            _eventQueue->async(
                [events = _events, event, ... arguments = std::move(arguments), destroyed = _lifetime.get_token()] {
                    if (!destroyed.stop_requested())
                        ((*events).*event)(arguments...);
                });
    }

    // PlayerPerforming.cpp: carrying it out.
    void perform(TLTime time, Move move = Move::Continue);
    void setCourse(const Course& course, Move move);
    void startPicture();
    void startSound();
    void startTimedSamples();
    [[nodiscard]] std::function<void(std::shared_ptr<ZKError>)> failureHandler(std::stop_token job);
    void followSound(HostTime origin);
    void keepTime();
    void turnTo(const Course::Lap& lap, HostTime now);
    void reachEnd();
    [[nodiscard]] std::optional<double> secondsWhenStarved() const;
    void setStalled(bool isStalled);

    const std::shared_ptr<const Events> _events;
    const std::shared_ptr<TLTimebase> _timebase = std::make_shared<TLTimebase>();
    const std::shared_ptr<DispatchQueue> _eventQueue = DispatchQueue::serial("org.lumavex.player.events");
    /// Never runs a caller's code.
    const std::shared_ptr<DispatchQueue> _clockQueue = DispatchQueue::serial("org.lumavex.player.clock");
    DispatchTimer _clockTimer;
    std::stop_source _lifetime;

    /// Guards every field below it: the workers, the movie and the settings that callers change, and
    /// the course that the clock keeps. Recursive only so that the timebase's observers may use the
    /// getters.
    mutable std::recursive_mutex _mutex;
    Worker<VideoPump> _picture;
    Worker<SoundPump> _sound;
    Worker<TimedSamplePump> _timedSamples;
    std::stop_source _receiverAttachment;

    std::shared_ptr<const Composition> _movie;
    double _rate = 0;
    TLTime _reverseEnd;
    TLTime _forwardEnd;
    ActionAtEnd _actionAtEnd = ActionAtEnd::Stop;
    bool _playsAllFrames = false;
    FrameReceiver _receiver;
    VideoSettings _videoSettings;
    std::string _soundDevice;

    std::shared_ptr<Performance> _performance;
    Course::Lap _lap;
    /// Where playing ended, for as long as the player stands there with its rate.
    TLTime _heldAt;
    bool _isStalled = false;
};

} // namespace lumavex

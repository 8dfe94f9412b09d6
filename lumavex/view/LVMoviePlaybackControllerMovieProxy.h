#pragma once

#include <lumavex/core/LVTimeRange.h>
#include <lumavex/platform/base/Geometry.h>
#include <lumavex/view/LVKeyValueProxy.h>

namespace lumavex {

class LVMovie;

/// The one proxy of a movie that all playback controllers showing it share. It caches the movie's playback state,
/// refreshes it from the movie's notices and announces each real change. Keys that it doesn't serve go to the
/// movie. It also counts three requests that several controllers may make at once: scrubbing (the movie pauses, and
/// resumes afterwards), keeping the machine awake while the movie plays, and pausing when the user's session goes.
/// Main thread only.
class LVMoviePlaybackControllerMovieProxy final : public LVKeyValueProxy {
public:
    /// The movie's proxy, made on first demand; null for no movie. The selections that use it keep it alive.
    [[nodiscard]] static std::shared_ptr<LVMoviePlaybackControllerMovieProxy> proxyForMovie(
        const std::shared_ptr<LVMovie>& movie);
    /// A proxy of its own, outside the shared table; null for no movie.
    [[nodiscard]] static std::shared_ptr<LVMoviePlaybackControllerMovieProxy> initWithMovie(
        const std::shared_ptr<LVMovie>& movie);
    ~LVMoviePlaybackControllerMovieProxy() override;

    [[nodiscard]] std::shared_ptr<LVMovie> movie() const;
    /// The movie is the proxy's for life: this raises ZKGenericException.
    void setTarget(std::shared_ptr<ZKObject> target) override;

    // Counted requests; each begin takes one end.

    void beginScrubbing();
    void endScrubbing();
    void preventIdleSleepWhilePlaying();
    void allowIdleSleepWhilePlaying();
    void enablePauseWhenSessionResignsActive();
    void disablePauseWhenSessionResignsActive();

    // The keys that the proxy serves.

    [[nodiscard]] LVTime duration() const { return _duration; }
    /// Read live from the movie.
    [[nodiscard]] LVTime currentTime() const;
    void setCurrentTime(LVTime time);
    /// The movie picks a time inside the range that is quick to reach.
    void setCurrentTimeInRange(LVTimeRange range);
    [[nodiscard]] LVTimeRange playbackRange() const { return _playbackRange; }
    void setPlaybackRange(LVTimeRange range);
    [[nodiscard]] LVTime playbackRangeDuration() const { return _playbackRange.duration; }
    [[nodiscard]] LVTime playbackRangeCurrentTime() const;
    void setPlaybackRangeCurrentTime(LVTime time);
    [[nodiscard]] LVTime playbackRangeRemainingTime() const;
    /// The rate at which the movie plays, or is to resume after a scrub.
    [[nodiscard]] double rate() const { return _nominalRate; }
    void setRate(double rate);
    [[nodiscard]] DWSize naturalSize() const { return _naturalSize; }
    [[nodiscard]] float volume() const { return _volume; }
    void setVolume(float volume);
    [[nodiscard]] bool isMuted() const { return _isMuted; }
    void setMuted(bool muted);
    [[nodiscard]] bool canChangeVolume() const { return _canChangeVolume; }
    [[nodiscard]] bool canChangePlayingRate() const { return _canChangePlayingRate; }
    [[nodiscard]] const Array& availableRanges() const { return _availableRanges; }
    [[nodiscard]] const Array& loadedRanges() const { return _loadedRanges; }
    [[nodiscard]] const std::optional<std::string>& statusString() const { return _statusString; }
    /// Playing at the normal rate, or scanning from rest.
    [[nodiscard]] bool isPlaying() const { return _isPlaying; }
    void setPlaying(bool playing);

    [[nodiscard]] const KeyTable& keyTable() const override;

    /// Each gives back one request of the whole process to keep that kind of sleep away.
    static void enableIdleSystemSleep();
    static void enableIdleDisplaySleep();

private:
    struct Private { };

public:
    LVMoviePlaybackControllerMovieProxy(Private, const std::shared_ptr<LVMovie>& movie);

private:
    void listenToMovie();
    void startScrubbing();
    void stopScrubbing();
    void syncIdleSleepAssertions();
    void startListeningToSessionResignActive();
    void stopListeningToSessionResignActive();
    void updateNominalRate(double rate);
    void moviePlaybackRangeDidChange();
    void movieDurationDidChange();
    void movieCanChangeVolumeDidChange();
    void movieCanChangePlayingRateDidChange();
    void movieNaturalSizeDidChange();
    void movieTimeDidChange();
    void movieRateDidChange();
    void movieVolumeDidChange();
    void movieMutedDidChange();
    void movieRangesDidChange(std::string_view attribute, std::string_view key, Array& cached);
    void movieStatusStringDidChange(const Value& text);
    void giveBackSleepPrevention();

    bool _isScrubbing = false;
    bool _disabledIdleSystemSleep = false;
    bool _disabledIdleDisplaySleep = false;
    bool _isInitialized = false;
    bool _isPlaying = false;
    std::int16_t _scrubCount = 0;
    std::int16_t _preventIdleSleepCount = 0;
    std::int16_t _pauseWhenInactiveCount = 0;

    LVTime _duration;
    LVTime _currentTime;
    LVTimeRange _playbackRange;
    DWSize _naturalSize;
    /// The magnitude of the movie's volume, apart from its muting.
    float _volume = 0;
    bool _isMuted = false;
    Array _availableRanges;
    Array _loadedRanges;
    std::optional<std::string> _statusString;
    double _nominalRate = 0;
    bool _canChangeVolume = false;
    bool _canChangePlayingRate = false;

    std::vector<Subscription> _movieObservations;
    std::vector<Subscription> _sessionObservations;
};

} // namespace lumavex

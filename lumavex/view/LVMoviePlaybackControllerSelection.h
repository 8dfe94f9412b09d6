#pragma once

#include <lumavex/core/LVTime.h>
#include <lumavex/view/LVKeyValueProxy.h>

namespace lumavex {

class LVMovie;
class LVMoviePlaybackControllerMovieProxy;
class ZKTimer;

/// What a playback controller publishes as its "selection", and what applications bind to: every key but
/// "currentTime" and "remainingTime" is the shared movie proxy's, and with no movie every key is the no-selection
/// marker. It adds a current time that is either read live or, with periodic updates, refreshed by a timer as often
/// as the movie's rate and the update frequency ask; time setting within a window that matches that frequency; a
/// scrub for as long as the user drags a control bound to the current time; and keeping the machine awake and
/// pausing when the session goes, as long as it holds its movie. Main thread only.
class LVMoviePlaybackControllerSelection final : public LVKeyValueProxy {
public:
    LVMoviePlaybackControllerSelection() = default;
    ~LVMoviePlaybackControllerSelection() override;

    [[nodiscard]] std::shared_ptr<LVMovie> movie() const;
    void setMovie(const std::shared_ptr<LVMovie>& movie);

    /// Refreshes of the current time per second of movie time; 0 reads it live.
    [[nodiscard]] double currentTimeUpdateFrequency() const { return _currentTimeUpdateFrequency; }
    void setCurrentTimeUpdateFrequency(double frequency);
    /// The interval of the refreshing timer, while there is one.
    [[nodiscard]] std::optional<double> currentTimeTimerInterval() const;

    [[nodiscard]] bool automaticallyScrubs() const { return _automaticallyScrubs; }
    void setAutomaticallyScrubs(bool flag) { _automaticallyScrubs = flag; }
    [[nodiscard]] bool automaticallyPreventsIdleSleep() const { return _automaticallyPreventsIdleSleep; }
    void setAutomaticallyPreventsIdleSleep(bool flag);
    [[nodiscard]] bool automaticallyPauseWhenSessionResignsActive() const
    {
        return _automaticallyPauseWhenSessionResignsActive;
    }
    void setAutomaticallyPauseWhenSessionResignsActive(bool flag);

    /// A boxed time, or the no-selection marker without a movie.
    [[nodiscard]] Value currentTime();
    /// Takes a boxed time or a number of seconds. Without a movie it does nothing.
    void setCurrentTime(const Value& time);
    [[nodiscard]] Value remainingTime();

    [[nodiscard]] const KeyTable& keyTable() const override;
    [[nodiscard]] Value valueForKey(std::string_view key) override;
    void setValue(const Value& value, std::string_view key) override;
    void setTarget(std::shared_ptr<ZKObject> target) override;

private:
    [[nodiscard]] LVMoviePlaybackControllerMovieProxy* movieProxy() const;
    [[nodiscard]] double effectiveUpdateInterval() const;
    void updateCurrentTimeTimer();
    void updateCurrentTime();
    void startScrubbingIfAppropriate();
    void stopScrubbing();
    void targetCurrentTimeChanged(bool isPrior);
    void giveBackRequests();

    LVTime _currentTime = LVIndefiniteTime;
    std::shared_ptr<ZKTimer> _currentTimeTimer;
    double _currentTimeTimerInterval = 0;
    double _currentTimeUpdateFrequency = 0;
    unsigned _setValueForKeyDepth = 0;
    bool _automaticallyScrubs = true;
    bool _automaticallyPreventsIdleSleep = true;
    bool _automaticallyPauseWhenSessionResignsActive = true;
    /// This selection holds one scrub of the movie proxy.
    bool _isScrubbing = false;
    bool _isPeriodic = false;
    Subscription _onTargetCurrentTime;
    Subscription _onTargetRate;
};

} // namespace lumavex

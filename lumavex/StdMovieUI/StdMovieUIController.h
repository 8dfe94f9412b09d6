#pragma once

#include <lumavex/StdMovieUI/StandardMovieUIInterface.h>
#include <lumavex/core/LVTime.h>
#include <lumavex/platform/base/Subscription.h>
#include <lumavex/platform/base/ZKObject.h>

namespace lumavex {

class LVMovie;
class LVMovieView;
class ZKTimer;

/// Keeps one controller bar and one movie in step. It shows the movie's playhead, duration, loaded part,
/// playing state, selection, volume, chapters and status in the bar, moving the playhead about one slider point
/// per tick while the movie plays; and it turns the bar's actions ("play:", "stepForward:", "playHeadMoved:" ...)
/// into calls on the movie. The bar speaks seconds and volume levels of 0 to 255, the movie times and 0 to 1.
///
/// Main thread only: the movie's notifications, the timer and the actions all arrive there.
class StdMovieUIController final : public ZKObject {
public:
    StdMovieUIController() = default;
    ~StdMovieUIController() override;
    /// A controller that the bar has made its own.
    [[nodiscard]] static std::shared_ptr<StdMovieUIController> initWithMovieUI(
        const std::shared_ptr<StandardMovieUIInterface>& bar);

    /// Also tells the bar that this is its controller, and shows the movie there.
    void setMovieUI(const std::shared_ptr<StandardMovieUIInterface>& bar);
    [[nodiscard]] std::shared_ptr<StandardMovieUIInterface> movieUI() const { return _movieUI.lock(); }
    /// Null detaches the movie; the bar keeps what it showed.
    void setMovie(const std::shared_ptr<LVMovie>& movie);
    [[nodiscard]] const std::shared_ptr<LVMovie>& movie() const { return _theMovie; }
    /// Where the edit actions go. Nothing sets it unless an application does.
    void setMovieScreen(const std::shared_ptr<ZKObject>& view) { _movieScreen = view; }
    [[nodiscard]] std::shared_ptr<ZKObject> movieScreen() const { return _movieScreen.lock(); }

    /// Slider points per second of movie time.
    void setUpdateFrequency(double frequency) { _updateFrequency = frequency; }
    [[nodiscard]] double updateFrequency() const { return _updateFrequency; }
    /// While set, the playhead stays where the user holds it.
    void suspendPlayHeadUpdates(bool suspends) { _suspendPlayheadUpdates = suspends; }
    [[nodiscard]] bool arePlayHeadUpdatesSuspended() const { return _suspendPlayheadUpdates; }
    [[nodiscard]] bool isPlayHeadTimerRunning() const { return _playHeadTimer != nullptr; }
    /// Seconds between the playhead's moves while the movie plays; none while it doesn't.
    [[nodiscard]] std::optional<double> playHeadTimerInterval() const;

    void indicatePlayingStarted();
    void indicatePlayingStopped();
    void indicateDuration();
    void indicateLoadedRange();
    void indicateSelection();

    // The bar's actions; their senders don't matter.
    void play();
    void playReverse();
    void pause();
    void stepForward();
    void stepReverse();
    void fastForward();
    void fastReverse();
    void gotoStart();
    void gotoEnd();
    void playSelection() { indicatePlayingStarted(); }
    void playHeadMoved();
    void volumeChanged();
    void mutingChanged();
    void chapterChanged();
    void selectionChanged();

    [[nodiscard]] const KeyTable& keyTable() const override;

private:
    void observeMovie(LVMovie& movie);
    void _setInitialUIState();
    void _setChapterList();
    void _startPlayheadTimer();
    void _stopPlayheadTimer();
    void _playHeadUpdater();
    void _actOnLoadStateChanged();
    void _actOnRateChanged();
    void _actOnVolumeChanged();
    void _actOnEditabilityChanged();
    void _actOnChapterChanged();
    void _actOnStatusStringPosted(const Dictionary& userInfo);
    /// The edit actions go to the movie screen as they are, with the controller as sender.
    void forwardToMovieScreen(std::string_view action);
    [[nodiscard]] float preferredRate() const;

    std::weak_ptr<StandardMovieUIInterface> _movieUI;
    std::weak_ptr<ZKObject> _movieScreen;
    std::shared_ptr<LVMovie> _theMovie;
    std::shared_ptr<ZKTimer> _playHeadTimer;
    bool _suspendPlayheadUpdates = false;
    double _updateFrequency = 0;
    std::vector<Subscription> _observations;
};

} // namespace lumavex

#pragma once

#include <lumavex/hud/LVHUDTimelineCell.h>
#include <lumavex/platform/base/Geometry.h>
#include <lumavex/platform/ui/ZKBindable.h>
#include <lumavex/platform/ui/ZKUserInterfaceValidations.h>

namespace lumavex {

class LVMovie;
class LVMoviePlaybackControllerSelection;

/// The bindable controller of one movie. Bind its "movie", bind controls to its conveniences ("currentTime", "rate",
/// "volume" and so on) or to key paths under "selection", and connect buttons and menu items to its actions, which
/// it validates. It says how often the current time that it shows is refreshed: every so many seconds, so many times
/// across the movie, or both. As the delegate of a heads-up time slider it keeps a dragged time inside the movie's
/// available ranges. It can be archived. Main thread only.
class LVMoviePlaybackController final : public ZKBindable,
                                        public ZKUserInterfaceValidations,
                                        public LVHUDTimelineCellDelegate {
public:
    [[nodiscard]] static std::shared_ptr<LVMoviePlaybackController> init();
    /// Null for a damaged archive.
    [[nodiscard]] static std::shared_ptr<LVMoviePlaybackController> initWithCoder(ZKDecoder& coder);
    void encodeWithCoder(ZKCoder& coder) const override;

    [[nodiscard]] std::shared_ptr<LVMovie> movie() const;
    void setMovie(const std::shared_ptr<LVMovie>& movie);
    /// Owned by the controller, from its start.
    [[nodiscard]] const std::shared_ptr<LVMoviePlaybackControllerSelection>& selection() const { return _selection; }

    [[nodiscard]] bool periodicallyUpdatesTime() const { return _periodicallyUpdatesTime; }
    void setPeriodicallyUpdatesTime(bool flag);
    /// Seconds between refreshes.
    [[nodiscard]] double updateInterval() const { return _updateInterval; }
    void setUpdateInterval(double seconds);
    /// Refreshes across the whole duration.
    [[nodiscard]] double updateResolution() const { return _updateResolution; }
    void setUpdateResolution(double resolution);

    // Conveniences. Without a movie they give indefinite times, NaN, false, a zero size and nothing.

    [[nodiscard]] LVTime duration() const;
    [[nodiscard]] LVTime currentTime() const;
    void setCurrentTime(LVTime time);
    [[nodiscard]] double rate() const;
    void setRate(double rate);
    [[nodiscard]] bool isPlaying() const;
    void setPlaying(bool playing);
    [[nodiscard]] DWSize naturalSize() const;
    [[nodiscard]] float volume() const;
    void setVolume(float volume);
    [[nodiscard]] bool isMuted() const;
    void setMuted(bool muted);
    [[nodiscard]] std::optional<std::string> statusString() const;

    // Actions. Each is also an action of the key table, with a colon.

    void togglePlaying();
    void toggleMuted();
    /// Faster in that direction: 2, 4, 8 and 2 again, or with the Alt key 1.1, 1.2 and so on up to 8.
    void scanForward();
    void scanBackward();
    void gotoBeginning();
    void gotoEnd();
    void gotoNextChapter();
    void gotoPreviousChapter();
    void stepForward();
    void stepBackward();
    void changeVolumeToMinimum();
    void changeVolumeToMaximum();

    [[nodiscard]] bool validateUserInterfaceItem(const ZKValidatedUserInterfaceItem& item) override;
    /// The nearest time inside the available ranges; indefinite when there are none.
    [[nodiscard]] LVTime timelineCell(LVHUDTimelineCell& cell, LVTime willChangeTimeValue) override;
    /// As the slider's delegate, without a cell.
    [[nodiscard]] LVTime nearestAvailableTime(LVTime time);

    [[nodiscard]] const KeyTable& keyTable() const override;
    [[nodiscard]] std::vector<std::string> exposedBindings() const override;
    [[nodiscard]] Value defaultPlaceholderForMarker(const Value& marker, std::string_view binding) const override;

    /// Use `init`.
    LVMoviePlaybackController();
    ~LVMoviePlaybackController() override;

private:
    void initializeInstance();
    void syncSelectionUpdateFrequency();
    void scanInDirection(double direction);
    void changeChapter(std::int64_t step);
    [[nodiscard]] Value selectionValue(std::string_view key) const;
    void setSelectionValue(const Value& value, std::string_view key);

    const std::shared_ptr<LVMoviePlaybackControllerSelection> _selection;
    double _updateInterval = 0;
    double _updateResolution = 0;
    bool _periodicallyUpdatesTime = false;
    Subscription _onDuration;
};

} // namespace lumavex

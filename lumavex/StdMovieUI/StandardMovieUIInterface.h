#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lumavex {

class StdMovieUIController;

/// A selection of the bar, in seconds of movie time.
struct StdMovieUISelection {
    double start = 0;
    double duration = 0;

    friend bool operator==(const StdMovieUISelection&, const StdMovieUISelection&) = default;
};

/// What a bar controller needs of a controller bar. Times are seconds of movie time, and volume levels run
/// from 0 to 255. The bar owns its controller; the controller holds the bar weakly. Main thread only.
class StandardMovieUIInterface {
public:
    virtual ~StandardMovieUIInterface() = default;

    virtual void setUIController(std::shared_ptr<StdMovieUIController> controller) = 0;
    [[nodiscard]] virtual const std::shared_ptr<StdMovieUIController>& uiController() const = 0;

    virtual void setPlayHeadPosition(double seconds) = 0;
    [[nodiscard]] virtual double playHeadPosition() const = 0;
    /// The movie time that one point of the time slider stands for.
    [[nodiscard]] virtual double playHeadUpdateInterval() const = 0;
    /// Never gives the slider less than a second.
    virtual void setDuration(double seconds) = 0;
    virtual void setLoadedPercentage(double fraction) = 0;
    [[nodiscard]] virtual double loadedPercentage() const = 0;
    virtual void setPlaying(bool isPlaying) = 0;
    /// Tells the controller how many slider points a second of movie time takes.
    virtual void updateResolution() = 0;

    /// A duration of 0 removes the selection.
    virtual void setSelectionStart(double start, double duration) = 0;
    /// With no selection, the playhead and a duration of 0.
    [[nodiscard]] virtual StdMovieUISelection getSelectionStart() const = 0;
    virtual void deselect() = 0;

    virtual void setVolumeLevel(double level) = 0;
    [[nodiscard]] virtual double volumeLevel() const = 0;
    virtual void setVolumeMuted(bool isMuted) = 0;
    [[nodiscard]] virtual bool volumeMuted() const = 0;

    virtual void setEnabled(bool isEnabled) = 0;
    [[nodiscard]] virtual bool isEnabled() const = 0;
    /// Whether Shift selects.
    virtual void setEditable(bool isEditable) = 0;
    [[nodiscard]] virtual bool isEditable() const = 0;

    /// An empty list removes the chapter pop-up.
    virtual void setChapterList(const std::vector<std::string>& names) = 0;
    /// Counted from 1; 0 when there are no chapters.
    virtual void setChapterIndex(std::uint32_t index) = 0;
    [[nodiscard]] virtual std::uint32_t chapterIndex() const = 0;
    /// Shown in place of the time slider; nothing brings the slider back.
    virtual void setStatusMessage(const std::optional<std::string>& message) = 0;
};

} // namespace lumavex

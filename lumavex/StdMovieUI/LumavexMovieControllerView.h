#pragma once

#include <lumavex/StdMovieUI/StandardMovieUIInterface.h>
#include <lumavex/platform/ui/ZKImageView.h>

namespace lumavex {

class LVMovie;
class StdMovieUIChapterPopup;
class StdMovieUICustomMenuButton;
class StdMovieUIFastButton;
class StdMovieUIPlayPauseButton;
class StdMovieUISlider;
class StdMovieUITextItem;
class StdMovieUIVolumeButton;

/// The standard controller bar: a row of controls, 16 points high, that plays, pauses, steps, scans and scrubs
/// a movie, sets its volume and picks its chapter. From left to right: volume, play or pause, the time slider (or
/// a status text in its place), the two step buttons, the chapter pop-up, the custom menu and the grow box.
///
/// As it narrows it drops the chapter pop-up, then the step buttons, then the slider (an empty stretch takes the
/// middle), then the volume button; it never gets narrower than play/pause and the wanted custom menu and grow box.
///
/// It draws nothing itself. Its controller, made with the first movie, keeps it in step with the movie; the bar
/// sends the controller its actions through the application, as the user acts. Main thread only.
class LumavexMovieControllerView final : public ZKView, public StandardMovieUIInterface {
public:
    explicit LumavexMovieControllerView(const DWRect& frame = {});
    ~LumavexMovieControllerView() override;

    [[nodiscard]] static constexpr double defaultHeight() { return 16; }
    [[nodiscard]] static DWSize minSize() { return {0, defaultHeight()}; }
    [[nodiscard]] static DWSize maxSize() { return {std::numeric_limits<double>::max(), defaultHeight()}; }

    /// Null detaches the movie; the bar keeps what it showed.
    void setMovie(const std::shared_ptr<LVMovie>& movie);
    [[nodiscard]] std::shared_ptr<LVMovie> movie() const;

    // What the controller drives.
    void setUIController(std::shared_ptr<StdMovieUIController> controller) override;
    [[nodiscard]] const std::shared_ptr<StdMovieUIController>& uiController() const override { return _uiController; }
    void setPlayHeadPosition(double seconds) override;
    [[nodiscard]] double playHeadPosition() const override;
    [[nodiscard]] double playHeadUpdateInterval() const override;
    void setDuration(double seconds) override;
    void setLoadedPercentage(double fraction) override;
    [[nodiscard]] double loadedPercentage() const override;
    void setPlaying(bool isPlaying) override;
    void updateResolution() override;
    void setSelectionStart(double start, double duration) override;
    [[nodiscard]] StdMovieUISelection getSelectionStart() const override;
    void deselect() override;
    void setVolumeLevel(double level) override;
    [[nodiscard]] double volumeLevel() const override;
    void setVolumeMuted(bool isMuted) override;
    [[nodiscard]] bool volumeMuted() const override;
    void setEnabled(bool isEnabled) override;
    [[nodiscard]] bool isEnabled() const override { return _enabled; }
    void setEditable(bool isEditable) override;
    [[nodiscard]] bool isEditable() const override { return _editable; }
    void setChapterList(const std::vector<std::string>& names) override;
    void setChapterIndex(std::uint32_t index) override;
    [[nodiscard]] std::uint32_t chapterIndex() const override;
    void setStatusMessage(const std::optional<std::string>& message) override;

    // The controls that are wanted. A change lays the bar out again.
    void setHasGrowIcon(bool has);
    [[nodiscard]] bool hasGrowIcon() const { return _growDesired; }
    void setHasCustomMenuButton(bool has);
    [[nodiscard]] bool hasCustomMenuButton() const { return _customDesired; }
    void setHasVolumeButton(bool has);
    [[nodiscard]] bool hasVolumeButton() const { return _volumeDesired; }
    /// Set by the chapter list; a pop-up shows only for a list that has chapters.
    void setHasChapterButton(bool has);
    [[nodiscard]] bool hasChapterButton() const { return _chapterDesired; }
    void setHasStepperButtons(bool has);
    [[nodiscard]] bool hasStepperButtons() const { return _steppersDesired; }

    // The same in the words of the movie view.
    [[nodiscard]] bool showsResizeIndicator() const { return hasGrowIcon(); }
    void setShowsResizeIndicator(bool shows);
    [[nodiscard]] bool isCustomButtonVisible() const { return hasCustomMenuButton(); }
    void setCustomButtonVisible(bool isVisible);
    [[nodiscard]] bool areStepButtonsVisible() const { return hasStepperButtons(); }
    void setStepButtonsVisible(bool areVisible);
    [[nodiscard]] bool isVolumeButtonVisible() const { return hasVolumeButton(); }
    void setVolumeButtonVisible(bool isVisible);
    // The standard bar has none of these.
    [[nodiscard]] bool isBackButtonVisible() const { return false; }
    [[nodiscard]] bool isHotSpotButtonVisible() const { return false; }
    [[nodiscard]] bool isTranslateButtonVisible() const { return false; }
    [[nodiscard]] bool areZoomButtonsVisible() const { return false; }
    void setBackButtonVisible(bool) { }
    void setHotSpotButtonVisible(bool) { }
    void setTranslateButtonVisible(bool) { }
    void setZoomButtonsVisible(bool) { }

    /// The menu of the custom-menu button.
    void setCustomMenu(std::shared_ptr<ZKMenu> menu);
    [[nodiscard]] std::shared_ptr<ZKMenu> customMenu() const;

    /// Sets the selecting state of the time slider: on when asked and the bar is editable.
    void _setSelecting(bool isSelecting);
    /// Plays or pauses; answers whether the bar showed playing before.
    bool _setPlaying(bool isPlaying);

    void setFrameSize(DWSize size) override;
    void viewWillMoveToWindow(ZKWindow* window) override;

    [[nodiscard]] static std::shared_ptr<LumavexMovieControllerView> initWithCoder(ZKDecoder& coder);
    /// Keeps the wanted controls and the two states; the controls themselves are made anew.
    void encodeWithCoder(ZKCoder& coder) const override;
    [[nodiscard]] bool decodeWithCoder(ZKDecoder& coder) override;
    [[nodiscard]] bool archivesSubview(const ZKView& view) const override;
    [[nodiscard]] const KeyTable& keyTable() const override;

    // The controls, for those who test and draw them.
    [[nodiscard]] const std::shared_ptr<StdMovieUIVolumeButton>& volumeButton() const { return _volumeButton; }
    [[nodiscard]] const std::shared_ptr<StdMovieUIPlayPauseButton>& playOrPauseButton() const
    {
        return _playOrPauseButton;
    }
    [[nodiscard]] const std::shared_ptr<StdMovieUISlider>& movieSlider() const { return _movieSlider; }
    [[nodiscard]] const std::shared_ptr<StdMovieUIFastButton>& reverseButton() const { return _reverseButton; }
    [[nodiscard]] const std::shared_ptr<StdMovieUIFastButton>& forwardButton() const { return _forwardButton; }
    /// Null while the movie has no chapters.
    [[nodiscard]] const std::shared_ptr<StdMovieUIChapterPopup>& chapterPopup() const { return _chapterPopup; }
    [[nodiscard]] const std::shared_ptr<StdMovieUICustomMenuButton>& customMenuButton() const
    {
        return _customMenuButton;
    }
    [[nodiscard]] const std::shared_ptr<ZKImageView>& growButton() const { return _growButton; }
    [[nodiscard]] const std::shared_ptr<ZKImageView>& fillerImage() const { return _fillerImage; }
    /// Null when no status is shown.
    [[nodiscard]] const std::shared_ptr<StdMovieUITextItem>& statusMessage() const { return _statusMessage; }
    /// What holds the middle: the slider, or the status text.
    [[nodiscard]] const std::shared_ptr<ZKView>& barWidget() const { return _barWidget; }

    // The widths from which the controls show, as the last layout found them.
    [[nodiscard]] double minWidthForUI() const { return _minWidthForUI; }
    [[nodiscard]] double minWidthForVolumeButton() const { return _minWidthForVolumeButton; }
    [[nodiscard]] double minWidthForSlider() const { return _minWidthForSlider; }
    [[nodiscard]] double minWidthForFwdRevButtons() const { return _minWidthForFwdRevButtons; }
    [[nodiscard]] double minWidthForChapter() const { return _minWidthForChapter; }

private:
    void completeUISetup();
    /// Makes the bar the target of its controls, once it is shared.
    void connectControls();
    void computeMinimumWidths();
    void layoutControls();
    void relayoutControls();
    void _adjustForShrinkage(double width);
    void _adjustForGrowth(double width);
    [[nodiscard]] bool isInBar(const std::shared_ptr<ZKView>& control) const;
    void addToBar(const std::shared_ptr<ZKView>& control);
    static void removeFromBar(const std::shared_ptr<ZKView>& control);
    /// Every control, the status text apart; null entries for those that don't exist.
    [[nodiscard]] std::vector<std::shared_ptr<ZKControl>> controls() const;
    [[nodiscard]] std::uint32_t currentModifierFlags() const;

    // Actions of the controls.
    void _volumeButtonMouseDown(const std::shared_ptr<ZKObject>& sender);
    void _reverseButtonMouseDown(const std::shared_ptr<ZKObject>& sender);
    void _forwardButtonMouseDown(const std::shared_ptr<ZKObject>& sender);
    void stepButtonMouseDown(const std::shared_ptr<ZKObject>& sender, bool isForward);
    void _doGotoPrevious(const std::shared_ptr<ZKObject>& sender);
    void _doGotoNext(const std::shared_ptr<ZKObject>& sender);
    void _doToggleMute(const std::shared_ptr<ZKObject>& sender);
    void _doPlayheadMovement(const std::shared_ptr<ZKObject>& sender);
    void _doCustom(const std::shared_ptr<ZKObject>& sender);
    /// Sends an action to the controller, through the application, with the bar as sender.
    void _sendActionToUIController(std::string_view action);

    std::shared_ptr<StdMovieUIController> _uiController;
    std::shared_ptr<StdMovieUIVolumeButton> _volumeButton;
    std::shared_ptr<StdMovieUIPlayPauseButton> _playOrPauseButton;
    std::shared_ptr<StdMovieUISlider> _movieSlider;
    std::shared_ptr<StdMovieUIFastButton> _reverseButton;
    std::shared_ptr<StdMovieUIFastButton> _forwardButton;
    std::shared_ptr<StdMovieUIChapterPopup> _chapterPopup;
    std::shared_ptr<StdMovieUICustomMenuButton> _customMenuButton;
    std::shared_ptr<ZKImageView> _growButton;
    std::shared_ptr<ZKImageView> _fillerImage;
    std::shared_ptr<ZKView> _barWidget;
    bool _chapterDesired = false;
    bool _volumeDesired = true;
    bool _customDesired = false;
    bool _growDesired = false;
    bool _steppersDesired = true;
    bool _enabled = true;
    bool _editable = true;
    double _minWidthForUI = 0;
    double _minWidthForVolumeButton = 0;
    double _minWidthForSlider = 0;
    double _minWidthForFwdRevButtons = 0;
    double _minWidthForChapter = 0;
    std::shared_ptr<StdMovieUITextItem> _statusMessage;
    bool _isConnected = false;
};

} // namespace lumavex

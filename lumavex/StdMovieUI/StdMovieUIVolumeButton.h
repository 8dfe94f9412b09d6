#pragma once

#include <lumavex/StdMovieUI/StdMovieUIButton.h>

namespace lumavex {

class StdMovieUIVolumeSliderPopupView;

/// A speaker with no, one, two or three waves for the volume level (0 to 255), and none while muted. Its
/// action, at mouse-down, is the bar's; the bar has it pop up a vertical slider.
class StdMovieUIVolumeButton final : public StdMovieUIButton {
public:
    /// Of the size of its image, wherever the frame says.
    explicit StdMovieUIVolumeButton(const DWRect& frame = {});
    ~StdMovieUIVolumeButton() override;

    void setMuted(bool isMuted);
    [[nodiscard]] bool muted() const { return _muted; }
    /// Kept as it is; the picture shows it within 0 to 255.
    void setVolumeLevel(double level);
    [[nodiscard]] double volumeLevel() const { return _currentVolume; }
    /// 0 to 3: the number of waves shown when not muted.
    [[nodiscard]] std::size_t currentImageIndex() const { return _currentImageIndex; }

    /// Shows the slider to the left of the button and returns when the user is done with it.
    void popupVolumeSlider();
    /// Null until the first pop-up.
    [[nodiscard]] const std::shared_ptr<StdMovieUIVolumeSliderPopupView>& volumeSlider() const { return _volumeSlider; }

    [[nodiscard]] const KeyTable& keyTable() const override;

private:
    void _volumeSliderMoved(const std::shared_ptr<ZKObject>& sender);
    void showImagesOfIndex(std::size_t index);

    bool _muted = false;
    double _currentVolume = 0.5;
    std::size_t _currentImageIndex = 3;
    std::shared_ptr<StdMovieUIVolumeSliderPopupView> _volumeSlider;
};

} // namespace lumavex

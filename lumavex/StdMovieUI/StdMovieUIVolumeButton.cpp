#include <lumavex/StdMovieUI/StdMovieUIVolumeButton.h>

#include <lumavex/StdMovieUI/StdMovieUIVolumeSliderPopupView.h>
#include <lumavex/platform/base/KeyTable.h>
#include <lumavex/platform/graphics/ZKImage.h>

namespace lumavex {
namespace {

constexpr std::size_t imageCount = 4;

struct Images {
    std::array<std::shared_ptr<ZKImage>, imageCount> normal;
    std::array<std::shared_ptr<ZKImage>, imageCount> pressed;

    Images()
    {
        for (std::size_t index = 0; index < imageCount; ++index) {
            normal[index] = barImage("speaker_" + std::to_string(index) + "_normal");
            pressed[index] = barImage("speaker_" + std::to_string(index) + "_pressed");
        }
    }
};

const Images& images()
{
    static const Images loaded;
    return loaded;
}

/// No waves at 0 and below, three at 255 and above.
std::size_t imageIndexOfLevel(double level)
{
    if (!(level > 0))
        return 0;
    return std::size_t(std::min(255.0, level) / 255 * (imageCount - 1));
}

} // namespace

StdMovieUIVolumeButton::StdMovieUIVolumeButton(const DWRect&)
    : StdMovieUIButton({{}, sizeOfImage(images().normal[0])})
{
    showImagesOfIndex(_currentImageIndex);
}

StdMovieUIVolumeButton::~StdMovieUIVolumeButton()
{
    if (_volumeSlider)
        _volumeSlider->setTarget(nullptr);
}

const KeyTable& StdMovieUIVolumeButton::keyTable() const
{
    static const KeyTable table(&StdMovieUIButton::keyTable(), {},
        {lumavex::action("_volumeSliderMoved:", &StdMovieUIVolumeButton::_volumeSliderMoved)});
    return table;
}

void StdMovieUIVolumeButton::showImagesOfIndex(std::size_t index)
{
    showImages(images().normal[index], images().pressed[index]);
}

void StdMovieUIVolumeButton::setMuted(bool isMuted)
{
    if (isMuted == _muted)
        return;
    _muted = isMuted;
    showImagesOfIndex(isMuted ? 0 : _currentImageIndex);
}

void StdMovieUIVolumeButton::setVolumeLevel(double level)
{
    _currentVolume = level;
    _currentImageIndex = imageIndexOfLevel(level);
    if (!_muted)
        showImagesOfIndex(_currentImageIndex);
}

void StdMovieUIVolumeButton::popupVolumeSlider()
{
    if (!_volumeSlider) {
        _volumeSlider = std::make_shared<StdMovieUIVolumeSliderPopupView>();
        _volumeSlider->setAction("_volumeSliderMoved:");
        _volumeSlider->setTarget(shared(this));
        _volumeSlider->setContinuous(true);
    }
    const auto slider = _volumeSlider;
    slider->setValue(_currentVolume);
    slider->popupSliderWithEvent(std::nullopt, *this, 0);
}

void StdMovieUIVolumeButton::_volumeSliderMoved(const std::shared_ptr<ZKObject>&)
{
    if (_volumeSlider)
        setVolumeLevel(_volumeSlider->value());
    sendAction("_doVolumeChange:", target());
}

} // namespace lumavex

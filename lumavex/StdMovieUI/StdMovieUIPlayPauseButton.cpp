/*
 * Switches one button between two actions and two pairs of images. setPlaying changes both
 * together, so that what the button shows is what it sends.
 */
#include <lumavex/StdMovieUI/StdMovieUIPlayPauseButton.h>

#include <lumavex/platform/graphics/ZKImage.h>

namespace lumavex {
namespace {

struct Images {
    std::shared_ptr<ZKImage> play = barImage("play_normal");
    std::shared_ptr<ZKImage> playPressed = barImage("play_inverted");
    std::shared_ptr<ZKImage> pause = barImage("pause_normal");
    std::shared_ptr<ZKImage> pausePressed = barImage("pause_inverted");
};

// Loaded at the first call and shared by the buttons from then on.
const Images& images()
{
    static const Images loaded;
    return loaded;
}

} // namespace

StdMovieUIPlayPauseButton::StdMovieUIPlayPauseButton(const DWRect&)
    : StdMovieUIButton({{}, sizeOfImage(images().play)})
{
    showImages(images().play, images().playPressed);
    setKeyEquivalent(" ");
}

void StdMovieUIPlayPauseButton::setActionForPlay(std::string play, std::string pause)
{
    _playSelector = std::move(play);
    _pauseSelector = std::move(pause);
    // Applied at once, because setPlaying returns early when the state hasn't changed and would
    // leave the old action in place.
    setAction(_isPlaying ? _pauseSelector : _playSelector);
}

void StdMovieUIPlayPauseButton::setPlaying(bool isPlaying)
{
    if (isPlaying == _isPlaying)
        return;
    _isPlaying = isPlaying;
    setAction(isPlaying ? _pauseSelector : _playSelector);
    if (isPlaying)
        showImages(images().pause, images().pausePressed);
    else
        showImages(images().play, images().playPressed);
}

} // namespace lumavex

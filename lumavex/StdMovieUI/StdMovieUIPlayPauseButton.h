#pragma once

#include <lumavex/StdMovieUI/StdMovieUIButton.h>

namespace lumavex {

/// Shows, and sends, what a click would do: play while the movie is stopped, pause while it plays. The space bar
/// is its key.
class StdMovieUIPlayPauseButton final : public StdMovieUIButton {
public:
    /// Of the size of its image, wherever the frame says.
    explicit StdMovieUIPlayPauseButton(const DWRect& frame = {});

    void setActionForPlay(std::string play, std::string pause);
    void setPlaying(bool isPlaying);
    [[nodiscard]] bool isPlaying() const { return _isPlaying; }

private:
    std::string _playSelector;
    std::string _pauseSelector;
    bool _isPlaying = false;
};

} // namespace lumavex

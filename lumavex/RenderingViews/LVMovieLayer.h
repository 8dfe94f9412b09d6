#pragma once

#include <lumavex/platform/compositor/RZLayer.h>

namespace lumavex {

class LVMovie;
class LVRZLayerRenderer;
class TimedTextOverlay;

/// A layer that shows a movie, with its subtitles and closed captions over the picture. The picture is stretched
/// over the bounds unless the contents gravity says otherwise.
class LVMovieLayer : public RZLayer {
public:
    explicit LVMovieLayer(std::shared_ptr<LVMovie> movie = nullptr);
    ~LVMovieLayer() override;
    [[nodiscard]] static std::shared_ptr<LVMovieLayer> layerWithMovie(std::shared_ptr<LVMovie> movie);

    [[nodiscard]] const std::shared_ptr<LVMovie>& movie() const { return _movie; }
    /// Null shows nothing.
    void setMovie(std::shared_ptr<LVMovie> movie);

    void layoutSublayers() override;
    void layerDidBecomeVisible(bool isVisible) override;
    void layerDidChangeDisplay(std::uint32_t displayID) override;

private:
    std::shared_ptr<LVMovie> _movie;
    // These exist while there is a movie.
    std::shared_ptr<LVRZLayerRenderer> _consumer;
    std::unique_ptr<TimedTextOverlay> _overlay;
    bool _isInSight = false;
};

} // namespace lumavex

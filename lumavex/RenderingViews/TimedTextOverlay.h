#pragma once

#include <lumavex/platform/base/ZKNotificationCenter.h>

#include <vector>

namespace lumavex {

class LVMovie;
class LVSubtitleLayer;
class OxilCaptionLayer;
class RZLayer;

/// Keeps a movie's subtitles and closed captions in sublayers of the layer that shows its picture. Each is there
/// from its first text until the movie suspends it. It is for the thread of the layer and the movie.
class TimedTextOverlay {
public:
    /// The layer must outlive it.
    TimedTextOverlay(RZLayer& videoLayer, const LVMovie& movie);
    TimedTextOverlay(const TimedTextOverlay&) = delete;
    ~TimedTextOverlay();

    /// Call it when the video layer lays out.
    void layout();

private:
    void subtitleDidChange(const Dictionary& userInfo);
    void closedCaptionDidChange(const Dictionary& userInfo);
    template <class Layer>
    Layer& inserted(std::shared_ptr<Layer>& layer);

    RZLayer& _videoLayer;
    std::shared_ptr<LVSubtitleLayer> _subtitleLayer;
    std::shared_ptr<OxilCaptionLayer> _closedCaptionLayer;
    std::vector<Subscription> _observations;
};

} // namespace lumavex

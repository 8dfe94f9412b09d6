#pragma once

#include <lumavex/render/LVOxilVisualContextImageProvider.h>

namespace lumavex {

class LVMovie_OxilMedia;

/// Joins a modern movie's engine to its fan-out: it gives the player a visual context to decode into,
/// and keeps an image provider on that and on the playback item's timebase.
class LVMovieOxilVisualContextRenderHelper {
public:
    explicit LVMovieOxilVisualContextRenderHelper(LVMovie_OxilMedia& mediaHelper);
    /// Waits for the provider's thread to end.
    ~LVMovieOxilVisualContextRenderHelper();

private:
    const std::shared_ptr<LVOxilVisualContextImageProvider> _imageProvider;
    Subscription _timebaseObservation;
};

} // namespace lumavex

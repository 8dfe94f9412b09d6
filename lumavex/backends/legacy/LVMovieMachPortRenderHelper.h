#pragma once

#include <lumavex/backends/legacy/LVMachPortImageProvider.h>
#include <lumavex/platform/base/Subscription.h>

namespace lumavex {

class LVMovieMediaHelper;

/// Feeds a legacy movie's fan-out with its frames from the server, for as long as it lives.
class LVMovieMachPortRenderHelper {
public:
    /// Null when the server has no image sender for the movie.
    [[nodiscard]] static std::unique_ptr<LVMovieMachPortRenderHelper> initForMediaHelper(LVMovieMediaHelper& helper);

private:
    LVMovieMachPortRenderHelper() = default;

    Subscription _serverUse;
    std::unique_ptr<LVMachPortImageProvider> _imageProvider;
};

} // namespace lumavex

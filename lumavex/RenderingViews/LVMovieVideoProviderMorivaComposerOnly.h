#pragma once

#include <lumavex/RenderingViews/MovieConsumerLink.h>
#include <lumavex/platform/graphics/PXOpenGLTexture.h>
#include <lumavex/render/LVMovieVideoProviderImageConsumer.h>

namespace lumavex {

/// Posted by the provider, on a run loop that it is scheduled on, a little before each frame is due.
inline constexpr std::string_view LVMovieVideoProviderMorivaComposerOnlyCurrentPixelBufferDidChangeNotification
    = "LVMovieVideoProviderMorivaComposerOnlyCurrentPixelBufferDidChangeNotification";

/// Lets a composition tool pull a movie's current frame.
class LVMovieVideoProviderMorivaComposerOnly final : public MovieConsumerLink {
public:
    LVMovieVideoProviderMorivaComposerOnly()
        : MovieConsumerLink(Consumer::create(),
              LVMovieVideoProviderImageConsumerCurrentImageBufferDidChangeNotification,
              LVMovieVideoProviderMorivaComposerOnlyCurrentPixelBufferDidChangeNotification)
    {
    }

    /// Null when no frame is due.
    [[nodiscard]] PXPixelBufferRef copyCurrentPixelBuffer()
    {
        return PXPixelBufferCreateFromPXImageBufferRef(consumer<Consumer>().copyCurrentImageBuffer());
    }
    void scheduleInRunLoop(ZKRunLoop& runLoop, std::string_view mode)
    {
        consumer<Consumer>().scheduleInRunLoop(runLoop, mode);
    }
    void unscheduleFromRunLoop(ZKRunLoop& runLoop, std::string_view mode)
    {
        consumer<Consumer>().unscheduleFromRunLoop(runLoop, mode);
    }

private:
    using Consumer = LVMovieVideoProviderImageConsumer;
};

} // namespace lumavex

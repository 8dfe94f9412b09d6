#pragma once

#include <lumavex/RenderingViews/MovieConsumerLink.h>

namespace lumavex {

/// Posted by the renderer, on the thread that made it, when it has another frame to draw.
inline constexpr std::string_view LVVideoRendererNetloomOnlyNewImageAvailableNotification
    = "LVVideoRendererNetloomOnlyNewImageAvailableNotification";

/// Lets a web engine draw a movie as part of its own drawing.
class LVVideoRendererNetloomOnly final : public MovieConsumerLink {
public:
    LVVideoRendererNetloomOnly();

    /// Into the current graphics context, if there is one.
    void drawInRect(const DWRect& rect);

private:
    /// A movie that has gone leaves no picture behind.
    void consumerDidLeaveMovie() override;
};

} // namespace lumavex

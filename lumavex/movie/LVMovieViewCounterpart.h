#pragma once

#include <lumavex/movie/MovieTypes.h>
#include <lumavex/platform/base/Data.h>
#include <lumavex/platform/base/Geometry.h>

namespace lumavex {

class LVMovie;

/// What a movie view has inside an engine that draws the view's movie and its controller in a process of
/// its own: the engine hears there where the view is and what the user does in it. The view owns it, and
/// the engine lets go of its side when it goes. For the main thread. None of its calls reports a server
/// that has gone: the server controller announces that.
class LVMovieViewCounterpart {
public:
    virtual ~LVMovieViewCounterpart() = default;

    /// What the engine calls it, never 0.
    [[nodiscard]] virtual LVProxy proxy() const = 0;
    /// Shows `movie`'s pictures and controller, or none.
    virtual void showMovie(const LVMovie* movie) = 0;
    virtual void setControllerVisible(bool isVisible) = 0;
    /// Whether the engine took the event, given as the window server's bytes, for the part of the view
    /// that the mouse went down in.
    [[nodiscard]] virtual bool handleEvent(const Data& event, std::uint32_t mouseDownTarget) = 0;
    /// Where the view's movie and bar are, in its own space, and how that maps into its window.
    virtual void updateGeometry(bool isFlipped, DWRect movieBounds, DWRect controllerBounds,
        const DWAffineTransform& viewToWindow, DWRect windowFrame, double backingScale)
        = 0;
};

} // namespace lumavex

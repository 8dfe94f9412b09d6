#pragma once

#include <lumavex/platform/base/HostClock.h>
#include <lumavex/platform/window/ForeignWindow.h>

#include <array>
#include <deque>

namespace lumavex {

class ServerMovie;
class ZKTimer;

/// Where a movie draws itself into a client's window, when the client asks for that in place of frames:
/// the window, the corners of the movie's picture and the part of the window through which it is seen,
/// in points from the window's top left corner. The picture fills the rectangle that holds the corners.
///
/// It belongs to the main thread.
class PenCanvas {
public:
    using Corners = std::array<DWPoint, 4>;

    PenCanvas();
    ~PenCanvas();
    PenCanvas(const PenCanvas&) = delete;

    /// Whether windows can be drawn into at all.
    [[nodiscard]] static bool isAvailable() { return ForeignWindow::isAvailable(); }

    /// False when the window can't be drawn into; the canvas then has none.
    bool setWindow(std::uint32_t number);
    void forgetWindow() { _window = nullptr; }
    /// Nothing for `clip` lets all of the picture be seen.
    void setPlace(const Corners& corners, std::optional<DWSRegion> clip);

    /// Draws the movie's picture of the moment.
    void draw(ServerMovie& movie);
    /// Draws a frame that plays when it is due, after those that came before it.
    void schedule(PXPixelBufferRef pixels, HostTime dueTime);
    /// Forgets the frames that aren't due yet.
    void flush();

private:
    void show(PXPixelBufferRef pixels);
    void showDueFrames();

    std::unique_ptr<ForeignWindow> _window;
    /// The picture last drawn, drawn again wherever the window loses it: one drawn before the window
    /// was on the screen, or while it was covered, would otherwise never be seen, above all when the
    /// movie is paused.
    PXPixelBufferRef _shown;
    Corners _corners {};
    std::optional<DWSRegion> _clip;
    std::deque<std::pair<HostTime, PXPixelBufferRef>> _scheduled;
    const std::shared_ptr<ZKTimer> _timer;
};

} // namespace lumavex

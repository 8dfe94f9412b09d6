#pragma once

#include <lumavex/platform/media/PXPixelBuffer.h>
#include <lumavex/platform/window/DWSRegion.h>

#include <functional>
#include <memory>

namespace lumavex {

class X11Connection;

/// A window of another program that this one draws into, as that program lets it: on an X display,
/// the window of that number. Nothing here keeps what is drawn; the window's owner may draw over it,
/// and what is drawn before the window is on the screen is lost. It says when that has happened.
/// For the main thread.
class ForeignWindow {
public:
    /// Null without an X display, or when the display has no such window.
    [[nodiscard]] static std::unique_ptr<ForeignWindow> withNumber(std::uint32_t number);
    /// Whether there is a display whose windows can be drawn into.
    [[nodiscard]] static bool isAvailable();
    ~ForeignWindow();

    /// Pixels to the point.
    [[nodiscard]] double scale() const;
    /// Puts pixels of 32-bit BGRA into the window, their top left corner at `origin`, only where `clip` lies.
    /// Both are in pixels from the window's top left corner. The window's owner sees them at once.
    void draw(const PXPixelBuffer& pixels, DWPoint origin, const DWSRegion& clip);
    /// Called on the main thread once the display has painted parts of the window anew, as it does
    /// when the window comes onto the screen or out from under another: what was drawn there is gone.
    void setExposed(std::function<void()> exposed) { _exposed = std::move(exposed); }

private:
    ForeignWindow(std::shared_ptr<X11Connection> connection, std::uint32_t number, std::uint8_t depth);
    /// Tells each of this process's windows of that number.
    static void tellExposed(std::uint32_t number);

    const std::shared_ptr<X11Connection> _connection;
    const std::uint32_t _number;
    const std::uint8_t _depth;
    std::function<void()> _exposed;
};

} // namespace lumavex

#pragma once

#include <lumavex/platform/media/PXPixelBuffer.h>
#include <lumavex/platform/window/DWSRegion.h>

#include <memory>

namespace lumavex {

class X11Connection;

/// A window of another program that this one draws into, as that program lets it: on an X display,
/// the window of that number. Nothing here keeps what is drawn; the window's owner may draw over it.
/// For one thread at a time.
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

private:
    ForeignWindow(std::shared_ptr<X11Connection> connection, std::uint32_t number, std::uint8_t depth);

    const std::shared_ptr<X11Connection> _connection;
    const std::uint32_t _number;
    const std::uint8_t _depth;
};

} // namespace lumavex

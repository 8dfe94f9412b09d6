#pragma once

#include <lumavex/platform/base/Geometry.h>
#include <lumavex/platform/media/PXPixelBuffer.h>

#include <span>

namespace lumavex {

/// A rectangle of the screen that a back end can put pixels in: all of a window, or a part that lies
/// over it. Everything is measured in pixels from the top left. Its WindowSurface calls it, one call at a time.
class Pane {
public:
    virtual ~Pane() = default;

    /// Only for a pane that lies over a window, and relative to that.
    virtual void place(const DWRect& frame, bool isVisible) = 0;
    /// Premultiplied BGRA in the memory that is quickest to show. Null for an empty or absurd size.
    [[nodiscard]] virtual PXPixelBufferRef makePixels(int width, int height) = 0;
    /// Shows parts of the pixels that were made last. It is done with them when it returns.
    virtual void present(const PXPixelBufferRef& pixels, std::span<const DWRect> damage, bool isOpaque) = 0;
};

} // namespace lumavex

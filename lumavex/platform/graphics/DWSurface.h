#pragma once

#include <lumavex/platform/media/PXPixelBuffer.h>

#include <span>

namespace lumavex {

/// Pixels on a screen: a window's buffer, or a surface within a window. The compositor and OpenGL
/// contexts draw into one, each from one thread at a time, which need not be the main thread.
class DWSurface {
public:
    virtual ~DWSurface() = default;

    /// The premultiplied BGRA pixels to draw into, or null when there are none. Nothing else touches
    /// them until `endFrame`. While the answer is the same object, it holds what was last drawn.
    [[nodiscard]] virtual PXPixelBufferRef beginFrame() = 0;
    /// Follows each `beginFrame` that gave pixels, and shows the parts that changed, which may be
    /// none. They are measured in whole pixels from the top left.
    virtual void endFrame(std::span<const DWRect> damage) = 0;
};

} // namespace lumavex

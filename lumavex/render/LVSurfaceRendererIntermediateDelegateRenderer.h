#pragma once

#include <lumavex/render/FrameAlteration.h>
#include <lumavex/render/LVOpenGLContext.h>

namespace lumavex {

/// Turns what a helper makes of a frame into another frame, on a graphics device. One thread at a time may use it.
class LVSurfaceRendererIntermediateDelegateRenderer {
public:
    /// The alteration must outlive it.
    explicit LVSurfaceRendererIntermediateDelegateRenderer(const FrameAlteration& alteration)
        : _alteration(alteration)
    {
    }

    /// The frame itself when the helper leaves it alone, or anything fails.
    [[nodiscard]] PXImageBufferRef copyAlteredImageForImage(
        const PXImageBufferRef& frame, const LVGraphicsDeviceRef& device);

private:
    const FrameAlteration& _alteration;
    LVGraphicsDeviceRef _device;
    std::shared_ptr<LVOpenGLContext> _glContext;
    PXOpenGLBufferPool _bufferPool;
};

} // namespace lumavex

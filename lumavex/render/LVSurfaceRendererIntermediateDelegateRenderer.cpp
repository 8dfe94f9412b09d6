/*
 * Draws the altered image of a frame into a pooled OpenGL buffer and returns that in the frame's
 * place. Where there is no alteration, or the device, context or buffer falls short, the frame
 * itself comes back.
 */
#include <lumavex/render/LVSurfaceRendererIntermediateDelegateRenderer.h>

#include <lumavex/platform/graphics/SBContext.h>

namespace lumavex {

PXImageBufferRef LVSurfaceRendererIntermediateDelegateRenderer::copyAlteredImageForImage(
    const PXImageBufferRef& frame, const LVGraphicsDeviceRef& device)
{
    const SBImageRef altered
        = device && device->openGLCapabilities().hasFragmentPrograms ? _alteration.alteredImageOfFrame(frame) : nullptr;
    if (!altered)
        return frame;
    // The context is kept from frame to frame and made again only for another device.
    if (std::exchange(_device, device) != device)
        _glContext = LVOpenGLContext::openGLContextWithGraphicsDevice(device);
    const DWSize size = frame->displaySize();
    const auto buffer
        = _bufferPool.createOpenGLBuffer(saturatingCast<int>(size.width), saturatingCast<int>(size.height));
    if (!_glContext || !buffer || !_glContext->context().attach(buffer))
        return frame;

    // The buffer is drawn in the frame's own colour space and labelled with it, so tiles can match
    // its colours as they would the frame's.
    const DWColorSpaceRef colorSpace = colorSpaceOf(*frame);
    buffer->setAttachment(kPXImageBufferDWColorSpaceKey, colorSpace);
    SBContext filterContext(_glContext->context());
    filterContext.setOutputColorSpace(colorSpace);
    filterContext.drawImage(*altered, {{}, buffer->encodedSize()}, altered->extent());
    _glContext->context().flushDrawable();
    _glContext->context().clearDrawable();
    return buffer;
}

} // namespace lumavex

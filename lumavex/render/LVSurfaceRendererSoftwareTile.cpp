/*
 * Clears the back buffer, fills the content rectangle with the background colour and draws the
 * frame's image over it. The image is fetched when the frame changes and reused until the next
 * change. Passing a null frame, as the destructor does, gives the last image back.
 */
#include <lumavex/render/LVSurfaceRendererSoftwareTile.h>

#include <lumavex/platform/graphics/DWContext.h>
#include <lumavex/render/FrameImages.h>

namespace lumavex {

void LVSurfaceRendererSoftwareTile::setFrame(const PXImageBufferRef& frame)
{
    if (frame == _frame)
        return;
    _image = nullptr;
    LVImageBufferReleaseSharedDWImage(std::exchange(_frame, frame));
    _image = LVImageBufferCopySharedDWImage(frame);
}

void LVSurfaceRendererSoftwareTile::render(const Picture& picture, WindowSurface& surface)
{
    setFrame(picture.frame);
    const double scale = surface.scale();
    const PXPixelBufferRef pixels = surface.beginFrame();
    if (!pixels)
        return;
    const std::array everything {DWRect({}, pixels->encodedSize())};
    // Declared before the context, so the surface's frame ends after the context has gone, and
    // also when no context could be made.
    const Subscription ending([&] { surface.endFrame(everything); });

    const auto context = DWContext::createWithPixelBuffer(pixels, scale);
    if (!context)
        return;
    context->clearRect(context->clipBoundingBox());
    if (picture.backgroundColor) {
        context->setFillColor(*picture.backgroundColor);
        context->fillRect(picture.contentRect);
    }
    if (_image)
        drawCleanAperture(*context, picture.contentRect, *_image, *_frame);
}

} // namespace lumavex

/*
 * Crops a frame to what the panorama's angles show and enlarges that part to the frame's own size.
 * applied() takes the crop from shownPart(); when there is nothing to crop, or a step fails, it
 * hands back the frame it was given.
 */
#include <services/server/FlatView.h>

#include <lumavex/platform/media/PixelTransfer.h>

#include <algorithm>
#include <cmath>

namespace lumavex {

std::optional<DWRect> FlatView::shownPart(DWSize size) const
{
    // Put as a negated test, so that a NaN field of view also counts as the whole picture.
    if (!(fieldOfView > 0 && fieldOfView < wholeFieldOfView) || size.isEmpty())
        return std::nullopt;
    const double magnification = wholeFieldOfView / fieldOfView;
    const double pixelsPerDegree = size.height / wholeFieldOfView;
    // At 45 degrees a 1920 by 1080 frame shows 960 by 540, with 12 pixels to the degree; a pan of
    // 10 moves the centre from 960 to 840 and the left edge from 480 to 360.
    const DWSize shown {size.width / magnification, size.height / magnification};
    // Turning left moves the view's centre to the left, and tilting up moves it up.
    const double centreX = size.width / 2 - double(panAngle) * pixelsPerDegree;
    const double centreY = size.height / 2 - double(tiltAngle) * pixelsPerDegree;
    const double left = std::clamp(centreX - shown.width / 2, 0.0, size.width - shown.width);
    const double top = std::clamp(centreY - shown.height / 2, 0.0, size.height - shown.height);
    return DWRect(left, top, shown.width, shown.height);
}

PXPixelBufferRef FlatView::applied(const PXPixelBufferRef& frame) const
{
    if (!frame)
        return frame;
    auto part = shownPart({double(frame->width()), double(frame->height())});
    if (!part)
        return frame;
    PXPixelBufferRef shown = PXPixelBuffer::create(frame->width(), frame->height(), frame->pixelFormat());
    if (!shown)
        shown = PXPixelBuffer::create(frame->width(), frame->height(), kPXPixelFormatType_32BGRA);
    const DWRect whole(0, 0, frame->width(), frame->height());
    if (!shown || PixelTransfer(PixelTransfer::Quality::Fast).transfer(*frame, *part, *shown, whole) != noErr)
        return frame;
    shown->setTraits(frame->traits());
    return shown;
}

} // namespace lumavex

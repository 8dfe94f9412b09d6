/*
 * Keeps a view's frame, bounds and rotation, and converts between coordinate systems. The setters
 * pass a real change through changeGeometry, which brings display, layers and tracking areas up to
 * date before it notifies observers. Only the origin and scale of the bounds are stored; their
 * size follows from the frame. Conversions chain each view's transform to its superview up to the
 * window, and use an inverse to come down again.
 */
#include <lumavex/platform/base/ZKNotificationCenter.h>
#include <lumavex/platform/ui/ZKView.h>
#include <lumavex/platform/ui/ZKWindow.h>

#include <cmath>
#include <numbers>

namespace lumavex {

void ZKView::changeGeometry(std::string_view notification, const std::function<void()>& change)
{
    // Called on both sides of the change, because the old place must be repainted as well as the
    // new one.
    invalidatePlaceInSuperview();
    change();
    invalidatePlaceInSuperview();
    setNeedsDisplay();
    // Covers the subviews too: if this view has no layer, theirs are placed against an ancestor
    // further up and have to move with it.
    forEachView(&ZKView::placeLayer);
    if (_window) {
        forEachView(&ZKView::renewGState);
        forEachView(&ZKView::updateTrackingAreas);
    }
    if (const auto self = shared(this))
        ZKNotificationCenter::defaultCenter().postNotificationName(notification, self);
}

void ZKView::setFrame(const DWRect& frame)
{
    // Copied because the reference may be to this view's own frame, which the first setter
    // changes.
    const DWRect wanted = frame;
    setFrameOrigin(wanted.origin);
    setFrameSize(wanted.size);
}

void ZKView::setFrameOrigin(DWPoint origin)
{
    if (origin != _frame.origin)
        changeGeometry(ZKViewFrameDidChangeNotification, [&] { _frame.origin = origin; });
}

void ZKView::setFrameSize(DWSize size)
{
    if (size == _frame.size)
        return;
    changeGeometry(ZKViewFrameDidChangeNotification, [&] {
        // Measured in bounds, the coordinates subviews live in, and before the frame changes. At a
        // scale of 0.5, a frame going from 200 to 300 wide gives an old width of 100 and a new one
        // of 150.
        const DWSize oldSize = bounds().size;
        _frame.size = size;
        resizeSubviewsWithOldSize(oldSize);
    });
}

void ZKView::setFrameRotation(double degrees)
{
    if (degrees != _frameRotation)
        changeGeometry(ZKViewFrameDidChangeNotification, [&] { _frameRotation = degrees; });
}

DWRect ZKView::bounds() const
{
    return {_boundsOrigin, {_frame.width() * _boundsScale.width, _frame.height() * _boundsScale.height}};
}

void ZKView::setBoundsOrigin(DWPoint origin)
{
    if (origin != _boundsOrigin)
        changeGeometry(ZKViewBoundsDidChangeNotification, [&] { _boundsOrigin = origin; });
}

void ZKView::setBoundsSize(DWSize size)
{
    // Empty sizes are refused: an empty frame would mean dividing by zero here, and a zero scale
    // would do so in transformToSuperview.
    if (size != bounds().size && !size.isEmpty() && !_frame.isEmpty())
        changeGeometry(ZKViewBoundsDidChangeNotification,
            [&] { _boundsScale = {size.width / _frame.width(), size.height / _frame.height()}; });
}

void ZKView::resizeSubviewsWithOldSize(DWSize oldSize)
{
    for (const auto& subview : std::vector(_subviews))
        subview->resizeWithOldSuperviewSize(oldSize);
}

void ZKView::resizeWithOldSuperviewSize(DWSize oldSize)
{
    // Relies on the superview having its new size already, as it does when setFrameSize calls
    // down.
    if (_superview && _autoresizingMask != NotSizable)
        setFrame(autoresizedFrame(_frame, _autoresizingMask, oldSize, _superview->bounds().size));
}

DWAffineTransform ZKView::transformToSuperview() const
{
    // With a bounds origin of 10, a scale of 0.5 and a frame at 5, x = 30 becomes 20, then 40, and
    // finally 45.
    auto transform = DWAffineTransform::translation(-_boundsOrigin.x, -_boundsOrigin.y)
                         .then(DWAffineTransform::scaling(1 / _boundsScale.width, 1 / _boundsScale.height));
    // Mirrors only where the two views disagree; no superview counts as unflipped. It follows the
    // scaling because the frame's height is in the superview's units.
    if (isFlipped() != (_superview && _superview->isFlipped()))
        transform = transform.then({1, 0, 0, -1, 0, _frame.height()});
    if (_frameRotation != 0)
        transform = transform.then(DWAffineTransform::rotation(_frameRotation * std::numbers::pi / 180));
    return transform.then(DWAffineTransform::translation(_frame.minX(), _frame.minY()));
}

DWAffineTransform ZKView::transformToWindow() const
{
    return _superview ? transformToSuperview().then(_superview->transformToWindow()) : transformToSuperview();
}

DWAffineTransform ZKView::transformBetween(const ZKView* from, const ZKView* to)
{
    if (from == to)
        return {};
    // A null view stands for the window. If the target has no inverse, the result stays in window
    // coordinates.
    const auto intoTarget = to ? to->transformToWindow().inverted() : std::nullopt;
    return (from ? from->transformToWindow() : DWAffineTransform {}).then(intoTarget.value_or(DWAffineTransform {}));
}

DWPoint ZKView::locationOfEvent(const ZKEvent& event) const
{
    // Another window's coordinates mean nothing here, so such an event is converted by way of the
    // screen.
    const bool isElsewhere = _window && event.window() && event.window().get() != _window;
    return convertFromView(
        isElsewhere ? _window->convertScreenToBase(event.locationOnScreen()) : event.locationInWindow, nullptr);
}

bool ZKView::isRotatedFromBase() const
{
    // Whole turns such as 720 degrees count as none. Each view is judged alone, so 90 degrees
    // inside -90 still counts as rotated.
    return std::fmod(_frameRotation, 360) != 0 || (_superview && _superview->isRotatedFromBase());
}

bool ZKView::isRotatedOrScaledFromBase() const
{
    return isRotatedFromBase() || convertToView(DWSize {1, 1}, nullptr) != DWSize {1, 1};
}

DWRect ZKView::visibleRect() const
{
    return _superview ? bounds().intersection(convertFromView(_superview->visibleRect(), _superview)) : bounds();
}

DWRect ZKView::centerScanRect(const DWRect& rect) const
{
    const double scale = _window ? _window->backingScaleFactor() : 1;
    // At scale 2, 10.3 becomes 20.6 pixels, rounds to 21 and returns as 10.5.
    auto snap = [scale](double length) { return std::floor(length * scale + 0.5) / scale; };
    const DWRect base = convertToView(rect, nullptr);
    return convertFromView(
        DWRect(snap(base.minX()), snap(base.minY()), snap(base.width()), snap(base.height())), nullptr);
}

bool ZKView::inLiveResize() const { return _window && _window->inLiveResize(); }

} // namespace lumavex

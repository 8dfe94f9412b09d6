/*
 * Scrolling moves this view's own bounds origin across a document that is kept as subview 0. The
 * wheel and the check before drawing both go through scrollToPoint, which limits the move.
 */
#include <lumavex/platform/ui/ZKClipView.h>

#include <cmath>

namespace lumavex {

ZKClipView::ZKClipView(const DWRect& frame)
    : ZKView(frame)
{
    setWantsLayer(true);
}

void ZKClipView::setDocumentView(std::shared_ptr<ZKView> view)
{
    if (const auto former = documentView())
        former->removeFromSuperview();
    insertSubview(std::move(view), 0);
}

void ZKClipView::scrollToPoint(DWPoint point)
{
    const DWRect document = documentView() ? documentView()->frame() : DWRect();
    // The document's minimum is applied last, so it wins when the document is the smaller one:
    // with a document from 0 to 80 in a view 100 wide, x = 10 becomes fmin(10, -20) = -20 and then
    // fmax(0, -20) = 0.
    setBoundsOrigin({std::fmax(document.minX(), std::fmin(point.x, document.maxX() - bounds().width())),
        std::fmax(document.minY(), std::fmin(point.y, document.maxY() - bounds().height()))});
}

void ZKClipView::scrollWheel(const ZKEvent& event)
{
    constexpr double pointsPerNotch = 30;
    // Most wheels only turn one way, so that scrolls sideways where there is nowhere else to go.
    const bool isOnlyWide = documentView() && documentView()->frame().height() <= bounds().height();
    const DWPoint notches
        = isOnlyWide ? DWPoint {event.deltaX - event.deltaY, 0} : DWPoint {event.deltaX, event.deltaY};
    scrollToPoint(bounds().origin + DWPoint {notches.x * pointsPerNotch, notches.y * pointsPerNotch});
}

void ZKClipView::viewWillDraw()
{
    // The document may have shrunk.
    scrollToPoint(bounds().origin);
    ZKView::viewWillDraw();
}

} // namespace lumavex

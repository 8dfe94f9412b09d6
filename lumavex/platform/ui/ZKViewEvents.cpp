/*
 * Finds the view under a point and the cursor to show there, and starts context menus and drags.
 * Both searches run from the last entry to the first, so that what was added later wins, and both
 * use the same edge test. A cursor that no rectangle supplies is sought in the superview.
 */
#include <lumavex/platform/ui/DraggingSession.h>
#include <lumavex/platform/ui/ZKMenu.h>
#include <lumavex/platform/ui/ZKView.h>
#include <lumavex/platform/ui/ZKWindow.h>

#include <ranges>

namespace lumavex {

bool ZKMouseInRect(DWPoint point, const DWRect& rect, bool isFlipped)
{
    // Unflipped, a rectangle from 0 to 10 holds y = 10 but not y = 0, so two that share an edge
    // never both claim a point on it.
    return isFlipped
        ? rect.contains(point)
        : point.x >= rect.minX() && point.x < rect.maxX() && point.y > rect.minY() && point.y <= rect.maxY();
}

ZKResponder* ZKView::nextResponder() const { return _superview ? static_cast<ZKResponder*>(_superview) : _window; }

ZKView* ZKView::hitTest(DWPoint point)
{
    // The point comes in the superview's coordinates; without an inverse it can't be brought into
    // this view, which then counts as missed.
    const auto fromSuperview = transformToSuperview().inverted();
    if (_isHidden || !fromSuperview)
        return nullptr;
    const DWPoint inside = fromSuperview->apply(point);
    if (!ZKMouseInRect(inside, bounds(), isFlipped()))
        return nullptr;
    for (const auto& subview : _subviews | std::views::reverse) {
        if (ZKView* hit = subview->hitTest(inside))
            return hit;
    }
    return this;
}

void ZKView::rightMouseDown(const ZKEvent& event)
{
    if (const auto menu = menuForEvent(event))
        menu->popUpContextMenu(event, *this);
    else
        ZKResponder::rightMouseDown(event);
}

std::optional<ZKCursor> ZKView::cursorAt(DWPoint location)
{
    // The rectangles are gathered anew for each question; without clearing they would pile up.
    _cursorRects.clear();
    resetCursorRects();
    for (const auto& [rect, cursor] : _cursorRects | std::views::reverse) {
        if (ZKMouseInRect(convertFromView(location, nullptr), rect, isFlipped()))
            return cursor;
    }
    return _superview ? _superview->cursorAt(location) : std::nullopt;
}

void ZKView::dragImageAt(const std::shared_ptr<ZKImage>& image, DWPoint origin, const ZKEvent& event,
    const std::shared_ptr<ZKPasteboard>& pasteboard, bool slidesBack)
{
    if (_window && pasteboard)
        DraggingSession(shared(this), pasteboard)
            .run(image, _window->convertBaseToScreen(convertToView(origin, nullptr)), event, slidesBack);
}

void ZKView::dragPromisedFilesOfTypes(
    const std::vector<std::string>& types, const DWRect& rect, bool slidesBack, const ZKEvent& event)
{
    const auto pasteboard = std::make_shared<ZKPasteboard>();
    pasteboard->setPropertyList(types, ZKFilesPromisePboardType);
    dragImageAt(nullptr, rect.origin, event, pasteboard, slidesBack);
}

} // namespace lumavex

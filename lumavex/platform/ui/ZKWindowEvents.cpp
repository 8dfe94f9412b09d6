/*
 * Routes focus, keys and the pointer within a window. Events from the server are only queued on
 * the application; sendEvent picks the receiver of each, from the view under the pointer, the view
 * last pressed or the first responder. A press also makes the window key and may move the focus,
 * while other pointer events except drags refresh the cursor and the tracking areas. The focused
 * and pressed views are held weakly, so each use has to lock them first.
 */
#include <lumavex/platform/ui/ZKApplication.h>
#include <lumavex/platform/ui/ZKWindow.h>
#include <lumavex/platform/window/WindowServer.h>

#include <algorithm>

namespace lumavex {

bool ZKWindow::isKeyWindow() const { return ZKApp().keyWindow().get() == this; }

void ZKWindow::makeKeyWindow()
{
    if (!canBecomeKeyWindow() || !_isVisible || isKeyWindow())
        return;
    _serverWindow->takeFocus();
    ZKApp().setKeyWindow(shared(this));
}

void ZKWindow::serverDidChangeFocus(bool hasFocus)
{
    if (hasFocus && _isVisible && canBecomeKeyWindow()) {
        ZKApp().setKeyWindow(shared(this));
    } else if (!hasFocus && isKeyWindow()) {
        // Losing focus counts only while this window is still key. If makeKeyWindow has already
        // named another window, the late loss here neither clears that one nor deactivates the
        // application.
        ZKApp().setKeyWindow(nullptr);
        ZKApp().noticeDeactivation();
    }
}

void ZKWindow::keyStatusDidChange()
{
    if (isKeyWindow() && _firstResponder.expired()) {
        const auto views = viewsInSight();
        if (const auto first = std::ranges::find_if(views, &ZKView::takesFocusWhenClicked); first != views.end())
            makeFirstResponder(*first);
    }
    redrawFocusRing();
    post(isKeyWindow() ? ZKWindowDidBecomeKeyNotification : ZKWindowDidResignKeyNotification);
    post(isKeyWindow() ? ZKWindowDidBecomeMainNotification : ZKWindowDidResignMainNotification);
}

std::shared_ptr<ZKResponder> ZKWindow::firstResponder() const
{
    const auto responder = _firstResponder.lock();
    return responder ? responder : shared(const_cast<ZKWindow*>(this));
}

// True means that the former responder gave way, not that the new one took over: if the new one
// declines, nobody is first responder and the answer is still true.
bool ZKWindow::makeFirstResponder(const std::shared_ptr<ZKResponder>& responder)
{
    const auto former = _firstResponder.lock();
    if (former == responder)
        return true;
    if (former && !former->resignFirstResponder())
        return false;
    // redrawFocusRing looks at the current _firstResponder, so this call reaches the view that
    // loses the ring and the later one the view that gets it.
    redrawFocusRing();
    _firstResponder = responder;
    if (responder && !responder->becomeFirstResponder())
        _firstResponder.reset();
    redrawFocusRing();
    return true;
}

void ZKWindow::redrawFocusRing() const
{
    if (const auto view = std::dynamic_pointer_cast<ZKView>(_firstResponder.lock()))
        view->setKeyboardFocusRingNeedsDisplayInRect(view->bounds());
}

void ZKWindow::viewWillLeave(const ZKView& view)
{
    const auto focused = std::dynamic_pointer_cast<ZKView>(_firstResponder.lock());
    // A leaving view can't keep the focus by refusing to resign.
    if (focused && focused->isDescendantOf(&view) && !makeFirstResponder(nullptr))
        _firstResponder.reset();
    if (const auto pressed = _mouseDownView.lock(); pressed && pressed->isDescendantOf(&view))
        _mouseDownView.reset();
}

std::vector<std::shared_ptr<ZKView>> ZKWindow::viewsInSight() const
{
    std::vector<std::shared_ptr<ZKView>> views;
    forEachView([&](ZKView& view) {
        if (!view.isHiddenOrHasHiddenAncestor())
            views.push_back(shared(&view));
    });
    return views;
}

bool ZKWindow::performKeyEquivalent(const ZKEvent& event)
{
    return std::ranges::any_of(viewsInSight(), [&](const auto& view) { return view->performKeyEquivalent(event); });
}

void ZKWindow::keyDown(const ZKEvent& event)
{
    if (event.holds(ZKCommandKeyMask) || performKeyEquivalent(event))
        return;
    if (event.characters == ZKTabKey)
        selectNextKeyView(event.holds(ZKShiftKeyMask));
}

void ZKWindow::selectNextKeyView(bool goesBackwards)
{
    auto views = viewsInSight();
    std::erase_if(views, [](const auto& view) { return !view->acceptsFirstResponder(); });
    if (views.empty())
        return;
    if (goesBackwards)
        std::ranges::reverse(views);
    // The search stops short of the last view, so "last" and "not found" give the same iterator
    // and both wrap to the front. With A, B and C, focus goes from B to C, and from C or no view
    // to A.
    const auto current = std::find(views.begin(), views.end() - 1, firstResponder());
    makeFirstResponder(current == views.end() - 1 ? views.front() : *(current + 1));
}

void ZKWindow::serverDidSendEvent(const DWEvent& event) { ZKApp().postEvent({event}); }

std::optional<ZKEvent> ZKWindow::nextEventMatchingMask(ZKEventMask mask, double seconds, std::string_view mode)
{
    return ZKApp().nextEventMatchingMask(mask, seconds, mode, [self = shared(this)] { return self->_isClosed; });
}

DWPoint ZKWindow::mouseLocationOutsideOfEventStream() const
{
    return convertScreenToBase(ZKScreen::flipped(WindowServer::shared()->mouseLocation()));
}

std::shared_ptr<ZKView> ZKWindow::viewAt(DWPoint location) const
{
    return _contentView ? shared(_contentView->hitTest(location)) : nullptr;
}

void ZKWindow::sendEvent(const ZKEvent& event)
{
    using enum ZKEventType;
    // Keeps the window alive until the handlers return, even if one of them drops the last other
    // reference.
    const auto self = shared(this);
    std::shared_ptr<ZKResponder> receiver;
    if (event.matches(ZKMouseDownEventMask))
        return sendMouseDown(event);
    if (event.matches(ZKMouseDraggedEventMask | ZKMouseUpEventMask))
        receiver = _mouseDownView.lock();
    else if (event.type == ScrollWheel)
        receiver = viewAt(event.locationInWindow);
    else if (event.matches(eventMask(KeyDown, KeyUp, FlagsChanged))
        || (event.type == MouseMoved && _acceptsMouseMovedEvents))
        receiver = firstResponder();
    // Drags are left out, so the cursor and the entered areas stay as they are until the button is
    // released.
    if (event.matches(ZKMouseEventMask & ~ZKMouseDraggedEventMask))
        followPointer(event);
    if (receiver)
        receiver->dispatchEvent(event);
}

void ZKWindow::sendMouseDown(const ZKEvent& event)
{
    makeKeyWindow();
    const auto view = viewAt(event.locationInWindow);
    // Stored even when null, so that drags after a press on nothing don't reach the view of an
    // earlier press.
    _mouseDownView = view;
    if (!view)
        return;
    if (view->takesFocusWhenClicked())
        makeFirstResponder(view);
    view->dispatchEvent(event);
}

void ZKWindow::mouseDown(const ZKEvent& event)
{
    const auto view = _mouseDownView.lock();
    if (!_isMovableByBackground || !view || !view->mouseDownCanMoveWindow())
        return;
    constexpr ZKEventMask mask = eventMask(ZKEventType::LeftMouseDragged, ZKEventType::LeftMouseUp);
    // The pointer is read afresh in window coordinates, because the window moves under it. Pressed
    // at (10, 10) and now at (15, 12), it moves the origin by (5, 2), which puts it back at (10,
    // 10) in the window.
    for (auto next = nextEventMatchingMask(mask); next && next->type != ZKEventType::LeftMouseUp;
        next = nextEventMatchingMask(mask))
        setFrameOrigin(_frame.origin + (mouseLocationOutsideOfEventStream() - event.locationInWindow));
}

void ZKWindow::followPointer(const ZKEvent& event)
{
    const bool isInWindow = event.type != ZKEventType::MouseExited;
    const auto hit = isInWindow ? viewAt(event.locationInWindow) : nullptr;
    const auto cursor = hit ? hit->cursorAt(event.locationInWindow) : std::nullopt;
    if (std::exchange(_cursorOfRect, cursor) != cursor)
        cursor.value_or(ZKCursor::arrowCursor()).set();

    std::vector<std::shared_ptr<const ZKTrackingArea>> entered;
    for (const auto& view : viewsInSight()) {
        for (const auto& area : view->trackingAreas()) {
            if (isInWindow && (area->activity() == ZKTrackingArea::Activity::Always || isKeyWindow())
                && ZKMouseInRect(
                    view->locationOfEvent(event), area->rect().intersection(view->visibleRect()), view->isFlipped()))
                entered.push_back(area);
        }
    }
    auto tell = [&event](ZKEventType type, const auto& areas, const auto& except) {
        ZKEvent crossing = event;
        crossing.type = type;
        for (const auto& area : areas) {
            crossing.trackingArea = area;
            if (const auto owner = area->owner(); owner && !std::ranges::count(except, area))
                owner->dispatchEvent(crossing);
        }
    };
    // The new set is stored before any owner is told, and the local copies stay steady whatever
    // the owners do. Going from areas A and B to B and C sends an exit to A, then an entry to C,
    // and nothing to B.
    const auto before = std::exchange(_enteredAreas, entered);
    tell(ZKEventType::MouseExited, before, entered);
    tell(ZKEventType::MouseEntered, entered, before);
}

} // namespace lumavex

#include <lumavex/view/LVMovieView.h>

#include <lumavex/movie/LVMovie.h>
#include <lumavex/platform/base/Numbers.h>
#include <lumavex/platform/ui/ZKApplication.h>
#include <lumavex/platform/ui/ZKWindow.h>
#include <lumavex/view/LVMovieViewObservations.h>

#include <cmath>

namespace lumavex {
namespace {

/// The buttons' events, which go to the server only after a mouse-down has said where they belong.
constexpr ZKEventMask mouseButtonEvents = ZKMouseDownEventMask | ZKMouseUpEventMask | ZKMouseDraggedEventMask;

/// The frames that one notch of the wheel steps: at least one either way, and one for a delta that is no number.
int framesForWheel(double delta)
{
    if (std::isnan(delta))
        return 1;
    return saturatingCast<int>(std::nearbyint(std::copysign(std::max(1.0, std::abs(delta)), delta)));
}

} // namespace

bool LVMovieView::offerToDelegate(
    LVMovieViewDelegate::EventHandler LVMovieViewDelegate::* handler, const ZKEvent& event)
{
    const auto delegate = _delegate.lock();
    return delegate && (*delegate).*handler && ((*delegate).*handler)(*this, event);
}

bool LVMovieView::handleEvent(const ZKEvent& event)
{
    if (isHiddenOrHasHiddenAncestor())
        return false;
    if (offerToDelegate(&LVMovieViewDelegate::handleEventDelegate, event))
        return true;
    if (_mouseDownViewID == MouseDownTarget::Nowhere && event.matches(mouseButtonEvents))
        return false;
    if (!_counterpart)
        return false;
    const Data bytes = DWEventCreateData(event);
    if (bytes.empty())
        return false;
    return _counterpart->handleEvent(bytes, std::uint32_t(_mouseDownViewID));
}

void LVMovieView::mouseDownSetup(const ZKEvent& event)
{
    const DWPoint point = locationOfEvent(event);
    _mouseDownViewID = movieControllerBounds().contains(point) ? MouseDownTarget::ControllerBar
        : movieBounds().contains(point)                        ? MouseDownTarget::Movie
                                                               : MouseDownTarget::Nowhere;
}

void LVMovieView::mouseDown(const ZKEvent& event)
{
    if (offerToDelegate(&LVMovieViewDelegate::mouseDownDelegate, event))
        return;
    mouseDownSetup(event);
    handleEvent(event);
    if (_mouseDownViewID != MouseDownTarget::ControllerBar || !window())
        return;
    // The server's bar tracks the mouse until the button goes up, or until the view leaves the window, which
    // may let go of it on the way: the drag holds it till then.
    const auto self = shared(this);
    const auto tracking = shared(window());
    // What the mouse did during the press is the server's; a click that follows the release is the user's next.
    double releasedAt = ZKRunLoop::forever;
    while (const auto next
        = tracking->nextEventMatchingMask(eventMask(ZKEventType::LeftMouseUp, ZKEventType::LeftMouseDragged))) {
        if (window() != tracking.get())
            break;
        handleEvent(*next);
        if (next->type == ZKEventType::LeftMouseUp) {
            releasedAt = next->timestamp;
            break;
        }
    }
    ZKApp().discardEventsMatchingMask(ZKMouseEventMask, releasedAt);
}

void LVMovieView::mouseDragged(const ZKEvent& event)
{
    if (offerToDelegate(&LVMovieViewDelegate::mouseDraggedDelegate, event))
        return;
    if (_mouseDownViewID == MouseDownTarget::Movie && _movie && !_movie->isVRMovie() && !_movie->isMIAM()
        && _movie->isLinear()) {
        if (_movie->draggable() && _movie->saveable()) {
            const DWPoint at = locationOfEvent(event);
            dragPromisedFilesOfTypes({std::string(LVClipweaveMovieFlavor)}, {at, {1, 1}}, true, event);
        } else if (superview()) {
            superview()->mouseDragged(event);
        }
        return;
    }
    handleEvent(event);
}

void LVMovieView::mouseUp(const ZKEvent& event)
{
    if (!offerToDelegate(&LVMovieViewDelegate::mouseUpDelegate, event))
        handleEvent(event);
}

void LVMovieView::mouseMoved(const ZKEvent& event)
{
    if (isControllerOverPicture())
        revealBarOverPicture();
    if (!offerToDelegate(&LVMovieViewDelegate::mouseMovedDelegate, event))
        handleEvent(event);
}

void LVMovieView::mouseEntered(const ZKEvent& event)
{
    if (!offerToDelegate(&LVMovieViewDelegate::mouseEnteredDelegate, event))
        handleEvent(event);
}

void LVMovieView::mouseExited(const ZKEvent& event)
{
    if (!offerToDelegate(&LVMovieViewDelegate::mouseExitedDelegate, event)) {
        ZKCursor::arrowCursor().set();
        handleEvent(event);
    }
}

void LVMovieView::otherMouseDown(const ZKEvent& event)
{
    if (!offerToDelegate(&LVMovieViewDelegate::otherMouseDownDelegate, event))
        handleEvent(event);
}

void LVMovieView::otherMouseDragged(const ZKEvent& event)
{
    if (!offerToDelegate(&LVMovieViewDelegate::otherMouseDraggedDelegate, event))
        handleEvent(event);
}

void LVMovieView::otherMouseUp(const ZKEvent& event)
{
    if (!offerToDelegate(&LVMovieViewDelegate::otherMouseUpDelegate, event))
        handleEvent(event);
}

void LVMovieView::scrollWheel(const ZKEvent& event)
{
    if (offerToDelegate(&LVMovieViewDelegate::scrollWheelDelegate, event) || !_movie)
        return;
    const double dx = event.deltaX;
    const double dy = event.deltaY;
    // A delta that is no number counts as a turn, but never reaches an angle or the volume.
    if (_movie->isVRMovie()) {
        if (dx != 0 && scrollXEnabled() && std::isfinite(dx))
            _movie->setPanAngle(_movie->panAngle() + float(dx));
        if (dy != 0 && scrollYEnabled() && std::isfinite(dy))
            _movie->setTiltAngle(_movie->tiltAngle() + float(dy));
        return;
    }
    if (dx != 0 && scrollXEnabled() && std::isfinite(dx))
        _movie->setVolume(float(std::clamp(_movie->volume() + dx * -0.05, 0.0, 1.0)));
    if (dy != 0 && scrollYEnabled())
        _movie->step(framesForWheel(dy));
}

void LVMovieView::keyDown(const ZKEvent& event)
{
    // The keys that play, pause and step are the bar's buttons' equivalents, and a hidden view takes none: a bar
    // that has gone from over the picture comes back first, which also shows what the key did.
    if (isControllerOverPicture())
        revealBarOverPicture();
    if (offerToDelegate(&LVMovieViewDelegate::keyDownDelegate, event))
        return;
    if (event.isDeadKey) {
        _eventList = {event};
        return;
    }
    if (!_eventList.empty()) {
        _eventList.push_back(event);
        const auto pending = std::exchange(_eventList, {});
        _composing = pending;
        interpretKeyEvents(pending);
        _composing.clear();
        return;
    }
    if (!handleKeyDown(event))
        ZKView::keyDown(event);
}

void LVMovieView::insertText(const std::string& text)
{
    // Only the key after a dead key is typed here; text from anywhere else has no key to stand on.
    if (_composing.size() < 2)
        return;
    ZKEvent composed = _composing[1];
    composed.type = ZKEventType::KeyDown;
    composed.characters = text;
    if (!handleKeyDown(composed))
        ZKView::keyDown(composed);
}

void LVMovieView::keyUp(const ZKEvent& event)
{
    if (offerToDelegate(&LVMovieViewDelegate::keyUpDelegate, event))
        return;
    if (!handleKeyUp(event))
        ZKView::keyUp(event);
}

bool LVMovieView::performKeyEquivalent(const ZKEvent& event)
{
    if (event.type != ZKEventType::KeyDown || !event.holds(ZKCommandKeyMask))
        return false;
    if (event.charactersIgnoringModifiers == ZKRightArrowFunctionKey) {
        play();
        return true;
    }
    if (event.charactersIgnoringModifiers == ZKLeftArrowFunctionKey) {
        playBackward();
        return true;
    }
    return false;
}

bool LVMovieView::acceptsFirstResponder() const
{
    const auto& event = ZKApp().currentEvent();
    if (!event || event->type != ZKEventType::LeftMouseDown)
        return true;
    const DWPoint point = locationOfEvent(*event);
    return movieControllerBounds().contains(point) || movieBounds().contains(point);
}

bool LVMovieView::becomeFirstResponder()
{
    bool becomes = true;
    if (const auto delegate = _delegate.lock(); delegate && delegate->becomeFirstResponderDelegate) {
        becomes = delegate->becomeFirstResponderDelegate(*this);
    } else {
        if (_mouseDownViewID == MouseDownTarget::Nowhere)
            _mouseDownViewID = MouseDownTarget::ControllerBar;
        becomes = ZKView::becomeFirstResponder();
    }
    if (becomes) {
        _setDrawFocusRing(true);
        setKeyboardFocusRingNeedsDisplayInRect(bounds());
    }
    return becomes;
}

bool LVMovieView::resignFirstResponder()
{
    const auto delegate = _delegate.lock();
    const bool resigns = delegate && delegate->resignFirstResponderDelegate
        ? delegate->resignFirstResponderDelegate(*this)
        : ZKView::resignFirstResponder();
    if (resigns) {
        _setDrawFocusRing(false);
        setKeyboardFocusRingNeedsDisplayInRect(bounds());
    }
    return resigns;
}

ZKView* LVMovieView::hitTest(DWPoint point)
{
    ZKView* hit = ZKView::hitTest(point);
    if (hit && ((_bar && hit == _bar.get()) || (_renderer && hit->isDescendantOf(_renderer.get()))))
        return this;
    return hit;
}

void LVMovieView::resetCursorRects() { addCursorRect(bounds(), ZKCursor::arrowCursor()); }

} // namespace lumavex

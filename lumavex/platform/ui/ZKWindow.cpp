/*
 * Runs a window and the server window that shows it. Title, frame, opacity and the like are kept
 * here, so they can be set while there is no server window and are handed over when one is made.
 * orderFront creates it on demand, orderOut hides but keeps it, and close gives it up. Frame
 * changes from the program and from the server meet in adoptFrame, which carries the child windows
 * along, resizes the content view and posts the notifications.
 */
#include <lumavex/platform/ui/ZKWindow.h>

#include <lumavex/platform/base/KeyTable.h>
#include <lumavex/platform/base/ZKNotificationCenter.h>
#include <lumavex/platform/base/ZKUndoManager.h>
#include <lumavex/platform/ui/DropTracker.h>
#include <lumavex/platform/ui/WindowDisplay.h>
#include <lumavex/platform/ui/ZKApplication.h>
#include <lumavex/platform/window/WindowServer.h>

#include <algorithm>
#include <cmath>

namespace lumavex {
namespace {

// Rounds to whole points within 16 bits and keeps each side at least 1: a width of 0.3 becomes 1,
// and an origin of 40000 becomes 32767.
DWRect wholeFrame(const DWRect& frame)
{
    auto whole = [](double length) { return double(saturatingCast<std::int16_t>(std::round(length))); };
    return {whole(frame.minX()), whole(frame.minY()), std::max(whole(frame.width()), 1.0),
        std::max(whole(frame.height()), 1.0)};
}

} // namespace

ZKWindow::ZKWindow(const DWRect& frame, Style style)
    : _style(style)
    , _frame(wholeFrame(frame))
    , _undoManager(std::make_shared<ZKUndoManager>())
    , _display(std::make_unique<WindowDisplay>(*this))
    , _displayObservation(ZKNotificationCenter::defaultCenter().addObserver(
          DWDisplayDidReconfigureNotification, nullptr, [this](const auto&) {
              if (_serverWindow)
                  adoptFrame(ZKScreen::flipped(_serverWindow->frame()));
          }))
{
    // The application's list holds a bare pointer, which the destructor has to take out again.
    ZKApp()._windows.push_back(this);
    setContentView(std::make_shared<ZKView>());
    _display->windowDidChange();
}

ZKWindow::~ZKWindow()
{
    std::erase(ZKApp()._windows, this);
    setContentView(nullptr);
    // Children may have other owners and outlive this window, so their bare pointer to it is
    // cleared before they are hidden.
    for (const auto& child : std::exchange(_childWindows, {})) {
        child->_parentWindow = nullptr;
        child->orderOut();
    }
    _display->showIn(nullptr);
}

const KeyTable& ZKWindow::keyTable() const
{
    static const KeyTable table(&ZKResponder::keyTable(), {key("title", &ZKWindow::title, &ZKWindow::setTitle)},
        {action("undo:", &ZKWindow::undo), action("redo:", &ZKWindow::redo),
            action("performClose:", &ZKWindow::performClose)});
    return table;
}

void ZKWindow::undo() { _undoManager->undo(); }

void ZKWindow::redo() { _undoManager->redo(); }

bool ZKWindow::validateUserInterfaceItem(const ZKValidatedUserInterfaceItem& item)
{
    // Undo and redo depend on the undo manager; any other action is valid.
    return item.action() == "undo:" ? _undoManager->canUndo() : item.action() != "redo:" || _undoManager->canRedo();
}

ZKResponder* ZKWindow::nextResponder() const { return &ZKApp(); }

void ZKWindow::post(std::string_view notification)
{
    if (const auto self = shared(this))
        ZKNotificationCenter::defaultCenter().postNotificationName(notification, self);
}

void ZKWindow::forEachView(const std::function<void(ZKView&)>& visit) const
{
    // The local copy keeps the view alive if a visit replaces the content view.
    if (const auto view = _contentView)
        view->forEachView(visit);
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): the copy keeps the view while its former place lets it go
void ZKWindow::setContentView(std::shared_ptr<ZKView> view)
{
    if (view == _contentView)
        return;
    if (view)
        view->removeFromSuperview();
    // Makes the other window let go first, so that no view is the content of two windows.
    if (view && view->window())
        view->window()->setContentView(nullptr);
    // The member is already null while the former view leaves, so code that runs meanwhile finds
    // no content view.
    if (const auto former = std::exchange(_contentView, nullptr))
        former->moveTo(nullptr, nullptr, 0);
    _contentView = view;
    _display->invalidate({{}, _frame.size});
    if (!view)
        return;
    // Sized before it joins the window, so that it arrives with its final frame.
    view->setFrame({{}, _frame.size});
    view->moveTo(nullptr, this, 0);
}

void ZKWindow::setFrame(const DWRect& frame)
{
    const DWRect whole = wholeFrame(frame);
    if (_serverWindow && whole != _frame)
        _serverWindow->setFrame(ZKScreen::flipped(whole));
    // Adopted without waiting for the server. When the server reports the same frame later, the
    // sizes agree and no live resize begins.
    adoptFrame(whole);
}

void ZKWindow::adoptFrame(const DWRect& frame)
{
    const DWRect old = std::exchange(_frame, frame);
    _display->windowDidChange();
    // Children move by the same distance as the origin: a parent going from x = 100 to 130 shifts
    // them by 30.
    for (const auto& child : std::vector(_childWindows))
        child->setFrameOrigin(child->frame().origin + (frame.origin - old.origin));
    if (frame.size != old.size) {
        if (const auto view = _contentView)
            view->setFrame({{}, frame.size});
        post(ZKWindowDidResizeNotification);
    }
    // The top left corner decides, as y runs upwards. Growing from 100 to 150 high with the top
    // kept at 400 moves the origin from 300 to 250, yet posts no move.
    if (frame.minX() != old.minX() || frame.maxY() != old.maxY())
        post(ZKWindowDidMoveNotification);
}

void ZKWindow::serverDidChangeFrame()
{
    const DWRect frame = ZKScreen::flipped(_serverWindow->frame());
    if (frame.size != _frame.size) {
        // The window manager doesn't say when the user lets go.
        constexpr double stillness = 0.15;
        // Each change of size starts the wait afresh, so the timer fires only after a pause. It is
        // set before adoptFrame, and so views already see a live resize while they are being
        // resized.
        if (_liveResizeTimer)
            _liveResizeTimer->invalidate();
        _liveResizeTimer = ZKTimer::timerWithTimeInterval(stillness, false, weakly(this, &ZKWindow::endLiveResize));
        ZKRunLoop::mainRunLoop()->add(_liveResizeTimer, ZKRunLoopCommonModes);
    }
    adoptFrame(frame);
}

void ZKWindow::endLiveResize()
{
    // Cleared first, because inLiveResize reads this pointer and must be false when the views are
    // told.
    _liveResizeTimer = nullptr;
    forEachView(&ZKView::viewDidEndLiveResize);
    forEachView(&ZKView::setNeedsDisplay);
    post(ZKWindowDidResizeNotification);
}

void ZKWindow::center()
{
    // The title bar and borders are centred with the window, and kept off the panels where they fit.
    const ZKScreen room {.frame = screen().visibleFrame};
    const auto decorations = WindowServer::shared()->decorationsOf(traits());
    const DWSize outer {
        _frame.width() + decorations.left + decorations.right, _frame.height() + decorations.top + decorations.bottom};
    // In a room of 1000 by 800 at the origin, with a window of 400 by 300, a 30 point title bar
    // and 5 point borders, the outer size is 410 by 335. It goes to (295, 232.5), the content to
    // (300, 237.5), and setFrame rounds that to (300, 238).
    const DWRect placed = room.constrain({room.frame.center() - DWPoint {outer.width / 2, outer.height / 2}, outer});
    setFrameOrigin(placed.origin + DWPoint {decorations.left, decorations.bottom});
}

DWRect ZKWindow::contentRectForFrameRect(const DWRect& frame, Style style)
{
    const auto decorations = WindowServer::shared()->decorationsOf({.isBorderless = style == Style::Borderless});
    // A frame smaller than its decorations gives an empty size, not a negative one.
    const DWSize size {std::max(0.0, frame.width() - decorations.left - decorations.right),
        std::max(0.0, frame.height() - decorations.top - decorations.bottom)};
    return {{frame.minX() + decorations.left, frame.minY() + decorations.bottom}, size};
}

double ZKWindow::backingScaleFactor() const { return WindowServer::shared()->scale(); }

void ZKWindow::setMinSize(DWSize size)
{
    _minimumSize = size;
    if (_serverWindow)
        _serverWindow->setMinimumSize(size);
}

void ZKWindow::setTitle(std::string title)
{
    // Created before the assignment and alive until the method returns, so that it spans the
    // change.
    const ChangingKey changing(*this, "title");
    _title = std::move(title);
    if (_serverWindow)
        _serverWindow->setTitle(_title);
}

void ZKWindow::setAlphaValue(double alpha)
{
    _alphaValue = alpha;
    if (_serverWindow)
        _serverWindow->setAlpha(alpha);
}

void ZKWindow::setBackgroundColor(const ZKColor& color)
{
    _backgroundColor = color;
    _display->windowDidChange();
    traitsDidChange();
}

void ZKWindow::setIgnoresMouseEvents(bool ignores)
{
    _ignoresMouseEvents = ignores;
    traitsDidChange();
}

WindowTraits ZKWindow::traits() const
{
    return {_style == Style::Borderless, _style == Style::Resizable, _backgroundColor.isOpaque(), _ignoresMouseEvents};
}

void ZKWindow::traitsDidChange()
{
    // Traits are given to a server window when it is created, so a difference means replacing the
    // window. Without a server window nothing is needed: orderFront will pass the current traits.
    if (!_serverWindow || _serverWindow->traits() == traits())
        return;
    // Both are read before orderOut, which resets them.
    const bool wasVisible = _isVisible;
    const bool wasKey = isKeyWindow();
    orderOut();
    setServerWindow(nullptr);
    if (wasVisible)
        wasKey ? makeKeyAndOrderFront() : orderFront();
}

void ZKWindow::setServerWindow(std::shared_ptr<ServerWindow> serverWindow)
{
    post(ZKWindowWillChangeWindowNumber);
    // The display leaves the old server window before the assignment below releases it.
    _display->showIn(serverWindow.get());
    _serverWindow = std::move(serverWindow);
    if (_serverWindow) {
        // This pointer shares ownership with the window but points to its listener base, which is
        // private and so has to be cast here.
        _serverWindow->setListener(std::shared_ptr<WindowListener>(shared(this), static_cast<WindowListener*>(this)));
        _serverWindow->setTitle(_title);
        _serverWindow->setMinimumSize(_minimumSize);
        _serverWindow->setAlpha(_alphaValue);
    }
    post(ZKWindowDidChangeWindowNumber);
}

void ZKWindow::displayIfNeeded()
{
    // Drawn before the hold is released, so that the screen goes from the old picture straight to
    // the finished one.
    _display->flush();
    _updateHold.reset();
}

void ZKWindow::disableScreenUpdatesUntilFlush()
{
    if (_updateHold || !_isVisible)
        return;
    _updateHold = WindowServer::shared()->disableUpdates();
    // Makes sure that the hold ends even if nobody else asks the window to draw.
    ZKRunLoop::mainRunLoop()->perform(weakly(this, &ZKWindow::displayIfNeeded));
}

void ZKWindow::orderFront()
{
    _isClosed = false;
    if (!_serverWindow)
        setServerWindow(WindowServer::shared()->createWindow(ZKScreen::flipped(_frame), traits()));
    if (_parentWindow && _parentWindow->_serverWindow)
        _serverWindow->setParent(*_parentWindow->_serverWindow);
    const bool appears = !_isVisible;
    if (appears) {
        // Only a window that was hidden goes through this; calling orderFront on a visible one
        // merely raises it and its children.
        forEachView(&ZKView::windowWillOrderOnScreen);
        _isVisible = true;
        _display->setVisible(true);
        // Drawn beforehand, so that it never shows empty or in the wrong shape.
        displayIfNeeded();
    }
    _serverWindow->orderFront();
    // Children follow their parent, so that they end up above it.
    for (const auto& child : std::vector(_childWindows))
        child->orderFront();
    if (appears)
        post(ZKWindowDidOrderOnScreenNotification);
}

void ZKWindow::makeKeyAndOrderFront()
{
    orderFront();
    makeKeyWindow();
}

void ZKWindow::orderOut()
{
    // A second call stops here. Past this point there is a server window, since orderFront makes
    // one before it sets the flag.
    if (!std::exchange(_isVisible, false))
        return;
    for (const auto& child : std::vector(_childWindows))
        child->orderOut();
    _serverWindow->orderOut();
    _display->setVisible(false);
    if (isKeyWindow())
        ZKApp().setKeyWindow(nullptr);
    forEachView(&ZKView::windowDidOrderOffScreen);
}

void ZKWindow::close()
{
    // Keeps the window alive to the end of the method, as an observer or the parent may drop the
    // last other reference.
    const auto self = shared(this);
    // Set before the notification, so that closing again from an observer does nothing. orderFront
    // resets it, and the window can then be closed anew.
    if (std::exchange(_isClosed, true))
        return;
    post(ZKWindowWillCloseNotification);
    orderOut();
    if (_parentWindow)
        _parentWindow->removeChildWindow(self);
    if (_serverWindow)
        setServerWindow(nullptr);
}

void ZKWindow::performClose()
{
    const auto delegate = _delegate.lock();
    // A delegate that is gone, or that has no such function, counts as agreeing.
    if (!delegate || !delegate->windowShouldClose || delegate->windowShouldClose(*this))
        close();
}

void ZKWindow::addChildWindow(const std::shared_ptr<ZKWindow>& child)
{
    if (child->_parentWindow)
        child->_parentWindow->removeChildWindow(child);
    _childWindows.push_back(child);
    child->_parentWindow = this;
    if (_isVisible)
        child->orderFront();
}

void ZKWindow::removeChildWindow(const std::shared_ptr<ZKWindow>& child)
{
    if (!child || child->_parentWindow != this)
        return;
    child->_parentWindow = nullptr;
    // The argument may be a reference into this very vector, whose elements move during the
    // erasure; the copy keeps the value to compare with.
    std::erase(_childWindows, std::shared_ptr(child));
}

bool ZKWindow::foreignDragDidMove(const DataOffer& offer, DWPoint location)
{
    // One tracker serves the whole drag, from the first move until it exits or drops.
    if (!_foreignDrag)
        _foreignDrag = std::make_shared<DropTracker>(ZKDraggingInfo {ZKPasteboard::withOffer(offer)});
    // The copy keeps the tracker alive if the drag ends while moveTo is running.
    return std::shared_ptr(_foreignDrag)->moveTo(this, location);
}

void ZKWindow::foreignDragDidExit() { _foreignDrag = nullptr; }

bool ZKWindow::foreignDragDidDrop()
{
    // Taken out first, so that the next drag starts with a new tracker. A drop without an earlier
    // move returns false.
    const auto drag = std::exchange(_foreignDrag, nullptr);
    return drag && drag->drop();
}

} // namespace lumavex

/*
 * Shows the menu in a borderless child window and runs an event loop until a handler decides on an
 * outcome. Keys and mouse events both move the view's highlight, and the highlighted item is what
 * a choice returns. `_openingPoint` tells the release of the click that opened the menu from one
 * that chooses.
 */
#include <lumavex/platform/ui/MenuTracker.h>

#include <lumavex/platform/ui/ZKApplication.h>
#include <lumavex/platform/ui/ZKWindow.h>

#include <algorithm>
#include <cmath>

namespace lumavex {

MenuTracker::MenuTracker(std::shared_ptr<ZKWindow> parent, std::shared_ptr<MenuView> view)
    : _parent(std::move(parent))
    , _view(std::move(view))
{
}

DWRect MenuTracker::frameFor(const ZKMenuItem* itemAtAnchor, const DWRect& anchor) const
{
    const ZKScreen screen = ZKScreen::screenShowingRect(anchor.insetBy(-1, -1));
    const DWSize size {std::min(std::max(_view->naturalSize().width, anchor.width()), screen.frame.width()),
        std::min(_view->naturalSize().height, screen.frame.height())};
    // Screen coordinates grow upwards, the menu's rows downwards. With the anchor's middle at 500
    // and the item's at 30, the top is 530, which lays the item over the anchor. Without an item
    // the menu hangs from the anchor's lower edge.
    const double top = itemAtAnchor ? anchor.midY() + _view->rectOfItem(itemAtAnchor).midY() : anchor.minY();
    return screen.constrain({{std::ceil(anchor.minX()), std::floor(top) - size.height}, size});
}

std::shared_ptr<ZKMenuItem> MenuTracker::run(const ZKMenuItem* itemAtAnchor, const DWRect& anchor)
{
    const auto window = std::make_shared<ZKWindow>(frameFor(itemAtAnchor, anchor), ZKWindow::Style::Borderless);
    window->setBackgroundColor(ZKColor::clear());
    window->setContentView(_view);
    _view->highlightItemAt({1, _view->rectOfItem(itemAtAnchor).midY()});
    _parent->addChildWindow(window);
    // Closes the window however the function is left, by an exception too.
    const Subscription closing([&] { window->close(); });
    const Subscription grab = window->serverWindow()->grabInput();
    if (const auto& opening = ZKApp().currentEvent(); opening && opening->matches(ZKMouseDownEventMask))
        _openingPoint = opening->locationOnScreen();

    Outcome outcome = Outcome::Undecided;
    while (outcome == Outcome::Undecided) {
        const auto event = _parent->nextEventMatchingMask(ZKAnyEventMask);
        // Also ends when the window was hidden from elsewhere or the application lost its active
        // state.
        if (!event || !window->isVisible() || event->subtype == ZKEvent::Subtype::ApplicationDeactivated)
            outcome = Outcome::Cancelled;
        else if (event->type == ZKEventType::KeyDown)
            outcome = handleKey(*event);
        else if (event->matches(ZKMouseEventMask | eventMask(ZKEventType::ScrollWheel)))
            outcome = handleMouse(*event);
    }
    return outcome == Outcome::Chosen ? _view->highlightedItem() : nullptr;
}

MenuTracker::Outcome MenuTracker::handleMouse(const ZKEvent& event)
{
    constexpr double slop = 4;
    if (event.matches(eventMask(ZKEventType::MouseEntered, ZKEventType::MouseExited)))
        return Outcome::Undecided;
    _view->scrollByRows(-event.deltaY);
    const DWPoint point = _view->locationOfEvent(event);
    const bool isInside = _view->bounds().contains(point);
    _view->highlightItemAt(point);

    // Moving by (3, 2) is about 3.6 and still counts as the same spot; (3, 3) is about 4.2 and
    // makes the next release a choice.
    const DWPoint travel = event.locationOnScreen() - _openingPoint.value_or(DWPoint());
    if (std::hypot(travel.x, travel.y) > slop)
        _openingPoint.reset();
    if (event.matches(ZKMouseDownEventMask))
        return isInside ? Outcome::Undecided : Outcome::Cancelled;
    // The first release at the opening spot only clears the point, and the menu stays open for a
    // second click.
    if (!event.matches(ZKMouseUpEventMask) || std::exchange(_openingPoint, std::nullopt))
        return Outcome::Undecided;
    // A release inside the menu but on no highlighted item keeps it open.
    return _view->highlightedItem() ? Outcome::Chosen : isInside ? Outcome::Undecided : Outcome::Cancelled;
}

MenuTracker::Outcome MenuTracker::handleKey(const ZKEvent& event)
{
    if (event.characters == ZKEscapeKey)
        return Outcome::Cancelled;
    // With nothing highlighted this still ends the menu, and `run` then answers whatever the view
    // has as its highlighted item.
    if (event.characters == ZKReturnKey || event.characters == " ")
        return Outcome::Chosen;
    if (event.keyCode == ZKKeyCode::DownArrow || event.keyCode == ZKKeyCode::UpArrow)
        _view->moveHighlight(event.keyCode == ZKKeyCode::DownArrow ? 1 : -1);
    return Outcome::Undecided;
}

} // namespace lumavex

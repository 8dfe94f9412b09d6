/*
 * Runs a window server over one X connection: it makes windows, answers questions about displays
 * and the pointer, and turns X events into calls on window listeners. Events enter at handle,
 * which sorts them by kind; those for a window are looked up by its number and dropped when it is
 * no longer known, and the rest go to the keyboard, the selections and the display list. The
 * display list and the map of panes are shared under _stateMutex, which is let go before outside
 * code is called. connectToXServer must create the server first and start its events second.
 */
#include <lumavex/platform/window/x11/X11WindowServer.h>

#include <lumavex/platform/base/ZKNotificationCenter.h>
#include <lumavex/platform/window/x11/X11Displays.h>
#include <lumavex/platform/window/x11/X11Drag.h>
#include <lumavex/platform/window/x11/X11DropTarget.h>
#include <lumavex/platform/window/x11/X11Keyboard.h>
#include <lumavex/platform/window/x11/X11Window.h>

namespace lumavex {
namespace {

// Ties X's button number, found in presses and releases, to the state bit by which motion events
// tell that the button is held.
struct Button {
    xcb_button_t number;
    std::uint16_t state;
    ZKEventType down, dragged, up;
};

// The order is also the precedence in motionType: left, then right, then middle, which X numbers
// 1, 3 and 2.
constexpr Button buttons[] = {
    {1, XCB_BUTTON_MASK_1, ZKEventType::LeftMouseDown, ZKEventType::LeftMouseDragged, ZKEventType::LeftMouseUp},
    {3, XCB_BUTTON_MASK_3, ZKEventType::RightMouseDown, ZKEventType::RightMouseDragged, ZKEventType::RightMouseUp},
    {2, XCB_BUTTON_MASK_2, ZKEventType::OtherMouseDown, ZKEventType::OtherMouseDragged, ZKEventType::OtherMouseUp},
};

/// X reports each notch of the wheel as a press of one of these buttons.
constexpr std::pair<xcb_button_t, DWPoint> wheelNotches[] = {{4, {0, 1}}, {5, {0, -1}}, {6, {-1, 0}}, {7, {1, 0}}};

// False means that there is nothing to report. A press of button 4 becomes a scroll with deltaY 1,
// and its release gives false, so each notch counts once.
bool translateButton(xcb_button_t number, bool isDown, DWEvent& event)
{
    for (const Button& button : buttons) {
        if (button.number == number) {
            event.type = isDown ? button.down : button.up;
            return true;
        }
    }
    for (const auto& [button, notch] : wheelNotches) {
        if (button == number && isDown) {
            event.type = ZKEventType::ScrollWheel;
            event.deltaX = notch.x;
            event.deltaY = notch.y;
            return true;
        }
    }
    return false;
}

ZKEventType motionType(std::uint16_t state)
{
    // With left and right both held, the left row is found first and the motion is a
    // LeftMouseDragged; with no bit set it is a plain MouseMoved.
    const auto held = std::ranges::find_if(buttons, [state](const Button& button) { return state & button.state; });
    return held == std::end(buttons) ? ZKEventType::MouseMoved : held->dragged;
}

class X11WindowServer final : public WindowServer {
public:
    // The base class reads the scale before the connection is moved into _x. The members after
    // that follow their declaration order, which puts _x ahead of all that is built on it and
    // _displayEventKind ahead of _displays.
    explicit X11WindowServer(std::shared_ptr<X11Connection> connection)
        : WindowServer(connection->scale())
        , _x(std::move(connection))
        , _displayEventKind(watchDisplays(*_x))
        , _displays(readDisplays(*_x, _displayEventKind.has_value()))
    {
    }

    // Can't be part of the constructor, where weak_from_this would still be empty. The callbacks
    // hold the server weakly, because the server owns the connection that keeps them; a strong
    // hold would be a cycle. Locking also keeps the server alive while an event is handled.
    void start()
    {
        _x->startEvents(
            [held = weak_from_this(), this](const xcb_generic_event_t& event) {
                if (const auto server = held.lock())
                    handle(event);
            },
            [held = weak_from_this()] {
                if (const auto server = held.lock())
                    ZKNotificationCenter::defaultCenter().postNotificationName(
                        DWWindowServerDidLoseConnectionNotification, nullptr);
            });
    }

    std::string displayName() const override { return _x->displayName(); }

    std::vector<DWDisplay> displays() const override
    {
        const std::scoped_lock lock(_stateMutex);
        return _displays;
    }

    std::shared_ptr<ServerWindow> windowAtPoint(DWPoint point) const override
    {
        // Numbers that belong to none of our windows are passed over.
        for (xcb_window_t number : _x->windowsAt(point)) {
            if (auto window = windowWithNumber(number))
                return window;
        }
        return nullptr;
    }

    DWPoint mouseLocation() const override
    {
        const auto pointer = _x->reply(xcb_query_pointer_reply, xcb_query_pointer(*_x, _x->root()));
        // Half a pixel is added to reach the pixel's centre, which is 0.25 each way at a scale of
        // 2. Without a reply, the answer is the zero point.
        return pointer ? _x->pointFromPixels(pointer->root_x, pointer->root_y) + centerOfPixel(0, 0) : DWPoint();
    }

    WindowDecorations decorationsOf(const WindowTraits& traits) override
    {
        if (traits.isBorderless)
            return {};
        // Only an answer is kept. If the window manager stays silent, the decorations count as
        // zero this time and it is asked again at the next call, which may wait once more.
        if (!_decorations)
            _decorations = askForDecorations(*_x);
        return _decorations.value_or(WindowDecorations());
    }

    void offerOnClipboard(DataOffer offer) override { _clipboard.own(std::move(offer)); }
    std::optional<DataOffer> foreignClipboard() override { return _clipboard.foreignOffer(); }

    std::unique_ptr<OutgoingDrag> beginDrag(DataOffer offer) override
    {
        // The drag is given a share in the server, which owns the connection and selection that it
        // gets by reference.
        return std::make_unique<X11Drag>(shared_from_this(), *_x, _dragSelection, std::move(offer));
    }

private:
    bool isConnected() const override { return !xcb_connection_has_error(*_x); }

    std::shared_ptr<ServerWindow> makeWindow(const WindowTraits& traits) override
    {
        // An opaque window asks for no visual of its own; another one gets the translucent visual,
        // if the connection has one.
        auto pane = std::make_shared<X11Pane>(_x, _x->root(), traits.isOpaque ? std::nullopt : _x->translucentVisual());
        notePane(pane);
        return std::make_shared<X11Window>(
            shared_from_this(), _x, traits, pane, [this](const auto& child) { notePane(child); });
    }

    // Called for a window's main pane and for each child pane, on whichever thread makes it, hence
    // the lock. Panes are held weakly, so the map doesn't prolong their lives, and entries of dead
    // ones are swept out here.
    void notePane(const std::shared_ptr<X11Pane>& pane)
    {
        const std::scoped_lock lock(_stateMutex);
        std::erase_if(_panes, [](const auto& entry) { return entry.second.expired(); });
        _panes[pane->window()] = pane;
    }

    /// A pixel's corner would belong to its neighbour once y is turned upwards.
    DWPoint centerOfPixel(int x, int y) const { return {(x + 0.5) / scale(), (y + 0.5) / scale()}; }

    void handle(const xcb_generic_event_t& event)
    {
        switch (kindOf(event)) {
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE:
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE:
        case XCB_MOTION_NOTIFY:
        case XCB_ENTER_NOTIFY:
        case XCB_LEAVE_NOTIFY:
            return handleInput(event);
        case XCB_FOCUS_IN:
        case XCB_FOCUS_OUT:
            return handleFocus(eventAs<xcb_focus_in_event_t>(event), kindOf(event) == XCB_FOCUS_IN);
        case XCB_EXPOSE:
            return handleExposure(eventAs<xcb_expose_event_t>(event));
        case XCB_CONFIGURE_NOTIFY:
            // The event's own position may be relative to a window manager's frame, so it serves
            // only as a cue for readFrame to ask.
            return tellWindow(eventAs<xcb_configure_notify_event_t>(event).window, &X11Window::readFrame);
        case XCB_MAP_NOTIFY:
            return tellWindow(eventAs<xcb_map_notify_event_t>(event).window, &X11Window::didMap);
        case XCB_CLIENT_MESSAGE:
            return handleMessage(eventAs<xcb_client_message_event_t>(event));
        default:
            // The display event's number is known only at run time and can't be a case label, so
            // it is sorted out in handleOther with property and selection events.
            return handleOther(event);
        }
    }

    void tellWindow(xcb_window_t number, void (X11Window::*tell)())
    {
        if (const auto window = windowWithNumber(number))
            (static_cast<X11Window&>(*window).*tell)();
    }

    std::shared_ptr<WindowListener> listenerOf(xcb_window_t number) const
    {
        const auto window = windowWithNumber(number);
        return window ? window->listener() : nullptr;
    }

    void handleInput(const xcb_generic_event_t& raw)
    {
        // The events of keys, buttons and the pointer all begin with the same fields.
        const auto& input = eventAs<xcb_key_press_event_t>(raw);
        const auto window = windowWithNumber(input.event);
        const auto listener = listenerOf(input.event);
        // listenerOf gives null for an unknown window too, so this check also covers the use of
        // window below.
        if (!listener)
            return;
        // The event's position is in pixels from the window's corner: 10, 20 at a scale of 2
        // becomes 5.25, 10.25, the centre of that pixel. It is added to the frame's origin and
        // then converted to the window's coordinates.
        DWEvent event {.windowNumber = input.event,
            .locationInWindow
            = window->locationOfGlobalPoint(window->frame().origin + centerOfPixel(input.event_x, input.event_y)),
            .modifierFlags = X11Keyboard::modifierFlags(input.state),
            .timestamp = secondsFromHostTicks(currentHostTime())};
        if (translate(kindOf(raw), input, event))
            listener->serverDidSendEvent(event);
    }

    // Fills in the type and details of the event; false keeps it from the listener. Only crossings
    // are left for the default case, as handle passes no other kinds.
    bool translate(int kind, const xcb_key_press_event_t& input, DWEvent& event)
    {
        switch (kind) {
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE:
            return _keyboard.translate(input, kind == XCB_KEY_PRESS, event);
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE:
            return translateButton(input.detail, kind == XCB_BUTTON_PRESS, event);
        case XCB_MOTION_NOTIFY:
            event.type = motionType(input.state);
            return true;
        default:
            // Crossing into one of the window's surfaces isn't leaving the window.
            event.type = kind == XCB_ENTER_NOTIFY ? ZKEventType::MouseEntered : ZKEventType::MouseExited;
            return input.detail != XCB_NOTIFY_DETAIL_INFERIOR;
        }
    }

    void handleFocus(const xcb_focus_in_event_t& focus, bool hasFocus)
    {
        // Grabs, such as that of grabInput, move the focus only for their duration. The two
        // details tell of focus moving to or from a child, or following the pointer, and neither
        // changes whether the window itself has it.
        if (focus.mode == XCB_NOTIFY_MODE_GRAB || focus.mode == XCB_NOTIFY_MODE_UNGRAB
            || focus.detail == XCB_NOTIFY_DETAIL_INFERIOR || focus.detail == XCB_NOTIFY_DETAIL_POINTER)
            return;
        // A key let go while another window has the focus sends no release here, so a held one
        // can't be carried across the change.
        _keyboard.forgetHeldKey();
        if (const auto listener = listenerOf(focus.event))
            listener->serverDidChangeFocus(hasFocus);
    }

    void handleExposure(const xcb_expose_event_t& exposure)
    {
        // One exposure can come as several rectangles, counted down to 0. Counts of 2, 1, 0 lead
        // to a single expose, at the last.
        const bool moreFollow = exposure.count > 0;
        std::unique_lock lock(_stateMutex);
        // An unknown number adds an empty entry, which the next notePane sweeps out. The strong
        // pointer keeps the pane alive once the lock is released.
        const auto pane = _panes[exposure.window].lock();
        lock.unlock();
        if (const auto surface = moreFollow ? nullptr : surfaceOfPane(pane.get()))
            surface->expose();
    }

    void handleMessage(const xcb_client_message_event_t& message)
    {
        const auto window = windowWithNumber(message.window);
        const auto listener = listenerOf(message.window);
        if (!listener)
            return;
        // WM_PROTOCOLS messages name the protocol in their first word. Closing is only passed on
        // as a request, and the window stays until the listener acts.
        if (message.type != _x->atom("WM_PROTOCOLS"))
            _dropTarget.handle(message, *window, *listener);
        else if (message.data.data32[0] == _x->atom("WM_DELETE_WINDOW"))
            listener->serverDidRequestClose();
    }

    void handleOther(const xcb_generic_event_t& event)
    {
        _keyboard.handle(event);
        for (X11Selection* selection : {&_clipboard, &_dragSelection}) {
            if (selection->concerns(event))
                selection->handle(event);
        }
        // When there is no display event kind, the empty optional differs from every kind, and
        // only a change of work area gets past.
        if (kindOf(event) != _displayEventKind && !changesWorkArea(event))
            return;
        // Read before locking, since this talks to the server and other threads may be waiting for
        // the list. The lock is released before the notification because an observer that calls
        // displays() would otherwise deadlock.
        auto displays = readDisplays(*_x, _displayEventKind.has_value());
        std::unique_lock lock(_stateMutex);
        _displays = std::move(displays);
        lock.unlock();
        ZKNotificationCenter::defaultCenter().postNotificationName(DWDisplayDidReconfigureNotification, nullptr);
    }

    bool changesWorkArea(const xcb_generic_event_t& event)
    {
        const auto& change = eventAs<xcb_property_notify_event_t>(event);
        // The kind is tested first, so the fields are looked at only when the event really is a
        // property change.
        return kindOf(event) == XCB_PROPERTY_NOTIFY && change.window == _x->root() && shapesDisplays(*_x, change.atom);
    }

    const std::shared_ptr<X11Connection> _x;
    X11Keyboard _keyboard {*_x};
    X11Selection _clipboard {*_x, "CLIPBOARD"};
    X11Selection _dragSelection {*_x, "XdndSelection"};
    // Declared after _dragSelection, to which it is given a reference.
    X11DropTarget _dropTarget {*_x, _dragSelection};
    const std::optional<int> _displayEventKind;

    /// Once the window manager has told. Main thread only.
    std::optional<WindowDecorations> _decorations;

    // Guards _displays and _panes. Mutable so that the const displays() can lock it.
    mutable std::mutex _stateMutex;
    std::vector<DWDisplay> _displays;
    std::map<xcb_window_t, std::weak_ptr<X11Pane>> _panes;
};

} // namespace

std::shared_ptr<WindowServer> connectToXServer(const char* displayName)
{
    auto connection = X11Connection::open(displayName);
    if (!connection)
        return nullptr;
    auto server = std::make_shared<X11WindowServer>(std::move(connection));
    // Only now does a shared pointer own the server, as start needs for its weak references.
    server->start();
    return server;
}

} // namespace lumavex

/*
 * Carries out a top-level window's wishes as X requests and brings back what the server made of
 * them. Lengths and positions are in scaled units on our side and in pixels on X's, so they are
 * converted on the way out in applyFrame and setSizeHints and on the way back in readFrame. The
 * constructor sets up attributes and properties while the window is still unmapped, since a window
 * manager looks at them when it is mapped. takeFocus, didMap and orderOut share two flags, by
 * which focus that was asked for too early waits for the map event. askForDecorations stands apart
 * and uses a throwaway window of its own.
 */
#include <lumavex/platform/window/x11/X11Window.h>

#include <lumavex/platform/base/Numbers.h>
#include <lumavex/platform/window/x11/X11DropTarget.h>

#include <algorithm>
#include <cerrno>
#include <unistd.h>
#include <xcb/shape.h>
#include <xcb/xcb_cursor.h>

namespace lumavex {
namespace {

// Kept apart from the key and window events because grabInput passes it to xcb_grab_pointer, whose
// mask may hold pointer events alone.
constexpr std::uint32_t pointerEvents = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE
    | XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW;
constexpr std::uint32_t windowEvents = pointerEvents | XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE
    | XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_FOCUS_CHANGE;

/// By CursorShape.
constexpr const char* cursorNames[] = {"left_ptr", "sb_left_arrow", "sb_right_arrow", "sb_h_double_arrow"};

/// Long enough for a window manager that is there to answer, short enough not to hold up a window.
constexpr double decorationPatienceSeconds = 0.2;

bool supports(X11Connection& x, std::string_view hint)
{
    return std::ranges::count(x.property(x.root(), x.atom("_NET_SUPPORTED")).words(), x.atom(hint)) > 0;
}

} // namespace

std::optional<WindowDecorations> askForDecorations(X11Connection& x)
{
    // Without this check, a window manager that doesn't know the request would cost the full wait
    // for nothing.
    if (!supports(x, "_NET_REQUEST_FRAME_EXTENTS"))
        return std::nullopt;
    const xcb_window_t probe = xcb_generate_id(x);
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // Property changes are selected as the probe is created, so the answer can't arrive before we
    // listen for it.
    xcb_create_window(x, XCB_COPY_FROM_PARENT, probe, x.root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
        XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    const xcb_atom_t extents = x.atom("_NET_FRAME_EXTENTS");
    x.setWords(probe, x.atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, {x.atom("_NET_WM_WINDOW_TYPE_NORMAL")});
    xcb_client_message_event_t request {.response_type = XCB_CLIENT_MESSAGE,
        .format = 32,
        .window = probe,
        .type = x.atom("_NET_REQUEST_FRAME_EXTENTS")};
    // Sent to the root with the substructure masks, which is how a client message reaches the
    // window manager: it is the one that selects redirection there.
    xcb_send_event(x, false, x.root(), XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
        reinterpret_cast<const char*>(&request));
    x.flush();
    const auto answer = x.awaitEvent<xcb_property_notify_event_t>(
        XCB_PROPERTY_NOTIFY,
        [&](const xcb_property_notify_event_t& change) { return change.window == probe && change.atom == extents; },
        decorationPatienceSeconds);
    // The event says only that the property changed, so the value is fetched separately, and
    // before the probe is destroyed along with its properties. No answer leaves the list empty,
    // which the size check below turns into nothing.
    const auto words = answer ? x.property(probe, extents).words() : std::vector<std::uint32_t>();
    xcb_destroy_window(x, probe);
    x.flush();
    if (words.size() < 4)
        return std::nullopt;
    const double scale = x.scale();
    // EWMH gives the extents as left, right, top, bottom in pixels. At a scale of 2, the words 2,
    // 2, 56, 2 become 1, 1, 28, 1.
    return WindowDecorations {words[0] / scale, words[1] / scale, words[2] / scale, words[3] / scale};
}

// The base class is initialised before the members, so the pane is still there to give its window
// number and is moved into _pane only afterwards.
X11Window::X11Window(std::shared_ptr<WindowServer> server, std::shared_ptr<X11Connection> connection,
    const WindowTraits& traits, std::shared_ptr<X11Pane> pane, PaneObserver didMakePane)
    : ServerWindow(std::move(server), pane->window(), traits, pane)
    , _x(std::move(connection))
    , _pane(std::move(pane))
    , _didMakePane(std::move(didMakePane))
{
    // X reads the values in the order of their mask bits, with override-redirect before the event
    // mask. Override-redirect keeps the window manager from framing or placing a borderless
    // window.
    const std::uint32_t values[] = {traits.isBorderless, windowEvents};
    xcb_change_window_attributes(*_x, number(), XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    // An input shape of no rectangles lets the pointer through to whatever lies below, while the
    // window stays visible.
    if (traits.ignoresMouse && _x->hasExtension(xcb_shape_id))
        xcb_shape_rectangles(
            *_x, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, number(), 0, 0, 0, nullptr);
    introduceToWindowManager();
}

void X11Window::introduceToWindowManager()
{
    const std::string name = std::string(program_invocation_short_name) + '\0';
    // WM_CLASS holds two strings, instance and class, each with its own terminator. A program
    // called "player" gives "player\0player\0".
    _x->setText(number(), XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, name + name);
    _x->setWords(number(), _x->atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, {std::uint32_t(getpid())});
    _x->setWords(number(), _x->atom("WM_PROTOCOLS"), XCB_ATOM_ATOM, {_x->atom("WM_DELETE_WINDOW")});
    _x->setWords(number(), _x->atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM,
        {_x->atom(traits().isBorderless ? "_NET_WM_WINDOW_TYPE_POPUP_MENU" : "_NET_WM_WINDOW_TYPE_NORMAL")});
    _x->setWords(number(), _x->atom("XdndAware"), XCB_ATOM_ATOM, {xdndVersion});
}

void X11Window::setSizeHints()
{
    // The flag bits and word positions are those of WM_SIZE_HINTS, which is 18 words long; words
    // that aren't named stay zero.
    enum Flag { HasPosition = 1 << 2, HasMinimum = 1 << 4, HasMaximum = 1 << 5, HasGravity = 1 << 9 };
    enum Word { Flags = 0, MinimumWidth = 5, MinimumHeight, MaximumWidth, MaximumHeight, Gravity = 17, Count };
    // A window that can't be resized gets its present size as both minimum and maximum, so its
    // hints must be renewed whenever the frame changes.
    const DWSize size = traits().isResizable ? _minimumSize : frame().size;
    // A length of 120 at a scale of 1.5 gives 180 pixels, and a minimum size that was never set
    // gives 1 rather than 0.
    auto pixels
        = [this](double length) { return std::max<int>(saturatingCast<std::int16_t>(length * _x->scale()), 1); };
    std::vector<std::uint32_t> hints(Count);
    // The maximum words are filled in below either way, but count only when HasMaximum is set: 532
    // for a resizable window, 564 for a fixed one.
    hints[Flags] = HasPosition | HasMinimum | HasGravity | (traits().isResizable ? 0 : HasMaximum);
    hints[MinimumWidth] = hints[MaximumWidth] = pixels(size.width);
    hints[MinimumHeight] = hints[MaximumHeight] = pixels(size.height);
    // Our position is that of the contents, not of the decorations around them.
    hints[Gravity] = XCB_GRAVITY_STATIC;
    _x->setWords(number(), XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, hints);
}

void X11Window::applyFrame()
{
    // The hints go first, since a fixed window's old ones would still hold it to its old size when
    // the new one is asked for.
    setSizeHints();
    const auto [x, y] = _x->pixelsFromPoint(frame().origin);
    _pane->configure(DWRect(x, y, frame().width() * _x->scale(), frame().height() * _x->scale()).integral());
    _x->flush();
}

void X11Window::readFrame()
{
    const auto geometry = _x->reply(xcb_get_geometry_reply, xcb_get_geometry(*_x, number()));
    // A window's own geometry is relative to its parent, which may be a frame of the window
    // manager's, so the origin is translated to the root instead.
    const auto origin
        = _x->reply(xcb_translate_coordinates_reply, xcb_translate_coordinates(*_x, number(), _x->root(), 0, 0));
    if (geometry && origin)
        frameDidChange({_x->pointFromPixels(origin->dst_x, origin->dst_y),
            {geometry->width / _x->scale(), geometry->height / _x->scale()}});
}

std::shared_ptr<Pane> X11Window::makeChildPane()
{
    auto pane = std::make_shared<X11Pane>(_x, number());
    // The observer hears of the pane before the caller can use it, so it is known by the time
    // events for it arrive.
    _didMakePane(pane);
    return pane;
}

void X11Window::orderFront()
{
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(*_x, number(), XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_map_window(*_x, number());
    _x->flush();
}

void X11Window::didMap()
{
    // Set before takeFocus is called, which would otherwise only put the request off again. The
    // exchange below uses up the request, so a later map doesn't take the focus anew.
    _isMapped = true;
    // A window manager decides for itself whether a new window gets the focus.
    if (std::exchange(_takesFocusWhenMapped, false)
        && !_x->property(_x->root(), _x->atom("_NET_SUPPORTING_WM_CHECK")).type)
        takeFocus();
}

void X11Window::orderOut()
{
    // Cleared at once rather than on an event, so a takeFocus that follows waits for the next map.
    _isMapped = false;
    xcb_unmap_window(*_x, number());
    _x->flush();
}

void X11Window::setTitle(const std::string& title)
{
    for (xcb_atom_t property : {xcb_atom_t(XCB_ATOM_WM_NAME), _x->atom("_NET_WM_NAME")})
        _x->setText(number(), property, _x->atom("UTF8_STRING"), title);
}

void X11Window::setMinimumSize(DWSize size)
{
    _minimumSize = size;
    setSizeHints();
}

void X11Window::setAlpha(double alpha)
{
    // The property is a 32-bit fraction: 0 is clear, 4294967295 is opaque, and 0.5 comes to about
    // half of that.
    _x->setWords(number(), _x->atom("_NET_WM_WINDOW_OPACITY"), XCB_ATOM_CARDINAL,
        {saturatingCast<std::uint32_t>(alpha * UINT32_MAX)});
}

void X11Window::setCursor(CursorShape shape)
{
    xcb_cursor_context_t* theme = nullptr;

    // An unchanged shape stops here before a theme context is made, so this return has nothing to
    // free.
    if (std::exchange(_cursor, shape) == shape
        || xcb_cursor_context_new(*_x, const_cast<xcb_screen_t*>(&_x->screen()), &theme) < 0)
        return;
    const xcb_cursor_t cursor = xcb_cursor_load_cursor(theme, cursorNames[int(shape)]);
    xcb_change_window_attributes(*_x, number(), XCB_CW_CURSOR, &cursor);
    // The server keeps the cursor for as long as the window uses it; only our name for it goes.
    xcb_free_cursor(*_x, cursor);
    xcb_cursor_context_free(theme);
    _x->flush();
}

void X11Window::setParent(const ServerWindow& parent)
{
    _x->setWords(number(), XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, {parent.number()});
}

void X11Window::takeFocus()
{
    // X refuses the focus to a window that isn't viewable, so the request is remembered for
    // didMap.
    _takesFocusWhenMapped = !_isMapped;
    if (!_isMapped)
        return;
    xcb_set_input_focus(*_x, XCB_INPUT_FOCUS_POINTER_ROOT, number(), XCB_CURRENT_TIME);
    _x->flush();
}

Subscription X11Window::grabInput()
{
    // With owner events on, our own windows still get their events as usual, and those elsewhere
    // come to this window.
    _x->reply(xcb_grab_pointer_reply,
        xcb_grab_pointer(*_x, true, number(), pointerEvents, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE,
            XCB_NONE, XCB_CURRENT_TIME));
    _x->reply(xcb_grab_keyboard_reply,
        xcb_grab_keyboard(*_x, true, number(), XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    // Captures the connection and not the window, so the grab can be ended even after the window
    // is gone.
    return Subscription([x = _x] {
        xcb_ungrab_pointer(*x, XCB_CURRENT_TIME);
        xcb_ungrab_keyboard(*x, XCB_CURRENT_TIME);
        x->flush();
    });
}

} // namespace lumavex

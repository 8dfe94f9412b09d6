/*
 * Opens a connection to an X server, wraps its requests and brings its events to the main thread.
 * A reader thread blocks in XCB, queues each event under _mutex and signals a source on the main
 * run loop, which takes one event to a pass and calls the handler. awaitEvent can take an event
 * from the same queue out of turn. The destructor has to stop the source and the reader before it
 * disconnects.
 */
#include <lumavex/platform/window/x11/X11Connection.h>

#include <lumavex/platform/base/Numbers.h>
#include <lumavex/platform/base/Text.h>
#include <lumavex/platform/base/Value.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sys/socket.h>
#include <utility>
#include <xcb/shm.h>

namespace lumavex {
namespace {

constexpr std::uint8_t opaqueDepth = 24;
constexpr std::uint8_t translucentDepth = 32;

} // namespace

std::vector<std::uint32_t> X11Connection::Property::words() const
{
    // Only whole words count: 10 bytes give 2 words, and the last 2 bytes are dropped.
    std::vector<std::uint32_t> words(bytes.size() / sizeof(std::uint32_t));
    std::copy_n(bytes.data(), words.size() * sizeof(std::uint32_t), reinterpret_cast<std::uint8_t*>(words.data()));
    return words;
}

X11Connection::X11Connection(xcb_connection_t* connection, int screenNumber)
    : _connection(connection)
    , _screenNumber(screenNumber)
{
}

std::shared_ptr<X11Connection> X11Connection::open(const char* displayName)
{
    int screenNumber = 0;
    xcb_connection_t* raw = xcb_connect(displayName, &screenNumber);
    // Owned before the error check, because XCB returns an object even on failure, and that must
    // be disconnected too.
    std::shared_ptr<X11Connection> connection(new X11Connection(raw, screenNumber));
    if (xcb_connection_has_error(raw))
        return nullptr;
    const char* name = displayName ? displayName : std::getenv("DISPLAY");
    connection->_displayName = name ? name : "";
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(raw));
    // Steps to the preferred screen but never past the last one. This uses up the local number;
    // _screenNumber keeps the original.
    while (screens.rem > 1 && screenNumber-- > 0)
        xcb_screen_next(&screens);
    connection->_screen = screens.data;
    if (!connection->hasNativePixels())
        return nullptr;
    // The scale is read from a property of the root window, so _screen must be set by now.
    connection->_scale = connection->readScale();
    connection->_sharesMemory = connection->probeSharedMemory();
    return connection;
}

X11Connection::~X11Connection()
{
    if (_reader) {
        // The order matters. Invalidating the source keeps the handler from being called for a
        // connection that is going away, shutting down the socket's reading side makes
        // xcb_wait_for_event return null, and joining makes sure that the reader is done with the
        // connection before it is freed.
        _eventSource->invalidate();
        shutdown(xcb_get_file_descriptor(_connection), SHUT_RD);
        _reader->join();
    }
    xcb_disconnect(_connection);
}

bool X11Connection::hasNativePixels() const
{
    // With the lowest byte first, a pixel 0xAARRGGBB lies in memory as B, G, R, A.
    return _screen->root_depth == opaqueDepth
        && xcb_get_setup(_connection)->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
}

bool X11Connection::hasExtension(xcb_extension_t& extension) const
{
    const auto* data = xcb_get_extension_data(_connection, &extension);
    return data && data->present;
}

bool X11Connection::probeSharedMemory() const
{
    // Memory is shared by its descriptor, which needs version 1.2 and a local socket.
    sockaddr_storage address {};
    socklen_t length = sizeof address;
    // If this fails, the family stays 0, which isn't AF_UNIX, and memory isn't shared.
    getsockname(xcb_get_file_descriptor(_connection), reinterpret_cast<sockaddr*>(&address), &length);
    // The extension is checked before its first request, since XCB closes the connection on a
    // request for one that the server lacks.
    if (address.ss_family != AF_UNIX || !hasExtension(xcb_shm_id))
        return false;
    const auto version = reply(xcb_shm_query_version_reply, xcb_shm_query_version(_connection));
    // Pairs compare the major number first, so 2.0 passes and 1.1 doesn't.
    return version && std::pair<int, int>(version->major_version, version->minor_version) >= std::pair(1, 2);
}

double X11Connection::readScale() const
{
    constexpr std::string_view resolutionKey = "Xft.dpi:";
    constexpr double plainResolution = 96;
    constexpr int largestScale = 4;
    double scale = 1;
    const Data resources = property(root(), XCB_ATOM_RESOURCE_MANAGER).bytes;
    for (std::string_view line : split(resources.text(), '\n')) {
        // When several lines match, the last one counts. 192 gives a scale of 2.
        if (line.starts_with(resolutionKey))
            scale = Value(trimmed(line.substr(resolutionKey.size()))).doubleValue() / plainResolution;
    }
    if (const char* setting = std::getenv("LUMAVEX_SCALE"))
        scale = Value(setting).doubleValue();
    // Only whole scales from 1 to 4 come out: 120 dpi gives 1.25 and so 1, 144 gives 1.5 and so 2,
    // and a setting of 0 becomes 1.
    return std::clamp(saturatingCast<int>(std::round(scale)), 1, largestScale);
}

std::optional<xcb_visualid_t> X11Connection::translucentVisual()
{
    // A compositing manager owns a selection named after its screen, such as _NET_WM_CM_S0. With
    // no owner, alpha would not be blended.
    if (!ownerOf(atom("_NET_WM_CM_S" + std::to_string(_screenNumber))))
        return std::nullopt;
    for (auto depths = xcb_screen_allowed_depths_iterator(_screen); depths.rem; xcb_depth_next(&depths)) {
        if (depths.data->depth == translucentDepth && depths.data->visuals_len)
            return xcb_depth_visuals(depths.data)->visual_id;
    }
    return std::nullopt;
}

// The server carries out requests in order, so the reply to this small one shows that those before
// it are done. The focus itself is not used.
void X11Connection::synchronize() const { reply(xcb_get_input_focus_reply, xcb_get_input_focus(_connection)); }

xcb_atom_t X11Connection::atom(std::string_view name)
{
    // The lock is held during the round trip, so two threads don't ask for the same name. A failed
    // request is remembered as XCB_NONE.
    const std::scoped_lock lock(_mutex);
    if (const auto known = _atoms.find(name); known != _atoms.end())
        return known->second;
    const auto interned = reply(xcb_intern_atom_reply, xcb_intern_atom(_connection, false, name.size(), name.data()));
    return _atoms[std::string(name)] = interned ? interned->atom : XCB_NONE;
}

std::string X11Connection::nameOf(xcb_atom_t atom) const
{
    const auto name = reply(xcb_get_atom_name_reply, xcb_get_atom_name(_connection, atom));
    // The name has no terminating zero, so its length has to be given.
    return name ? std::string(xcb_get_atom_name_name(name.get()), name->name_len) : "";
}

xcb_window_t X11Connection::ownerOf(xcb_atom_t selection) const
{
    const auto found = reply(xcb_get_selection_owner_reply, xcb_get_selection_owner(_connection, selection));
    return found ? found->owner : XCB_NONE;
}

X11Connection::Property X11Connection::property(xcb_window_t window, xcb_atom_t name, bool deleting) const
{
    // The length is asked for in words, and this is the most whose size in bytes still fits a
    // signed 32-bit number. One request thus gets the whole property, which the server requires
    // before it honours `deleting`.
    constexpr std::uint32_t mostWords = INT32_MAX / sizeof(std::uint32_t);
    const auto found = reply(
        xcb_get_property_reply, xcb_get_property(_connection, deleting, window, name, XCB_ATOM_ANY, 0, mostWords));
    if (!found)
        return {};
    return {
        found->type, Data::copying(xcb_get_property_value(found.get()), xcb_get_property_value_length(found.get()))};
}

void X11Connection::setText(xcb_window_t window, xcb_atom_t name, xcb_atom_t type, std::string_view text) const
{
    // The 8 is the bits in an element, so the length counts bytes; setWords passes 32 and counts
    // words.
    xcb_change_property(_connection, XCB_PROP_MODE_REPLACE, window, name, type, 8, text.size(), text.data());
    flush();
}

void X11Connection::setWords(
    xcb_window_t window, xcb_atom_t name, xcb_atom_t type, const std::vector<std::uint32_t>& words) const
{
    xcb_change_property(_connection, XCB_PROP_MODE_REPLACE, window, name, type, 32, words.size(), words.data());
    flush();
}

void X11Connection::sendMessage(xcb_window_t window, std::string_view type, const std::array<std::uint32_t, 5>& words)
{
    xcb_client_message_event_t message {
        .response_type = XCB_CLIENT_MESSAGE, .format = 32, .window = window, .type = atom(type)};
    std::ranges::copy(words, message.data.data32);
    // With an empty event mask, the message goes to the client that created the window.
    xcb_send_event(_connection, false, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    flush();
}

xcb_point_t X11Connection::pixelsFromPoint(DWPoint point) const
{
    // Undoes pointFromPixels, so the origin is added before scaling. At scale 2 with origin (100,
    // 0), the point (10.3, 5) becomes pixel (220, 10). Rounding down rather than towards zero
    // keeps -0.5 in pixel -1.
    point = point + _globalOrigin;
    return {saturatingCast<std::int16_t>(std::floor(point.x * _scale)),
        saturatingCast<std::int16_t>(std::floor(point.y * _scale))};
}

std::vector<xcb_window_t> X11Connection::windowsAt(DWPoint point) const
{
    const auto [x, y] = pixelsFromPoint(point);
    std::vector<xcb_window_t> windows;
    // Each round asks for the child of `parent` under the same root position, and goes on inside
    // it. It ends at a window with no child there, or when a request fails, as when a window has
    // just gone; what was found so far is returned.
    for (xcb_window_t parent = root();; parent = windows.back()) {
        const auto found
            = reply(xcb_translate_coordinates_reply, xcb_translate_coordinates(_connection, root(), parent, x, y));
        if (!found || !found->child)
            return windows;
        windows.push_back(found->child);
    }
}

void X11Connection::startEvents(std::function<void(const xcb_generic_event_t&)> handler, std::function<void()> lost)
{
    // The source has to exist before the reader starts, because readEvents signals it without a
    // check.
    _eventSource = std::make_shared<SignalledSource>([this, handler = std::move(handler), lost = std::move(lost)] {
        // A wait of 0 only looks at the queue, so the main thread never blocks here.
        const Event event = awaitEvent([](const auto&) { return true; }, 0);
        if (!event) {
            if (_hasEnded && !std::exchange(_hasToldOfLoss, true) && lost)
                lost();
            return;
        }
        // One to a pass, and asked for beforehand: the handler may run a loop of its own, or end the connection.
        _eventSource->signal();
        handler(*event);
    });
    ZKRunLoop::mainRunLoop()->add(_eventSource, ZKRunLoopCommonModes);
    _reader = ZKThread::start("X11 events", [this] { readEvents(); });
}

void X11Connection::readEvents()
{
    while (Event event {xcb_wait_for_event(_connection)}) {
        // Queued before anyone is woken, so that both a waiting awaitEvent and the main loop can
        // find it.
        enqueue(std::move(event));
        _eventArrived.notify_all();
        _eventSource->signal();
    }
    // XCB gives no more events only once the connection has failed for good. When it is ours that
    // ends it, the source has been invalidated, and the signal goes nowhere.
    _hasEnded = true;
    // Comes after the flag is set, so that the pass it brings about can see that the connection
    // has ended.
    _eventSource->signal();
}

void X11Connection::enqueue(Event event)
{
    const std::scoped_lock lock(_mutex);
    // A busy main thread wants to know where the pointer is, not everywhere that it has been.
    if (!_events.empty() && kindOf(*event) == XCB_MOTION_NOTIFY && kindOf(*_events.back()) == XCB_MOTION_NOTIFY)
        _events.pop_back();
    _events.push_back(std::move(event));
}

X11Connection::Event X11Connection::awaitEvent(const EventTest& test, double seconds)
{
    // The test runs with _mutex held, so it must not call atom() or awaitEvent, which lock it
    // again.
    std::unique_lock lock(_mutex);
    auto found = _events.end();
    // Searches afresh after each wake, since the queue may have changed while the lock was
    // released. The last search is made under the lock, so `found` is still good below.
    auto isThere = [&] {
        found = std::ranges::find_if(_events, [&](const Event& event) { return test(*event); });
        return found != _events.end();
    };
    if (!isThere() && !(seconds > 0 && _eventArrived.wait_for(lock, std::chrono::duration<double>(seconds), isThere)))
        return nullptr;
    Event event = std::move(*found);
    // Events that failed the test stay queued in their order for the handler.
    _events.erase(found);
    return event;
}

} // namespace lumavex

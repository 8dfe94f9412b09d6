#pragma once

#include <lumavex/platform/base/Data.h>
#include <lumavex/platform/base/Geometry.h>
#include <lumavex/platform/base/RunLoopSource.h>
#include <lumavex/platform/base/ZKThread.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <map>
#include <xcb/xcb.h>

namespace lumavex {

template <auto release>
struct ReleasedBy {
    void operator()(auto* object) const { release(object); }
};

/// Owns what XCB allocates: a reply or an event.
template <class T>
using XcbPtr = std::unique_ptr<T, ReleasedBy<std::free>>;

[[nodiscard]] inline int kindOf(const xcb_generic_event_t& event)
{
    constexpr int sentByClient = 0x80;
    return event.response_type & ~sentByClient;
}

template <class Event>
[[nodiscard]] const Event& eventAs(const xcb_generic_event_t& event)
{
    return reinterpret_cast<const Event&>(event);
}

/// A connection to an X server. Any thread may send requests; events are handled on the main thread.
///
/// A thread of its own reads the events, because a thread that waits for a reply takes them off
/// the socket too, and a run loop that watched the socket would sleep through those.
class X11Connection {
public:
    using Event = XcbPtr<xcb_generic_event_t>;
    using EventTest = std::function<bool(const xcb_generic_event_t&)>;

    struct Property {
        xcb_atom_t type = XCB_NONE;
        Data bytes;

        [[nodiscard]] std::vector<std::uint32_t> words() const;
    };

    /// Null when the server can't be reached, or its pixels aren't 32-bit BGRA.
    [[nodiscard]] static std::shared_ptr<X11Connection> open(const char* displayName);
    ~X11Connection();

    operator xcb_connection_t*() const { return _connection; }
    [[nodiscard]] const xcb_screen_t& screen() const { return *_screen; }
    [[nodiscard]] xcb_window_t root() const { return _screen->root; }
    /// Pixels to the point: LUMAVEX_SCALE, or else what the desktop's font resolution suggests.
    [[nodiscard]] double scale() const { return _scale; }
    [[nodiscard]] bool sharesMemory() const { return _sharesMemory; }
    [[nodiscard]] bool hasExtension(xcb_extension_t& extension) const;
    /// The visual with an alpha channel, if a compositing manager is there to honour it.
    [[nodiscard]] std::optional<xcb_visualid_t> translucentVisual();

    /// Waits for a reply, which is null on failure.
    template <class Reply, class Cookie>
    XcbPtr<Reply> reply(Reply* (*await)(xcb_connection_t*, Cookie, xcb_generic_error_t**), Cookie cookie) const
    {
        return XcbPtr<Reply>(await(_connection, cookie, nullptr));
    }
    void flush() const { xcb_flush(_connection); }
    /// Waits until the server has carried out everything so far.
    void synchronize() const;

    [[nodiscard]] xcb_atom_t atom(std::string_view name);
    [[nodiscard]] std::string nameOf(xcb_atom_t atom) const;
    [[nodiscard]] xcb_window_t ownerOf(xcb_atom_t selection) const;
    [[nodiscard]] Property property(xcb_window_t window, xcb_atom_t name, bool deleting = false) const;
    void setText(xcb_window_t window, xcb_atom_t name, xcb_atom_t type, std::string_view text) const;
    void setWords(xcb_window_t window, xcb_atom_t name, xcb_atom_t type, const std::vector<std::uint32_t>& words) const;
    void sendMessage(xcb_window_t window, std::string_view type, const std::array<std::uint32_t, 5>& words);
    /// The windows under a point in global coordinates, from the outermost inwards.
    [[nodiscard]] std::vector<xcb_window_t> windowsAt(DWPoint point) const;
    /// Global coordinates start at the main display, which may be anywhere in the root window.
    void setGlobalOrigin(DWPoint originInRoot) { _globalOrigin = originInRoot; }
    [[nodiscard]] DWPoint pointFromPixels(int x, int y) const
    {
        return DWPoint {x / _scale, y / _scale} - _globalOrigin;
    }
    [[nodiscard]] xcb_point_t pixelsFromPoint(DWPoint point) const;

    /// The display's name as it was given, or as DISPLAY gave it.
    [[nodiscard]] const std::string& displayName() const { return _displayName; }

    /// Starts to read events, and to give them to `handler` on the main run loop. Once the connection is
    /// lost, because the server has ended or has closed it, `lost` is called there, once, after the
    /// events that came before.
    void startEvents(std::function<void(const xcb_generic_event_t&)> handler, std::function<void()> lost = {});
    /// Takes the first event that passes the test, out of turn. Null when none comes in time.
    [[nodiscard]] Event awaitEvent(const EventTest& test, double seconds);
    /// The same for the first event of one kind that passes the test, which sees it as that kind.
    template <class Kind, class Test>
    [[nodiscard]] Event awaitEvent(int kind, const Test& test, double seconds)
    {
        return awaitEvent(
            [&](const xcb_generic_event_t& event) { return kindOf(event) == kind && test(eventAs<Kind>(event)); },
            seconds);
    }

private:
    X11Connection(xcb_connection_t* connection, int screenNumber);

    [[nodiscard]] bool hasNativePixels() const;
    [[nodiscard]] bool probeSharedMemory() const;
    [[nodiscard]] double readScale() const;
    void readEvents();
    void enqueue(Event event);

    xcb_connection_t* const _connection;
    const int _screenNumber;
    std::string _displayName;
    const xcb_screen_t* _screen = nullptr;
    double _scale = 1;
    DWPoint _globalOrigin;
    bool _sharesMemory = false;
    std::shared_ptr<ZKThread> _reader;
    std::shared_ptr<SignalledSource> _eventSource;
    /// Set by the reader once the server has gone; the main thread tells of it once.
    std::atomic<bool> _hasEnded = false;
    bool _hasToldOfLoss = false;

    std::mutex _mutex;
    std::condition_variable _eventArrived;
    std::deque<Event> _events;
    std::map<std::string, xcb_atom_t, std::less<>> _atoms;
};

} // namespace lumavex

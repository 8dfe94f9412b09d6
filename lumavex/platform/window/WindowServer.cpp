/*
 * Chooses the process's window server and keeps track of the windows and surfaces of each server.
 * The first use tries an X server and falls back on one in memory, unless another has been
 * installed. New windows and surfaces are entered in tables of weak pointers, which serve to look
 * them up and, when updates are let through again, to flush the surfaces.
 */
#include <lumavex/platform/window/WindowServer.h>

#include <lumavex/platform/window/MemoryWindowServer.h>
#include <lumavex/platform/window/x11/X11WindowServer.h>

namespace lumavex {
namespace {

struct SharedServer {
    std::mutex mutex;
    std::shared_ptr<WindowServer> server;
    // Atomic, and not guarded by `mutex`, because shared() holds that while it constructs a
    // server, and the constructor takes an ID.
    std::atomic<std::uint32_t> lastConnectionID = 0;
};

/// Never destroyed: renderers' threads may still be drawing while the process exits.
SharedServer& sharedServer()
{
    static auto& state = *new SharedServer;
    return state;
}

std::shared_ptr<WindowServer> exchangeSharedServer(std::shared_ptr<WindowServer> server)
{
    const std::scoped_lock lock(sharedServer().mutex);
    // The old server is handed back, not dropped here, so that if this was its last reference its
    // destructor runs after the lock is released.
    return std::exchange(sharedServer().server, std::move(server));
}

template <class Key, class T>
void enter(std::map<Key, std::weak_ptr<T>>& table, Key key, const std::shared_ptr<T>& object)
{
    // Sweeping at each entry keeps the table from filling with dead objects. A key that is used
    // again, as a freed pane's address can be, gets its entry replaced.
    std::erase_if(table, [](const auto& entry) { return entry.second.expired(); });
    table[key] = object;
}

template <class Key, class T>
std::shared_ptr<T> lookUp(const std::map<Key, std::weak_ptr<T>>& table, Key key)
{
    const auto found = table.find(key);
    return found == table.end() ? nullptr : found->second.lock();
}

} // namespace

WindowServer::WindowServer(double scale)
    : _connectionID(++sharedServer().lastConnectionID)
    , _scale(scale)
{
}

std::shared_ptr<WindowServer> WindowServer::shared()
{
    auto& state = sharedServer();
    // Held while connecting, so that threads that come together get the same server. Nothing that
    // runs during the connection may call shared(), as the mutex isn't recursive.
    const std::scoped_lock lock(state.mutex);
    if (!state.server)
        state.server = connectToXServer();
    if (!state.server)
        state.server = std::make_shared<MemoryWindowServer>();
    return state.server;
}

Subscription WindowServer::install(std::shared_ptr<WindowServer> server)
{
    // Nested installs must end in the reverse order, as each puts back what it found. If that was
    // null, the next shared() connects anew.
    return Subscription([previous = exchangeSharedServer(std::move(server))] { exchangeSharedServer(previous); });
}

std::shared_ptr<ServerWindow> WindowServer::windowWithNumber(std::uint32_t number) const
{
    const std::scoped_lock lock(_mutex);
    return lookUp(_windows, number);
}

Subscription WindowServer::disableUpdates()
{
    ++_updateHolds;
    // Holds may overlap: with two of them the count goes 2, 1, 0, and only the one that reaches 0
    // flushes. The captured pointer keeps the server alive until then.
    return Subscription([server = shared_from_this()] {
        if (--server->_updateHolds == 0)
            server->flushSurfaces();
    });
}

std::shared_ptr<ServerWindow> WindowServer::createWindow(const DWRect& frame, const WindowTraits& traits)
{
    auto window = makeWindow(traits);
    window->setFrame(frame);
    // Locked only now, because making the window also makes its buffer's surface, and
    // makeSurface() takes the same mutex.
    const std::scoped_lock lock(_mutex);
    enter(_windows, window->number(), window);
    return window;
}

std::shared_ptr<WindowSurface> WindowServer::surfaceOfPane(const Pane* pane) const
{
    const std::scoped_lock lock(_mutex);
    return lookUp(_surfaces, pane);
}

std::shared_ptr<WindowSurface> WindowServer::makeSurface(std::shared_ptr<Pane> pane)
{
    // Read before the pane is moved into the surface, which leaves `pane` null.
    const Pane* key = pane.get();
    auto surface = std::make_shared<WindowSurface>(shared_from_this(), std::move(pane));
    const std::scoped_lock lock(_mutex);
    enter<const Pane*>(_surfaces, key, surface);
    return surface;
}

void WindowServer::flushSurfaces()
{
    std::unique_lock lock(_mutex);
    // The surfaces are flushed from a copy, with the mutex free, so that a flush can look up or
    // add surfaces without a deadlock. One that goes away in the meantime is skipped.
    const auto surfaces = _surfaces;
    lock.unlock();
    for (const auto& entry : surfaces) {
        if (const auto surface = entry.second.lock())
            surface->flush();
    }
}

std::shared_ptr<ServerWindow> DWSFindWindow(std::uint32_t connectionID, std::uint32_t windowNumber)
{
    const auto server = WindowServer::shared();
    // A lost connection also reports 0, so without the first test an ID of 0 would match a server
    // that has lost its display.
    return connectionID && server->connectionID() == connectionID ? server->windowWithNumber(windowNumber) : nullptr;
}

} // namespace lumavex

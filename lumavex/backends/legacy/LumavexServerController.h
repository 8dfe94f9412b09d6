#pragma once

#include <lumavex/platform/base/Subscription.h>
#include <lumavex/protocol/WireTypes.h>

#include <map>
#include <mutex>

namespace lumavex {

class DispatchQueue;
class SharedMemory;

/// Posted without a sender, on the main thread, when a running server has been lost.
inline constexpr std::string_view LumavexServerDidDieNotification = "LumavexServerDidDieNotification";
inline constexpr std::string_view LumavexServerDidDieProcessIDKey = "LumavexServerDidDieProcessIDKey";

/// The process's connection to LumavexServer, and its table of the objects that stand for the server's.
/// It starts the server on first use, and another on the next use after that one has died. Proxies of
/// a dead server mean nothing to its successors. Any thread may use it.
class LumavexServerController {
public:
    [[nodiscard]] static LumavexServerController& sharedServerController();

    /// One use of the server, until the subscription ends. If the server can't be started, that is
    /// logged and calls fail.
    Subscription startUsingServer();
    /// Where routines are to be sent now; the null right without a server.
    [[nodiscard]] MachRight serverMachPort() const;
    /// 0 without a server.
    [[nodiscard]] int serverProcessIdentifier() const;
    /// Why the server couldn't be started the last time that it was tried, in words; null once it is running.
    [[nodiscard]] std::shared_ptr<ZKError> startFailure() const;
    /// `errServerDied` in place of the failure to reach a server, when `port` was a server's that has
    /// gone or there is no server because the last one died; else `status` as it is.
    [[nodiscard]] Errstat namingALostServer(Errstat status, const MachRight& port) const;
    /// Whether the proxy was made by a server that has died since, whose successor doesn't know it.
    [[nodiscard]] bool isOfLostServer(wire::Proxy proxy) const;
    /// Sends everybody's routines to `port` until the subscription ends or the server is lost.
    Subscription changeServerPort(const MachRight& port);

    /// Lets go of the running server, and has later uses start that program instead.
    void setServiceName(std::string_view name);

    /// The table holds its objects weakly, and ignores proxy 0.
    void addObjectToObjectList(wire::Proxy proxy, const std::shared_ptr<ZKObject>& object);
    /// Leaves alone an entry that another object has taken over. For destructors too.
    void removeObjectFromObjectList(wire::Proxy proxy, const ZKObject* object);
    [[nodiscard]] std::shared_ptr<ZKObject> objectForProxy(wire::Proxy proxy) const;

    /// The one object for a proxy that came in a reply, whose reference this takes over. If there is
    /// none yet, `make` gives one that will release the proxy when it goes. Null for proxy 0.
    template <class Make>
    [[nodiscard]] auto adoptProxy(wire::Proxy proxy, Make make)
    {
        return std::dynamic_pointer_cast<typename decltype(make())::element_type>(findOrInsert(proxy, make));
    }

private:
    struct Connection;
    struct Entry {
        std::weak_ptr<ZKObject> object;
        const ZKObject* address = nullptr;
    };

    LumavexServerController();
    std::shared_ptr<ZKObject> findOrInsert(wire::Proxy proxy, const std::function<std::shared_ptr<ZKObject>()>& make);
    void stopUsingServer();

    // These run on the server queue.
    bool initializeServer();
    void unhookServerIfDead();
    void unhookServer();

    const std::shared_ptr<DispatchQueue> _serverQueue;
    std::string _serviceName;
    std::unique_ptr<Connection> _connection;
    std::shared_ptr<SharedMemory> _proxyCounter;

    /// Held while an object is made for a proxy, so that two threads don't both make one.
    std::recursive_mutex _adoptionMutex;

    /// Guards the fields from here on.
    mutable std::mutex _mutex;
    MachRight _serverPort;
    MachRight _temporaryPort;
    int _serverProcessIdentifier = 0;
    std::shared_ptr<ZKError> _startFailure;
    /// Since the server died, until another starts.
    bool _hasLostServer = false;
    /// The servers take their proxies from one counter, so those of the running one begin here.
    wire::Proxy _firstProxyOfServer = 1;
    std::map<wire::Proxy, Entry> _objectList;
};

} // namespace lumavex

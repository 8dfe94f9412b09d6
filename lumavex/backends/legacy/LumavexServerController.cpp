/*
 * Starts the server process, shares it among callers and notices when it has died. A caller takes
 * a Subscription from startUsingServer, sends requests to serverMachPort and drops the
 * Subscription to end its use. Once constructed, the connection, service name and proxy counter
 * are touched only on the serial _serverQueue; the port, process number, failure state and object
 * list are guarded by _mutex, so they can be read without waiting for a start. The object list
 * leads from a proxy to its living local object.
 */
#include <lumavex/backends/legacy/LumavexServerController.h>

#include <lumavex/Utilities/LVRuntime.h>
#include <lumavex/backends/legacy/LVDelegateController.h>
#include <lumavex/backends/legacy/LVNotificationController.h>
#include <lumavex/movie/MovieBackends.h>
#include <lumavex/platform/base/DispatchQueue.h>
#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/base/Log.h>
#include <lumavex/platform/base/SharedMemory.h>
#include <lumavex/platform/base/ZKNotificationCenter.h>
#include <lumavex/platform/ipc/KonveyConnection.h>
#include <lumavex/protocol/Handshake.h>
#include <lumavex/protocol/Routines.h>

#include <cerrno>

namespace lumavex {
namespace {

constexpr int errNoServer = 5;

void postServerDiedNotification(int processIdentifier)
{
    // Asynchronous because unhookServerIfDead still holds _mutex at this point; an observer called
    // directly could deadlock by asking the controller for its port.
    DispatchQueue::main()->async([processIdentifier] {
        ZKNotificationCenter::defaultCenter().postNotificationName(
            LumavexServerDidDieNotification, nullptr, {{LumavexServerDidDieProcessIDKey, processIdentifier}});
    });
}

} // namespace

struct LumavexServerController::Connection {
    std::unique_ptr<KonveyConnection> konvey;
    MachRight serverPort;
    std::unique_ptr<PortListener> delegateListener;
    std::unique_ptr<PortListener> notificationListener;
};

LumavexServerController::LumavexServerController()
    : _serverQueue(DispatchQueue::serial("org.lumavex.lumavex64.server"))
    , _serviceName(handshake::serviceName)
{
}

LumavexServerController& LumavexServerController::sharedServerController()
{
    // Never destroyed: objects may let go of their proxies while the process exits.
    static auto& controller = *new LumavexServerController;
    static std::atomic_flag hasReadSetting;
    // The flag is set before the setting is read, so a nested call made during startUsingServer
    // passes straight through.
    if (!hasReadSetting.test() && !hasReadSetting.test_and_set()) {
        bool quitsWhenNotNeeded = true;
        LVDebugSettingGetKeyAsBOOL("LumavexServerQuitWhenNotNeeded", &quitsWhenNotNeeded, true);
        if (!quitsWhenNotNeeded) {
            // Never deleted, so its stopUsingServer never runs and the server isn't told that this
            // use has ended.
            [[maybe_unused]] static auto* ownUse = new Subscription(controller.startUsingServer());
        }
    }
    return controller;
}

Subscription LumavexServerController::startUsingServer()
{
    bool didStart = false;
    _serverQueue->sync([&] {
        // A dead server is dropped first, so the same call goes on to start a new one. A fresh
        // server gets startServer in place of beginTransaction.
        unhookServerIfDead();
        if (_connection)
            _connection->konvey->sendMessage({{handshake::beginTransaction, true}});
        else
            didStart = initializeServer();
    });
    // Made even if the start failed; stopUsingServer then finds no connection and sends nothing.
    Subscription use([this] { stopUsingServer(); });
    // Posted outside the queue's block, since an observer that takes its own use would wait
    // forever inside it.
    if (didStart)
        ZKNotificationCenter::defaultCenter().postNotificationName(LumavexServerDidStartNotification, nullptr);
    return use;
}

void LumavexServerController::stopUsingServer()
{
    // Waits on the serial queue, so a use must not be dropped from a block running there.
    _serverQueue->sync([this] {
        if (_connection)
            _connection->konvey->sendMessage({{handshake::endTransaction, true}});
    });
}

bool LumavexServerController::initializeServer()
{
    // Kept from one server to the next, so proxy numbers go on rising and isOfLostServer can tell
    // old ones by comparison.
    if (!_proxyCounter)
        _proxyCounter = SharedMemory::create(sizeof(wire::Proxy));
    auto delegate = MachPort::allocate();
    auto notifications = MachPort::allocate();
    Dictionary request {{handshake::startServer, true}, {handshake::delegatePort, konveyValueWithRight(delegate.right)},
        {handshake::notificationPort, konveyValueWithRight(notifications.right)},
        {handshake::proxyCounter, konveyValueWithRight(MachRight::memoryEntry(_proxyCounter))}};

    std::shared_ptr<ZKError> error;
    auto konvey = KonveyConnection::create(
        _serviceName, [this] { _serverQueue->async([this] { unhookServerIfDead(); }); }, &error);
    auto reply = konvey ? konvey->sendMessageWithReplySync(request, &error) : std::nullopt;
    MachRight serverPort = reply ? konveyRightInValue((*reply)[handshake::serverPort]) : MachRight();
    if (!serverPort) {
        logLine(error ? "Failed to communicate with lumavexserver: " + error->localizedDescription()
                      : "Lumavex got reply from LumavexServer but contained no valid server mach_port.");
        logLine(formatString("Failed to initializeServer(), returned %d", errNoServer));
        std::string reason = error ? error->localizedDescription() : "it gave no port to send requests to";
        if (!reason.ends_with('.'))
            reason += '.';
        // A server that was started but never answered has died, and the calls that fail for it say so.
        std::scoped_lock lock(_mutex);
        _startFailure = ZKError::errorWithDomain(ZKErrstatErrorDomain, errSendInvalidDestination,
            {{ZKLocalizedDescriptionKey, "The movie server couldn't be started: " + reason}});
        // Only a connection that opened and then gave no reply counts as a lost server, not a
        // failure to connect or a reply without a port.
        _hasLostServer = konvey && !reply;
        return false;
    }

    konvey->sendMessage({{handshake::boost, true}});
    // The name only labels the server's log; a server that has gone is announced by the connection.
    std::ignore = routine::setParentAppName(serverPort, program_invocation_short_name);
    {
        std::scoped_lock lock(_mutex);
        _serverPort = serverPort;
        _serverProcessIdentifier = konvey->processIdentifier();
        _startFailure = nullptr;
        _hasLostServer = false;
        // With the counter at 40, this server's proxies start at 41, and isOfLostServer takes 1 to
        // 40 for older ones.
        _firstProxyOfServer = std::atomic_ref(*reinterpret_cast<wire::Proxy*>(_proxyCounter->bytes().data())) + 1;
    }
    _connection = std::make_unique<Connection>(std::move(konvey), serverPort,
        LVDelegateController::sharedDelegateController().listenOnDelegatePort(std::move(delegate.port)),
        LVNotificationController::listenOnNotificationPort(std::move(notifications.port)));
    return true;
}

void LumavexServerController::unhookServerIfDead()
{
    if (!_connection || (_connection->konvey->isAlive() && !_connection->serverPort.isDead()))
        return;
    // Read now, since unhookServer destroys the connection. That call also locks _mutex itself, so
    // the lock below has to wait until it returns.
    int processIdentifier = _connection->konvey->processIdentifier();
    unhookServer();
    std::scoped_lock lock(_mutex);
    _hasLostServer = true;
    postServerDiedNotification(processIdentifier);
}

// Must run on _serverQueue. Sets no lost-server flag and posts nothing, so a change of service
// name isn't reported as a death. The list is cleared because its proxies belong to the server
// being dropped; the objects live on with their owners.
void LumavexServerController::unhookServer()
{
    _connection = nullptr;
    std::scoped_lock lock(_mutex);
    _serverPort = _temporaryPort = {};
    _serverProcessIdentifier = 0;
    _objectList.clear();
}

void LumavexServerController::setServiceName(std::string_view name)
{
    _serverQueue->sync([&] {
        unhookServer();
        _serviceName = name;
    });
}

MachRight LumavexServerController::serverMachPort() const
{
    std::scoped_lock lock(_mutex);
    return _temporaryPort ? _temporaryPort : _serverPort;
}

int LumavexServerController::serverProcessIdentifier() const
{
    std::scoped_lock lock(_mutex);
    return _serverProcessIdentifier;
}

std::shared_ptr<ZKError> LumavexServerController::startFailure() const
{
    std::scoped_lock lock(_mutex);
    return _startFailure;
}

Errstat LumavexServerController::namingALostServer(Errstat status, const MachRight& port) const
{
    bool isUnreached = status == errSendInvalidDestination || status == errReceivePortDied || status == errServerDied;
    if (!isUnreached)
        return status;
    std::scoped_lock lock(_mutex);
    // A real port means there was a server to lose. With a null port, the status changes only if a
    // server was lost earlier; otherwise it stays as it came.
    return port || _hasLostServer ? errServerDied : status;
}

bool LumavexServerController::isOfLostServer(wire::Proxy proxy) const
{
    std::scoped_lock lock(_mutex);
    return proxy != 0 && _serverPort && proxy < _firstProxyOfServer;
}

Subscription LumavexServerController::changeServerPort(const MachRight& port)
{
    std::scoped_lock lock(_mutex);
    if (!_serverPort || port.isDead())
        return {};
    _temporaryPort = port;
    return Subscription([this, port] {
        std::scoped_lock lock(_mutex);
        // If port A is replaced by B, dropping A's subscription leaves B in place; dropping B's
        // goes back to the server's own port, not to A.
        if (_temporaryPort == port)
            _temporaryPort = {};
    });
}

void LumavexServerController::addObjectToObjectList(wire::Proxy proxy, const std::shared_ptr<ZKObject>& object)
{
    std::scoped_lock lock(_mutex);
    if (proxy != 0 && object)
        _objectList[proxy] = {object, object.get()};
}

void LumavexServerController::removeObjectFromObjectList(wire::Proxy proxy, const ZKObject* object)
{
    std::scoped_lock lock(_mutex);
    auto entry = _objectList.find(proxy);
    // An object being destroyed may find a newer living one under its proxy; that one has another
    // address and keeps its entry.
    if (entry != _objectList.end() && (entry->second.address == object || entry->second.object.expired()))
        _objectList.erase(entry);
}

std::shared_ptr<ZKObject> LumavexServerController::objectForProxy(wire::Proxy proxy) const
{
    std::scoped_lock lock(_mutex);
    auto entry = _objectList.find(proxy);
    return entry == _objectList.end() ? nullptr : entry->second.object.lock();
}

std::shared_ptr<ZKObject> LumavexServerController::findOrInsert(
    wire::Proxy proxy, const std::function<std::shared_ptr<ZKObject>()>& make)
{
    if (proxy == 0)
        return nullptr;
    // Held across the search, the making and the adding, so two threads with the same proxy can't
    // each make an object. It is separate from _mutex, which the calls inside lock for themselves.
    std::unique_lock lock(_adoptionMutex);
    auto object = objectForProxy(proxy);
    if (!object) {
        object = make();
        if (object) {
            addObjectToObjectList(proxy, object);
            return object;
        }
    }
    // Reached when a living object was found or make() gave null; a new object has taken over the
    // reference and returned above. Unlocking first keeps other adoptions from waiting on the
    // server.
    lock.unlock();
    // The reference is one too many; a server that has gone holds none.
    std::ignore = routine::releaseProxy(serverMachPort(), proxy);
    return object;
}

} // namespace lumavex

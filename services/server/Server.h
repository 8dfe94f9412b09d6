#pragma once

#include <lumavex/platform/ipc/MachPort.h>
#include <lumavex/protocol/DelegateCall.h>
#include <services/server/Dispatcher.h>

namespace lumavex {

/// The frame of LumavexServer: its one client, the objects that this holds, and the loop that serves
/// its requests in the order of their arrival. All of it belongs to the main thread.
///
/// By itself it serves the routines that concern any object's lifetime, identity and delegate.
class Server {
public:
    Server();
    Server(const Server&) = delete;
    ~Server();

    [[nodiscard]] Dispatcher& dispatcher() { return _dispatcher; }
    [[nodiscard]] ObjectTable& objects() { return _objects; }

    /// Serves the client until it has gone, and answers the process's exit status.
    [[nodiscard]] int run();

    /// Has the client post a notification for the object; nothing happens if it doesn't hold the object.
    void postNotification(ServerObject& object, std::string_view name, const Dictionary& userInfo = {});

    /// Asks the movie's delegate, if it takes such questions, and waits; the token and the movie are
    /// filled in here. So that the delegate can call back, requests are served meanwhile: the movie
    /// may have changed by the time this returns. A question that one of those asks gets its default.
    DelegateAnswer askDelegate(ServerObject& movie, DelegateQuestion question);

    /// From now on the server's log lines name the program that it serves; none, or an empty name, names none.
    void setClientName(const std::optional<std::string>& name);

private:
    void bindObjectRoutines();
    Dictionary handleKonveyMessage(const Dictionary& message);
    void serveNextRequest();
    void serveRequestsUntilReadable(const MachPort& port);

    ObjectTable _objects;
    Dispatcher _dispatcher {_objects};
    MachPort::Ends _requests;
    MachRight _delegatePort;
    MachRight _notificationPort;
    bool _isAskingDelegate = false;
};

} // namespace lumavex

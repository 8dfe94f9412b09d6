#include <services/server/Server.h>

#include <lumavex/platform/base/Log.h>
#include <lumavex/platform/base/RunLoopSource.h>
#include <lumavex/platform/base/ZKRunLoop.h>
#include <lumavex/platform/ipc/KonveyService.h>
#include <lumavex/protocol/Handshake.h>
#include <lumavex/protocol/NotificationMessage.h>

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace lumavex {

Server::Server()
    : _requests(MachPort::allocate())
{
    bindObjectRoutines();
}

Server::~Server() { _objects.clear(); }

void Server::bindObjectRoutines()
{
    _dispatcher.on(routine::releaseProxy, [this](ServerObject& object) { _objects.release(object); });
    _dispatcher.on(routine::invalidate, &ServerObject::invalidate);
    _dispatcher.on(
        routine::isEqualToObject, [](ServerObject& object, ServerObject& other) { return object.isEqual(other); });
    _dispatcher.on(routine::setDelegate, [](ServerObject& movie, std::int64_t token, std::int64_t mask) {
        movie.setDelegate({token, mask});
        return 1;
    });

    // Nothing to do: whatever the client holds is observed, and a child shares its parent's sandbox.
    _dispatcher.on(routine::observeProxy, [](wire::Proxy) { });
    _dispatcher.on(routine::unobserveProxy, [](wire::Proxy) { });
    _dispatcher.on(routine::sendSandboxExtension, [](const Data&) { });
    _dispatcher.on(routine::releaseSandboxExtension, [](const Data&) { });
    _dispatcher.on(routine::setParentAppName, [this](const wire::Text& name) { setClientName(name); });
}

void Server::setClientName(const std::optional<std::string>& name)
{
    std::string logName = program_invocation_short_name;
    if (name && !name->empty())
        logName += " for " + *name;
    // A name is the client's to choose, but not the lines that it ends up in.
    std::ranges::replace_if(logName, [](unsigned char each) { return each < ' ' || each == 0x7F; }, '?');
    setLogName(std::move(logName));
}

int Server::run()
{
    auto source = std::make_shared<DescriptorSource>(_requests.port.descriptor(), [this] { serveNextRequest(); });
    ZKRunLoop::mainRunLoop()->add(source);
    int status = runKonveyService([this](const Dictionary& message) { return handleKonveyMessage(message); });
    source->invalidate();
    return status;
}

Dictionary Server::handleKonveyMessage(const Dictionary& message)
{
    // Transactions aren't counted, as the server stays for as long as its client does.
    if (!message[handshake::startServer].boolValue())
        return {};
    auto counter = konveyRightInValue(message[handshake::proxyCounter]).map(sizeof(wire::Proxy), true);
    if (!counter)
        return {};
    _objects.shareCounter(counter);
    _delegatePort = konveyRightInValue(message[handshake::delegatePort]);
    _notificationPort = konveyRightInValue(message[handshake::notificationPort]);
    return {{handshake::serverPort, konveyValueWithRight(_requests.right)}};
}

void Server::serveNextRequest()
{
    MachMessage request;
    if (_requests.port.receive(request) == noErr)
        _dispatcher.serve(request);
}

void Server::postNotification(ServerObject& object, std::string_view name, const Dictionary& userInfo)
{
    auto message = object.proxy() != 0 ? NotificationMessage::encode(object.proxy(), name, userInfo) : std::nullopt;
    if (message && machSend(_notificationPort, *message) == noErr)
        std::ignore = _objects.retain(shared(&object));
}

DelegateAnswer Server::askDelegate(ServerObject& movie, DelegateQuestion question)
{
    if (_isAskingDelegate || !(movie.delegate().mask & std::int64_t(question.type)))
        return DelegateAnswer::defaultFor(question.type);
    question.token = movie.delegate().token;
    question.movie = movie.proxy();

    // The temporary port is the usual queue, so no request is overtaken or lost when the client switches.
    DelegateCall call(question);
    auto [replyPort, replyRight] = MachPort::allocate();
    if (replyPort && machSend(_delegatePort, call.request(_requests.right), std::exchange(replyRight, {})) == noErr) {
        _isAskingDelegate = true;
        serveRequestsUntilReadable(replyPort);
        _isAskingDelegate = false;
    }
    return call.answer();
}

void Server::serveRequestsUntilReadable(const MachPort& port)
{
    // Polled last, so a request that was sent after the reply is never seen before it.
    pollfd waits[] {{_requests.port.descriptor(), POLLIN, 0}, {port.descriptor(), POLLIN, 0}};
    while (TEMP_FAILURE_RETRY(poll(waits, std::size(waits), -1)) > 0 && waits[1].revents == 0)
        serveNextRequest();
}

} // namespace lumavex

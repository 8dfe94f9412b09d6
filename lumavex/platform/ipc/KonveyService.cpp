#include <lumavex/platform/ipc/KonveyService.h>

#include <lumavex/platform/base/Log.h>
#include <lumavex/platform/base/ZKRunLoop.h>
#include <lumavex/platform/ipc/PortListener.h>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace lumavex {
namespace {

constexpr unsigned secondsToFinish = 2;

bool hasInheritedConnection()
{
    int type = 0;
    socklen_t size = sizeof type;
    return getsockopt(konveyServiceDescriptor, SOL_SOCKET, SO_TYPE, &type, &size) == 0 && type == SOCK_SEQPACKET;
}

using Handler = std::function<Dictionary(const Dictionary&)>;

void serve(MachMessage& message, const Handler& handler)
{
    auto request = decodeKonveyMessage(message);
    Dictionary answer = request ? handler(*request) : Dictionary();
    if (request && message.reply)
        message.reply.send(encodeKonveyMessage(answer));
}

} // namespace

int runKonveyService(const Handler& handler)
{
    if (!hasInheritedConnection()) {
        logLine("This program is a part of Lumavex, which starts it when it is needed.");
        return EXIT_FAILURE;
    }
    fcntl(konveyServiceDescriptor, F_SETFD, FD_CLOEXEC);
    // A write that fails is an error to report, and the terminal belongs to the client.
    for (int number : {SIGPIPE, SIGXFSZ, SIGTTOU})
        std::signal(number, SIG_IGN);

    // Received on another thread: the main one may be deep in work, or waiting for the client, which
    // must neither block on a full queue nor leave unnoticed.
    auto loop = ZKRunLoop::mainRunLoop();
    auto handOver = [loop, &handler](MachMessage& message) {
        auto kept = std::make_shared<MachMessage>(std::move(message));
        loop->perform([kept, &handler] { serve(*kept, handler); });
    };
    PortListener listener(
        "Lumavex: listenToClient", MachPort(FileDescriptor(konveyServiceDescriptor)), handOver, [loop] {
            alarm(secondsToFinish);
            loop->stop();
        });
    loop->run();
    return EXIT_SUCCESS;
}

} // namespace lumavex

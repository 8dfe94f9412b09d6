// What a call to the server costs, beside a bare exchange between two processes.

#include <bench/Bench.h>
#include <lumavex/backends/legacy/ServerCalls.h>
#include <tests/support/Process.h>

#include <sys/socket.h>
#include <unistd.h>

using namespace lumavex;

namespace {

constexpr int callCount = 20000;

double microsecondsForEach(const std::function<void()>& call)
{
    return test::secondsFor([&] {
        for (int index = 0; index < callCount; ++index)
            call();
    }) * 1e6
        / callCount;
}

/// A socket whose other end sends everything back.
int startEcho()
{
    int sockets[2];
    socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sockets);
    if (fork() == 0) {
        close(sockets[0]);
        for (char bytes[40]; recv(sockets[1], bytes, sizeof bytes, 0) > 0;)
            send(sockets[1], bytes, sizeof bytes, 0);
        _exit(0);
    }
    close(sockets[1]);
    return sockets[0];
}

} // namespace

int main()
{
    int echo = startEcho();
    auto roundTrip = [echo] {
        char bytes[40] {};
        send(echo, bytes, sizeof bytes, 0);
        recv(echo, bytes, sizeof bytes, 0);
    };

    auto& controller = LumavexServerController::sharedServerController();
    controller.setServiceName(test::builtFile("tests/ScriptedServer"));
    auto use = controller.startUsingServer();
    wire::Proxy movie = callServer(nullptr, routine::initWithError);
    if (movie == 0)
        return 1;

    auto compare = [&](std::string_view claim, const std::function<void()>& call) {
        test::compare(
            claim, "us", [&] { return microsecondsForEach(call); }, [&] { return microsecondsForEach(roundTrip); }, 3);
    };
    compare("Getting a number, to a socket round trip",
        [=] { std::ignore = floatFromServerWithSelector(selector::rate, movie); });
    compare("Getting a text, to a socket round trip",
        [=] { std::ignore = stringFromServerWithSelector(selector::displayName, movie); });
}
